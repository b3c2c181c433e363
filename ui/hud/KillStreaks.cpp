/*
 * Builds the kill feed's rows and lets each one run until it removes itself. The feed registers a
 * combat hook in Awake; a call through it creates a layout slot and a visible row, links the two
 * and hands over to the row's own component. From then on the row's Update works without the feed:
 * one timer drives the fade and the end of both objects, while the row eases towards its slot.
 */
#include "ui/hud/KillStreaks.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextMarkup.h"
#include "engine/ui/Text.h"

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kRowLife = 2.5f;

void ZeroZ(engine::Transform& t) {
    Vector3 p = t.position();
    p.z = 0.0f;
    t.SetPosition(p);
}

void SetAlpha(engine::ui::Graphic* graphic, float alpha) {
    if (!graphic) return;
    engine::Color c = graphic->color();
    c.a = alpha;
    graphic->SetColor(c);
}
}  // namespace

void KillStreaks::Awake() {
    // The death sequence adds its rows here while this feed lives.
    CombatHooks::Current().AddKillstreak.Provide(
        *this, [this](const std::string& killer, const std::string& killed, KillstreakType kind) {
            AddKillstreak(killer, killed, kind);
        });
}

void KillStreaks::AddKillstreak(const std::string& Killer, const std::string& Killed, KillstreakType killstreakType) {
    // Both templates are required. The parents are optional: without the slot's parent the slot is
    // created at the world origin.
    if (!KillStreakRT || !KillStreak) return;
    engine::Transform* slotParent = KillStreakRTParent ? &KillStreakRTParent->transform() : nullptr;
    engine::Transform* rowParent = KillStreakParent ? &KillStreakParent->transform() : nullptr;
    const Vector3 at = slotParent ? slotParent->position() : Vector3::zero;
    engine::GameObject* slot = engine::Instantiate(KillStreakRT, at, engine::Quaternion::identity, slotParent);
    if (!slot) return;
    ZeroZ(slot->transform());
    slot->SetActive(true);
    engine::ui::RectTransform& slotRect = engine::ui::RequireRectTransform(*slot);

    engine::GameObject* row =
        engine::Instantiate(KillStreak, slot->transform().position(), slot->transform().rotation(), rowParent);
    if (!row) return;
    ZeroZ(row->transform());
    engine::ui::RectTransform& rowRect = engine::ui::RequireRectTransform(*row);
    // Starts beside its slot, to its left, and slides in.
    Vector2 start =
        Vector2::Lerp(rowRect.anchoredPosition(), slotRect.anchoredPosition(), engine::Time::deltaTime() * 100.0f);
    start.x -= rowRect.rect().width + 100.0f;
    rowRect.SetAnchoredPosition(start);

    if (auto* entry = row->GetComponent<::KillStreak>()) {
        if (auto* first = entry->FirstName.Get()) first->SetText(engine::ui::EscapeRichText(Killer));
        if (auto* second = entry->SecondName.Get()) second->SetText(engine::ui::EscapeRichText(Killed));
        entry->SetKillStreaks(this);
        entry->SetRT(&slotRect);
        // Has to be set before the row runs: a timer left at 0 makes its first Update destroy it.
        entry->SetTimer(kRowLife);
        entry->SetRect(&rowRect);
        SetIcon(entry->Icon.Get(), killstreakType);
    }
    row->SetActive(true);
}

void KillStreaks::SetIcon(engine::ui::Image* image, KillstreakType killstreakType) const {
    if (!image) return;
    switch (killstreakType) {
        case KillstreakType::FlyingUnit: image->SetSprite(KilledByVehicle); break;
        case KillstreakType::Weapon: image->SetSprite(KilledByWeapon); break;
        case KillstreakType::Hand: image->SetSprite(KilledByHand); break;
        case KillstreakType::Area: image->SetSprite(KilledByZone); break;
        // An unlisted kind keeps the sprite and size the image already has.
        default: return;
    }
    image->SetNativeSize();
}

void KillStreaks::Update() {
    if constexpr (kDebugRowKey) {
        if (engine::Input::GetKeyDown(engine::KeyCode::K)) AddKillstreak("Player1", "Player2", KillstreakType::Weapon);
    }
}

void KillStreak::Start() {
    if (!_rect) _rect = &engine::ui::RequireRectTransform(gameObject());
    // Read before Update first scales it; Update multiplies this stored value, so the fade does
    // not compound from frame to frame.
    if (auto* background = Background.Get()) _backgroundAlpha = background->color().a;
}

void KillStreak::Update() {
    // Tested before the subtraction, so the row goes in the Update after the one that used up its
    // time.
    if (_timer > 0.0f) {
        _timer -= engine::Time::deltaTime();
    } else {
        if (auto* slot = _rt.Get()) Destroy(&slot->gameObject());
        Destroy(&gameObject());
    }
    auto* slot = _rt.Get();
    auto* rect = _rect.Get();
    // A frame of 0.02 s closes a tenth of the gap, so the row slows as it nears the slot. The
    // anchored positions are compared directly, so the two parents have to line up.
    if (slot && rect)
        rect->SetAnchoredPosition(
            Vector2::Lerp(rect->anchoredPosition(), slot->anchoredPosition(), engine::Time::deltaTime() * 5.0f));
    // The clamp holds the background at its own alpha until the last second: with 0.6, a timer of
    // 2 gives 0.6 and a timer of 0.5 gives 0.3.
    SetAlpha(Background.Get(), _backgroundAlpha * engine::Mathf::Clamp(_timer, 0.0f, 1.0f));
    SetAlpha(Icon.Get(), _timer);
    SetAlpha(FirstName.Get(), _timer);
    SetAlpha(SecondName.Get(), _timer);
}
