/*
 * Switches prepared back models on and off instead of creating them. Weapon choice works on the
 * Weapons list, while visibility and material work on the renderers gathered in Awake, so those
 * two calls do nothing before it has run.
 */
#include "units/combat/WeaponBackHolder.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "units/combat/ModuleLootHelper.h"

namespace Modules::Core {

void WeaponBackHolder::Awake() {
    backRenderers.clear();
    // Inactive children are included, since hidden back models need their renderers listed too.
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
        backRenderers.emplace_back(r);
}

void WeaponBackHolder::SetWeapon(ObjectType weaponType) {
    for (const auto& weapon : Weapons) {
        engine::GameObject* model = weapon.Get();
        if (!model) continue;
        const auto* helper = model->GetComponent<ModuleLootHelper>();
        // A model without a helper is hidden for every kind.
        model->SetActive(helper && helper->Type == weaponType);
    }
}

void WeaponBackHolder::RemoveWeapon() {
    for (const auto& weapon : Weapons)
        if (engine::GameObject* model = weapon.Get()) model->SetActive(false);
}

void WeaponBackHolder::EnableRenderers(bool enabled) {
    for (const auto& r : backRenderers)
        if (engine::Renderer* renderer = r.Get()) renderer->SetEnabled(enabled);
}

void WeaponBackHolder::SetWeaponMaterial(const std::shared_ptr<engine::Material>& material) {
    engine::Log::Info("WeaponBackHolder: " + std::to_string(backRenderers.size()) + " renderers");
    for (const auto& r : backRenderers)
        if (engine::Renderer* renderer = r.Get()) renderer->SetSharedMaterial(material);
}

}  // namespace Modules::Core
