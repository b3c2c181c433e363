#pragma once
// On a character's skin model: shows the model of the weapon stowed on its back.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "units/kinds/UnitTypes.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

namespace Modules::Core {

class WeaponBackHolder : public engine::Component {
public:
    // Back models, each with a ModuleLootHelper naming its weapon kind.
    std::vector<engine::Ref<engine::GameObject>> Weapons;

    // Shows exactly the back models of the kind.
    void SetWeapon(ObjectType weaponType);
    void RemoveWeapon();
    void EnableRenderers(bool enabled);
    void SetWeaponMaterial(const std::shared_ptr<engine::Material>& material);

    const std::vector<engine::Ref<engine::Renderer>>& BackRenderers() const { return backRenderers; }

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::Renderer>> backRenderers;
};

}  // namespace Modules::Core
