#pragma once
// A character's look: the skin model chosen when the unit starts (the player's own from the
// account, a random one for bots), set up under this object and replicated by its owner. An
// index outside the skin array wears the default skin; the same skin arriving twice is set
// up once.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "network/NetworkBehaviour.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

class CharacterUnit;

class ChangeSkin : public NetworkBehaviour {
public:
    enum Message : int { Skin = 0 };
    static constexpr int DefaultSkin = 0;

    std::vector<const engine::Template*> Skins;
    engine::Ref<::CharacterUnit> CharacterUnit;
    // The bot components of the same unit; only the distant-bot switch is told of the model.
    engine::Ref<engine::Component> AIBrain;
    engine::Ref<engine::Component> AISimple;
    HookRef<IUnitVisualHolder> AIControlLogicByDistance;

    int RndSkin() const { return _rndSkin; }
    // The model set up last; empty before.
    engine::GameObject* Model() const { return _model.Get(); }

    // `index` when it names a skin, else the default.
    int SkinIndexOrDefault(int index) const;
    void Setup(int index);

    void OnNetworkPackage(NetworkPackage& package, int index) override;

protected:
    void Start() override;

private:
    int _rndSkin = 0;
    engine::Ref<engine::GameObject> _model;
    int _modelIndex = -1;
};
