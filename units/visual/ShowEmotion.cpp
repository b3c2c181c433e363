#include "units/visual/ShowEmotion.h"

#include "units/hooks/UnitHooks.h"

namespace {
// Moves a badge to the point above the unit and shows it; false when there is no badge.
bool ShowBadge(engine::GameObject* badge, engine::GameObject* point) {
    if (!badge) return false;
    if (point) badge->transform().SetPosition(point->transform().position());
    badge->SetActive(true);
    return true;
}
}  // namespace

void ShowEmotion::Awake() {
    // The emote buttons reach the component under the active unit's root through this.
    UnitHooks::Current().ShowEmotion = [](engine::GameObject& unitRoot, const std::string& emote) {
        if (auto* emotion = unitRoot.GetComponentInChildren<ShowEmotion>(true)) emotion->Show(emote);
    };
}

void ShowEmotion::Show(const std::string& name) {
    if (name == "Peace") {
        if (!ShowBadge(UIPeace.Get(), Tr.Get())) return;
    } else if (name == "HaHa") {
        if (!ShowBadge(UIHaHa.Get(), Tr.Get())) return;
    }
    if (IsNetworkMatch() && IsMine() && InstanceId() != 0) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, Emote);
        package.SetString(name);
        SendNetworkPackage(package);
    }
}

void ShowEmotion::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index == Emote) Show(package.GetString());
}
