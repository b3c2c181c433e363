/*
 * Picks a skin index, shares it and swaps the visible model to match. On the owner, Start chooses
 * the index, sends it and calls Setup; a remote copy waits and reaches Setup through
 * OnNetworkPackage. Setup then connects the new model to the character's animation, weapon slot,
 * follower and distance switch.
 */
#include "units/visual/ChangeSkin.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/visual/CharacterAnimation.h"

// With three skins, -1 and 3 both give 0. An empty array also gives 0, so the result still needs a
// bounds check before use.
int ChangeSkin::SkinIndexOrDefault(int index) const {
    if (index >= 0 && index < static_cast<int>(Skins.size())) return index;
    engine::Log::Warning("ChangeSkin: skin " + std::to_string(index) + " does not exist, the default is worn");
    return DefaultSkin;
}

void ChangeSkin::Start() {
    const int count = static_cast<int>(Skins.size());
    // Later choices override earlier ones: a random skin first, then the account's, then a new
    // random one for bots.
    int index = count > 0 ? engine::Random::Range(0, count) : DefaultSkin;
    VisualHooks& hooks = VisualHooks::Current();
    if (hooks.AccountSkinIndex)
        if (std::optional<int> account = hooks.AccountSkinIndex()) index = *account;
    ::CharacterUnit* character = CharacterUnit.Get();
    // Without this second draw a bot would wear the local account's skin.
    if (character && character->IsPlayer() == UnitOwner::Bot && count > 0) index = engine::Random::Range(0, count);
    if (IsNetworkMatch() && !IsMine()) return;  // the owner's message sets the copy up
    // Corrected before sending, so the package carries the index that is worn here.
    index = SkinIndexOrDefault(index);
    _rndSkin = index;
    if (IsNetworkMatch()) {
        if (InstanceId() != 0) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, Skin);
            package.SetInt(index);
            SendNetworkPackage(package);
        }
    }
    Setup(index);
}

void ChangeSkin::Setup(int index) {
    const int skin = SkinIndexOrDefault(index);
    // Checked before the old model is destroyed, so a missing template leaves the current look in
    // place.
    if (skin >= static_cast<int>(Skins.size()) || !Skins[skin]) {
        engine::Log::Warning("ChangeSkin: no skin template to wear");
        return;
    }
    // The index alone is not enough: if the model has been destroyed, the same skin must be built
    // again.
    if (_model && _modelIndex == skin) return;  // a repeated message
    if (engine::GameObject* old = _model.Get()) engine::Object::Destroy(old);

    ::CharacterUnit* character = CharacterUnit.Get();
    // The model is placed at the character's position and rotation but parented to this object.
    const engine::Transform& at = character ? character->transform() : transform();
    engine::GameObject* model = engine::Instantiate(*Skins[skin], at.position(), at.rotation(), &transform());
    if (!model) return;
    _model = model;
    _modelIndex = skin;
    if (!character) return;
    character->Visual = model;
    auto* slot = dynamic_cast<Modules::Core::ModuleController*>(character->ModuleController.component());
    if (CharacterAnimation* animation = model->GetComponentInChildren<CharacterAnimation>(true)) {
        // VisionState::Start copies this slot reference from the animation on its own object, so
        // it has to be filled in here first.
        animation->ModuleController = slot;
        animation->Unit = character;
        if (slot) {
            // The hand point belongs to the model, so each new model must hand its own to the
            // slot; the previous one goes away with the old model.
            slot->ModuleParent = animation->ModulePoint;
            slot->SpawnPoint = animation->ModulePoint;
        }
    }
    if (auto follow = HookRef<ISmoothFollow>::Find(*model)) follow->SetFollowTarget(&character->transform());
    if (IUnitVisualHolder* switcher = AIControlLogicByDistance.Get()) switcher->SetVisual(model);
}

void ChangeSkin::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index != Skin) return;
    const int skin = package.GetInt();
    _rndSkin = SkinIndexOrDefault(skin);
    // Setup sends nothing, so a received skin is not echoed back.
    Setup(_rndSkin);
}
