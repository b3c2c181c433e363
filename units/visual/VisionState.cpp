/*
 * Hides a character standing in grass and reveals it for a while when it acts. The trigger
 * callbacks maintain inGrass, while damage, hand strikes and shots all lead to ActionFromGrass.
 * Every change of state ends in Apply, which reads inGrass again when it runs, so the flag must be
 * updated before a state is requested. Targeting code reads the result through IsVisibleTarget.
 */
#include "units/visual/VisionState.h"

#include <algorithm>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/WeaponBackHolder.h"
#include "units/kinds/UnitBase.h"
#include "units/kinds/UnitRoot.h"
#include "units/visual/CharacterAnimation.h"

using Modules::Core::Module;

namespace {
// A case-sensitive substring match on the object name; renderers with other names are left out of
// the skin list and keep their state.
bool IsSkinRendererName(const std::string& name) {
    return name.find("polySurface") != std::string::npos || name.find("astronaut") != std::string::npos;
}
}  // namespace

// Prefers the unit wired into the animation and searches from the unit's root when that link is
// absent.
UnitBase* VisionState::Unit() const {
    if (CharacterAnimation* animation = characterAnimation.Get())
        if (UnitBase* unit = animation->Unit.Get()) return unit;
    return UnitRootOf(transform()).gameObject().GetComponentInChildren<UnitBase>(true);
}

bool VisionState::IsOtherUnit() const {
    // A model without a unit is treated as somebody else's.
    UnitBase* unit = Unit();
    return !unit || unit->IsPlayer() != UnitOwner::Player;
}

VisibleState VisionState::HiddenState() const {
    // Other units vanish in grass; the player's own character stays visible to its player as half
    // transparent.
    return IsOtherUnit() ? VisibleState::Invisible : VisibleState::HalfVisible;
}

void VisionState::Start() {
    // Comes first because the weapon slot below and Unit() both go through this reference.
    characterAnimation = GetComponent<CharacterAnimation>();
    holder = gameObject().GetComponentInChildren<Modules::Core::WeaponBackHolder>(true);
    moduleController = characterAnimation ? characterAnimation->ModuleController : nullptr;
    skinRenderersList.clear();
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
        if (IsSkinRendererName(r->gameObject().name())) skinRenderersList.emplace_back(r);
    _currentVisibleState = VisibleState::Visible;
    if (UnitBase* unit = Unit())
        if (auto* health = dynamic_cast<HealthUnitController*>(unit->Health()))
            health->OnApplyDamageNoNetwork.Subscribe(*this, [this] { ActionFromGrass(); });
    if (Modules::Core::ModuleController* slot = moduleController.Get())
        slot->FightHandAction.Subscribe(*this, [this] { ActionFromGrass(); });
}

void VisionState::Update() {
    // A new weapon (a pickup replaced the old one) is watched from its first frame.
    if (ActionModule) return;
    // Runs only while no weapon is being watched, so the listener is added once per weapon and not
    // once per frame.
    Modules::Core::ModuleController* slot = moduleController.Get();
    Module* module = slot ? slot->ActiveModule.Get() : nullptr;
    if (!module) return;
    ActionModule = module;
    module->OnEveryShoot.AddListener(*this, [this](int) { ActionFromGrass(); });
}

void VisionState::OnTriggerEnter(engine::Collider& other) {
    // Exit has no enabled check, so a character that went in before the component was disabled is
    // still shown when it leaves.
    if (!enabled() || !other.CompareTag(GrassTag)) return;
    // Set before the request, because Apply ignores Invisible for other units that are not in
    // grass.
    inGrass = true;
    SetVisibleState(HiddenState());
}

void VisionState::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag(GrassTag)) return;
    inGrass = false;
    SetVisibleState(VisibleState::Visible);
}

void VisionState::ActionFromGrass() {
    if (!inGrass) return;
    // Shows the character at once, then schedules the hiding through the timed overload.
    SetVisibleState(VisibleState::Visible);
    SetVisibleState(HiddenState(), RevealSeconds);
}

void VisionState::ActionFromGrass(int) { ActionFromGrass(); }

// Applies immediately and leaves a scheduled change running; Apply sorts out a late one by
// checking inGrass.
void VisionState::SetVisibleState(VisibleState state) { Apply(state); }

void VisionState::SetVisibleState(VisibleState state, float time) {
    // Each new action restarts the wait, so under steady fire the character hides RevealSeconds
    // after the last shot, not the first.
    StopCoroutine(_pending);
    _pending = StartCoroutine(DelayedState(state, time));
}

bool VisionState::HasPendingState() const { return IsRunning(_pending); }

engine::Task VisionState::DelayedState(VisibleState state, float time) {
    co_await engine::WaitForSeconds(time);
    Apply(state);
}

// Looked up on each call because the active weapon can change between two states.
engine::Renderer* VisionState::ModuleRenderer() const {
    Modules::Core::ModuleController* slot = moduleController.Get();
    Module* module = slot ? slot->ActiveModule.Get() : nullptr;
    return module ? module->gameObject().GetComponentInChildren<engine::Renderer>(true) : nullptr;
}

void VisionState::SetNameLabelShown(bool shown) const {
    UnitBase* unit = Unit();
    TextLabel* label = unit ? unit->NickNameText.Get() : nullptr;
    if (label) label->gameObject().SetActive(shown);
}

void VisionState::Apply(VisibleState state) {
    const bool other = IsOtherUnit();
    if (state == VisibleState::Invisible) {
        // A delayed hide can arrive after the unit has left the grass; dropping it keeps the unit
        // visible.
        if (other && !inGrass) return;
        for (const auto& r : skinRenderersList)
            if (engine::Renderer* renderer = r.Get()) renderer->SetEnabled(false);
        if (Modules::Core::WeaponBackHolder* back = holder.Get()) back->EnableRenderers(false);
        if (engine::Renderer* weapon = ModuleRenderer()) weapon->SetEnabled(false);
        if (other) SetNameLabelShown(false);
        _currentVisibleState = VisibleState::Invisible;
        return;
    }
    if (other) SetNameLabelShown(true);
    // The player's own delayed request is handled here instead: out of the grass, HalfVisible
    // selects the normal materials.
    const bool transparent = state == VisibleState::HalfVisible && inGrass;
    const auto& skinMaterial = transparent ? SkinTransparentMaterial : SkinNormalMaterial;
    const auto& weaponMaterial = transparent ? WeaponTransparentMaterial : WeaponNormalMaterial;
    for (const auto& r : skinRenderersList) {
        engine::Renderer* renderer = r.Get();
        if (!renderer) continue;
        // Only the player's own character changes material, since others are hidden by switching
        // renderers off. An unset material leaves the current one.
        if (!other && skinMaterial) renderer->SetSharedMaterial(skinMaterial);
        renderer->SetEnabled(true);
    }
    if (Modules::Core::WeaponBackHolder* back = holder.Get()) {
        back->EnableRenderers(true);
        if (!other && weaponMaterial) back->SetWeaponMaterial(weaponMaterial);
    }
    if (engine::Renderer* weapon = ModuleRenderer()) {
        weapon->SetEnabled(true);
        if (!other && weaponMaterial) weapon->SetSharedMaterial(weaponMaterial);
    }
    // A half-visible request out of the grass shows the character normally: it is Visible.
    _currentVisibleState = transparent || state == VisibleState::Visible ? state : VisibleState::Visible;
}

bool VisionState::IsVisibleTarget(const UnitBase& unit) {
    engine::GameObject* visual = unit.Visual.Get();
    VisionState* vision = visual ? visual->GetComponent<VisionState>() : nullptr;
    // Without a model or a VisionState on it a unit can be targeted. HalfVisible does not count as
    // visible, so the player's own character in grass is no target either.
    return !vision || vision->CurrentVisibleState() == VisibleState::Visible;
}

void VisionState::RemoveFromTargetIfInvisible(std::vector<engine::Ref<UnitBase>>& targets) {
    // Empty references stay in the list; the test on t also protects the dereference.
    std::erase_if(targets, [](const engine::Ref<UnitBase>& t) { return t && !IsVisibleTarget(*t); });
}
