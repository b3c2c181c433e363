#pragma once
// The kill feed: each death of the match is a short-lived row (killer, an icon for the kind of
// kill, victim) that slides in beside its invisible layout slot, follows the slot as the
// layout restacks, fades over its last second and removes itself and its slot after 2.5 s of
// game time.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "units/hooks/CombatHooks.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

class KillStreaks : public engine::Component {
public:
    using KillstreakType = ::KillstreakType;

    // The layout slot of one row, and the visible row (carrying a KillStreak).
    engine::Template KillStreakRT;
    engine::Template KillStreak;
    engine::Ref<engine::GameObject> KillStreakRTParent;
    engine::Ref<engine::GameObject> KillStreakParent;
    std::shared_ptr<engine::Sprite> KilledByHand;
    std::shared_ptr<engine::Sprite> KilledByWeapon;
    std::shared_ptr<engine::Sprite> KilledByZone;
    std::shared_ptr<engine::Sprite> KilledByVehicle;

    // Names come from other peers: they show as written, no markup in them takes effect.
    void AddKillstreak(const std::string& Killer, const std::string& Killed, KillstreakType killstreakType);
    void SetIcon(engine::ui::Image* image, KillstreakType killstreakType) const;

    // The row that a developer key adds, in developer builds only.
    static constexpr bool kDebugRowKey =
#ifdef QUORVEX_DEVELOPER_BUILD
        true;
#else
        false;
#endif

protected:
    void Awake() override;
    void Update() override;
};

// One row of the feed.
class KillStreak : public engine::Component {
public:
    engine::Ref<engine::ui::Image> Background;
    engine::Ref<engine::ui::Image> Icon;
    engine::Ref<engine::ui::Text> FirstName;
    engine::Ref<engine::ui::Text> SecondName;

    ::KillStreaks* KillStreaks() const { return _killStreaks.Get(); }
    void SetKillStreaks(::KillStreaks* feed) { _killStreaks = feed; }
    engine::ui::RectTransform* RT() const { return _rt.Get(); }
    void SetRT(engine::ui::RectTransform* rt) { _rt = rt; }
    float Timer() const { return _timer; }
    void SetTimer(float t) { _timer = t; }
    engine::ui::RectTransform* Rect() const { return _rect.Get(); }
    void SetRect(engine::ui::RectTransform* rect) { _rect = rect; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<::KillStreaks> _killStreaks;
    engine::Ref<engine::ui::RectTransform> _rt;
    float _timer = 0.0f;
    engine::Ref<engine::ui::RectTransform> _rect;
    float _backgroundAlpha = 1.0f;
};

// Nothing happens at its first activation or per frame.
class KillsUI : public engine::Component {};
