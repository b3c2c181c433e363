/*
 * Paints a white ring into a sprite and shows it on a world canvas laid flat on the ground.
 * RingSprite makes a new texture at each call, while GroundRing keeps one sprite for its rings and
 * tints it through the image's colour. The ring starts empty, and the caller fills it through the
 * returned image.
 */
#include "content/GroundRing.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace content {

std::shared_ptr<engine::Sprite> RingSprite() {
    constexpr int size = 128;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            // Squared distances need no root: 0.64 is 0.8 squared, so with r = 64 the white band
            // runs from 51.2 to 64 pixels out.
            const float d = dx * dx + dy * dy;
            texture->SetPixel(x, y, d <= r * r && d >= r * r * 0.64f ? engine::Color::white : engine::Color::clear);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, size, size), engine::Vector2(0.5f, 0.5f));
}

engine::ui::Image* GroundRing(engine::GameObject& object, float radius, const engine::Color& colour) {
    // A canvas unit a centimetre, its plane turned from upright to the ground.
    constexpr float unitsPerMetre = 100.0f;
    object.transform().SetLocalPosition(engine::Vector3(0.0f, 0.08f, 0.0f));
    object.transform().SetLocalRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    object.transform().SetLocalScale(engine::Vector3::one / unitsPerMetre);
    // A radius of 1.5 gives 300 units, which the 1/100 scale turns into 3 m across under an
    // unscaled parent.
    engine::ui::RequireRectTransform(object).SetSizeDelta(engine::Vector2::one * radius * 2.0f * unitsPerMetre);
    object.AddComponent<engine::ui::Canvas>()->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    static const std::shared_ptr<engine::Sprite> ring = RingSprite();
    auto* image = object.AddComponent<engine::ui::Image>();
    image->SetSprite(ring);
    image->SetColor(colour);
    image->SetRaycastTarget(false);
    image->SetType(engine::ui::Image::Type::Filled);
    image->SetFillMethod(engine::ui::Image::FillMethod::Radial360);
    image->SetFillAmount(0.0f);
    return image;
}

}  // namespace content
