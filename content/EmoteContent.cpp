/*
 * Hangs two coloured spheres on a point over a character and hands both, with the point, to the
 * ShowEmotion component on its body. A sphere starts inactive and runs its own countdown once
 * enabled, so whoever shows it need not hide it again.
 */
#include "content/EmoteContent.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "units/visual/ShowEmotion.h"

namespace content {

namespace {

// A badge takes itself down a while after it is shown; shown again, it stays up anew.
class EmoteBadge : public engine::Component {
public:
    float Seconds = 2.0f;

protected:
    // Refilling here, not at construction, gives a badge its full time at every enabling.
    void OnEnable() override { _left = Seconds; }
    void Update() override {
        _left -= engine::Time::deltaTime();
        if (_left <= 0.0f) gameObject().SetActive(false);
    }

private:
    float _left = 0.0f;
};

engine::GameObject* MakeBadge(engine::GameObject& parent, const std::string& name, const engine::Color& colour) {
    engine::GameObject* badge = engine::GameObject::Create(name);
    badge->transform().SetParent(&parent.transform(), false);
    badge->transform().SetLocalScale(engine::Vector3(0.6f, 0.6f, 0.6f));
    badge->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere, colour);
    badge->AddComponent<EmoteBadge>();
    // Hidden last, once its parts are on; the next SetActive(true) starts the countdown.
    badge->SetActive(false);
    return badge;
}

}  // namespace

void AddEmotes(engine::GameObject& body) {
    engine::GameObject* point = engine::GameObject::Create("EmotePoint");
    point->transform().SetParent(&body.transform(), false);
    // Both badges sit at this point's origin, so they share one place.
    point->transform().SetLocalPosition(engine::Vector3(0.0f, 2.6f, 0.0f));
    auto* emotion = body.AddComponent<ShowEmotion>();
    emotion->Tr = point;
    emotion->UIPeace = MakeBadge(*point, "UIPeace", engine::Color(0.3f, 0.9f, 0.4f, 1.0f));
    emotion->UIHaHa = MakeBadge(*point, "UIHaHa", engine::Color(1.0f, 0.85f, 0.2f, 1.0f));
}

}  // namespace content
