#pragma once
// Grass stealth of a character, decided on every client from its own contacts and events: in
// grass, other players' characters and bots vanish (skin, weapons, name label) and the local
// player's own character turns half-transparent. A shot, a hit or a hand strike reveals the
// character for 3 seconds, after which it hides again if it is still in the grass. Bots only
// take targets that are fully visible.
//
// Lives on the skin model, beside its CharacterAnimation; skin renderers are those whose
// object name contains "polySurface" or "astronaut".
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CharacterAnimation;
class UnitBase;
namespace engine {
class Collider;
class Material;
class Renderer;
}  // namespace engine
namespace Modules::Core {
class Module;
class ModuleController;
class WeaponBackHolder;
}  // namespace Modules::Core

enum class VisibleState : int { Visible = 0, HalfVisible = 1, Invisible = 2 };

class VisionState : public engine::Component {
public:
    static constexpr float RevealSeconds = 3.0f;
    static constexpr const char* GrassTag = "Grass";

    std::vector<engine::Ref<engine::Renderer>> skinRenderersList;
    std::shared_ptr<engine::Material> SkinNormalMaterial;
    std::shared_ptr<engine::Material> SkinTransparentMaterial;
    std::shared_ptr<engine::Material> WeaponNormalMaterial;
    std::shared_ptr<engine::Material> WeaponTransparentMaterial;
    bool inGrass = false;
    // The weapon whose shots are watched.
    engine::Ref<Modules::Core::Module> ActionModule;
    engine::Ref<Modules::Core::ModuleController> moduleController;
    engine::Ref<CharacterAnimation> characterAnimation;
    engine::Ref<Modules::Core::WeaponBackHolder> holder;

    // The state last applied. Out of the grass nothing is hidden, so it reads Visible there.
    VisibleState CurrentVisibleState() const { return _currentVisibleState; }
    // HalfVisible for the local player's character, Invisible for every other one.
    VisibleState HiddenState() const;

    void SetVisibleState(VisibleState state);
    // Replaces any pending state: `state` is applied after `time` seconds of game time.
    void SetVisibleState(VisibleState state, float time);
    bool HasPendingState() const;
    // The reveal: in grass, visible now and hidden again after RevealSeconds.
    void ActionFromGrass();
    void ActionFromGrass(int damage);

    // The bots' target filter: a unit counts unless its Visual carries a VisionState that is
    // not Visible.
    static bool IsVisibleTarget(const UnitBase& unit);
    static void RemoveFromTargetIfInvisible(std::vector<engine::Ref<UnitBase>>& targets);

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Task DelayedState(VisibleState state, float time);
    void Apply(VisibleState state);
    void SetNameLabelShown(bool shown) const;
    engine::Renderer* ModuleRenderer() const;
    UnitBase* Unit() const;
    bool IsOtherUnit() const;

    VisibleState _currentVisibleState = VisibleState::Visible;
    engine::TaskHandle _pending;
};
