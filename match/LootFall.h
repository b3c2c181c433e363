#pragma once
// A dropped object coming down from the sky (the safe zone's vehicle loot): it falls from where
// it was created to a ground point near it, shrinking from a large start scale to its own,
// while it sways sideways at random. The match owner (or the offline client) picks the ground
// point and the sway and sends them; the other clients play the same fall.
#include "engine/core/Event.h"
#include "engine/math/Vector3.h"
#include "network/NetworkBehaviour.h"

class LootBase;

class LootFall : public NetworkBehaviour {
public:
    // Message kinds: 0 the ground point, 1 a sway step (z, x), 2 remove the object.
    enum Message : int { EndPointSet = 0, Sway = 1, Remove = 2 };

    float FallTime = 0.0f;
    float RandomRange = 0.0f;
    float StartHeight = 20.0f;
    engine::Event<> OnStartFall;
    engine::Event<> OnEndFall;
    engine::Ref<::LootBase> LootBase;
    engine::Vector3 EndPoint;

    // The other clients' start, from message 0.
    void CustomInitialize(const engine::Vector3& endPoint);
    // Online tells the others, then removes the object (bound in the scene, e.g. to the end of
    // the fall or the loot's pick-up).
    void DestroyDrop();

    bool Falling() const { return _falling; }
    bool Landed() const { return _landed; }
    engine::Vector3 SwayOffset() const { return _additivePosLerp; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // The ground point and the sway come from the match owner; any participant may remove it.
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;

protected:
    void Start() override;

private:
    void BeginFall();
    engine::Task Fall();
    engine::Task SwayStep();
    bool DrawsItsOwn() const;

    engine::Vector3 _scaleOnStart{2.5f, 2.5f, 2.5f};
    bool _randomizeZX = true;
    engine::Vector3 _scaleReference{1.0f, 1.0f, 1.0f};
    bool _doRandom = true;
    engine::Vector3 _additivePos;
    engine::Vector3 _additivePosLerp;
    bool _falling = false;
    bool _landed = false;
};
