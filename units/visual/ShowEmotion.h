#pragma once
// One of two emote badges over a unit ("Peace", "HaHa"), shown on every client: the owner
// shows it and tells the others. How long a badge stays up is up to the badge itself.
#include <string>

#include "engine/core/GameObject.h"
#include "network/NetworkBehaviour.h"

class ShowEmotion : public NetworkBehaviour {
public:
    enum Message : int { Emote = 0 };

    engine::Ref<engine::GameObject> UIPeace;
    engine::Ref<engine::GameObject> UIHaHa;
    // The point above the unit where the badges appear.
    engine::Ref<engine::GameObject> Tr;

    // Shows "Peace" or "HaHa"; any other name shows nothing but is still sent.
    void Show(const std::string& name);

    void OnNetworkPackage(NetworkPackage& package, int index) override;

protected:
    void Awake() override;
};
