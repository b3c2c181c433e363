#pragma once
// The entry circle beside a flying vehicle: a character that stays in it for PickUpTime
// seconds gets in. The client that owns the character decides: it seats the character as the
// vehicle's driver (the vehicle takes the driver's owner, becomes the active unit when the
// driver is the local player's) and tells the others, who seat their copy of the same
// character. The circle is used once.
#include <vector>

#include "engine/core/GameObject.h"
#include "network/NetworkBehaviour.h"

class UnitBase;
namespace engine {
class Collider;
namespace ui {
class Image;
}
}  // namespace engine

class EnterIntoVehicle : public NetworkBehaviour {
public:
    enum Message : int { Entered = 0 };

    // The progress ring; its parent object is the entry circle.
    engine::Ref<engine::ui::Image> CircleFill;
    float PickUpTime = 1.0f;
    engine::Ref<UnitBase> Vehicle;

    float Time() const { return _time; }
    bool NowIsDoPickUp() const { return _nowIsDoPickUp; }
    const std::vector<engine::Ref<UnitBase>>& UnitsEntered() const { return _unitsEntered; }
    // The character that got in; empty before.
    UnitBase* CharacterTemp() const { return _characterTemp.Get(); }
    bool HasEntered() const { return _entered; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // Any participant may say that their character got in; the package is checked against
    // the driver it names.
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Enter();
    void Seat(UnitBase& character);
    void HideCircle();

    float _time = 0.0f;
    std::vector<engine::Ref<UnitBase>> _unitsEntered;
    bool _nowIsDoPickUp = false;
    engine::Ref<engine::GameObject> _spawnedObject;  // not used
    engine::Ref<UnitBase> _characterTemp;
    bool _entered = false;
};
