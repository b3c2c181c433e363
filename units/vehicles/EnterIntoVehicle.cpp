/*
 * Runs the entry circle from trigger contact to a seated driver. The trigger callbacks keep the
 * list of characters inside, Update turns that list into a timer and a ring fill, and a full ring
 * calls Enter. Enter handles the local player's side and OnNetworkPackage the remote side; both
 * end in Seat, which sets the flag that stops Update for good.
 */
#include "units/vehicles/EnterIntoVehicle.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "network/NetworkManager.h"
#include "units/hooks/VisualHooks.h"
#include "units/input/InputController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitRoot.h"

namespace {

// Searches the collider's parents first, then the object that carries its rigidbody. Enter and
// exit both resolve through here, so they compare the same unit.
CharacterUnit* CharacterOf(engine::Collider& collider) {
    if (auto* unit = collider.gameObject().GetComponentInParent<CharacterUnit>(true)) return unit;
    engine::Rigidbody* body = collider.attachedRigidbody();
    return body ? body->gameObject().GetComponent<CharacterUnit>() : nullptr;
}

// A reference whose unit is gone counts as dead; a unit without a health component does not.
bool IsDead(const engine::Ref<UnitBase>& unit) {
    UnitBase* u = unit.Get();
    return !u || (u->Health() && u->Health()->CurrentHealth() <= 0.0f);
}

// A unit without a network owner reports peer 0.
int OwnerPeer(const UnitBase& unit) { return unit.NetworkOwner() ? unit.NetworkOwner()->PeerId() : 0; }

}  // namespace

void EnterIntoVehicle::OnTriggerEnter(engine::Collider& other) {
    CharacterUnit* character = CharacterOf(other);
    if (!character || !character->Health()) return;
    // A character with several colliders raises several enter events but is listed once.
    const bool listed = std::any_of(_unitsEntered.begin(), _unitsEntered.end(),
                                    [character](const engine::Ref<UnitBase>& u) { return u == character; });
    if (!listed) _unitsEntered.emplace_back(character);
}

void EnterIntoVehicle::OnTriggerExit(engine::Collider& other) {
    if (CharacterUnit* character = CharacterOf(other)) {
        auto it = std::find_if(_unitsEntered.begin(), _unitsEntered.end(),
                               [character](const engine::Ref<UnitBase>& u) { return u == character; });
        if (it != _unitsEntered.end()) _unitsEntered.erase(it);
        return;
    }
    // A collider that leads to no character is leaving, so the list is swept of units that are
    // gone or have no health left.
    std::erase_if(_unitsEntered, IsDead);
}

void EnterIntoVehicle::Update() {
    if (_entered) return;
    // The timer belongs to the circle, not to one character: it restarts only when the list is
    // empty. If one unit leaves after 0.6 s while another is still inside, counting goes on from
    // 0.6.
    _nowIsDoPickUp = !_unitsEntered.empty();
    if (!_nowIsDoPickUp)
        _time = 0.0f;
    else if (_time < PickUpTime)
        _time += engine::Time::deltaTime();
    // A PickUpTime of zero or less means a full ring at once and avoids the division.
    const float fill = PickUpTime > 0.0f ? _time / PickUpTime : 1.0f;
    if (engine::ui::Image* ring = CircleFill.Get()) ring->SetFillAmount(fill);
    // Until someone is seated this calls Enter again on every frame with a full ring, so Enter
    // must cope with an empty list and with repeated calls.
    if (fill > 0.99f) Enter();
}

void EnterIntoVehicle::Enter() {
    UnitBase* character = nullptr;
    // Takes the earliest entrant that still exists; if that one belongs to another client, nothing
    // happens here.
    for (const auto& u : _unitsEntered)
        if ((character = u.Get())) break;
    // Only the client that owns the character seats it; the others hear of it.
    if (!character || !character->IsMine()) return;
    UnitBase* vehicle = Vehicle.Get();
    // Returning before Seat leaves the circle unused, so the attempt repeats and succeeds once the
    // driver's place is free.
    if (vehicle && vehicle->Driver) return;
    Seat(*character);
    if (vehicle && IsNetworkMatch() && InstanceId() != 0) {
        // Only the driver's id travels; the receiver takes the vehicle from its own Vehicle
        // reference.
        NetworkPackage package(backend::DeliveryIntent::Reliable, Entered);
        package.SetInt(character->InstanceId());
        SendNetworkPackage(package);
    }
}

void EnterIntoVehicle::Seat(UnitBase& character) {
    // Set on both paths, with or without a vehicle, so the timer cannot seat a second character.
    _entered = true;
    _characterTemp = &character;
    HideCircle();
    UnitBase* vehicle = Vehicle.Get();
    if (!vehicle) {
        // Without a vehicle the character is only hidden.
        UnitRootOf(character.transform()).gameObject().SetActive(false);
        if (character.IsPlayer() == UnitOwner::Player)
            if (InputController* input = InputController::Instance()) input->IsCharacter = false;
        return;
    }
    vehicle->SetDriver(&character);
    if (character.IsPlayer() == UnitOwner::Player)
        if (auto& clear = VisualHooks::Current().ClearCameraDebugTarget) clear();
}

void EnterIntoVehicle::HideCircle() {
    engine::ui::Image* ring = CircleFill.Get();
    if (!ring) return;
    // A ring without a parent is switched off itself.
    engine::Transform* circle = ring->transform().parent();
    (circle ? circle->gameObject() : ring->gameObject()).SetActive(false);
}

bool EnterIntoVehicle::AcceptsPackageFrom(int senderPeerId, int packageIndex) const {
    // Other messages keep the base class rule. Without a manager no sender can be confirmed as a
    // participant, so Entered is refused.
    if (packageIndex != Entered) return NetworkBehaviour::AcceptsPackageFrom(senderPeerId, packageIndex);
    auto* manager = NetworkManager();
    return manager && manager->IsSessionParticipant(senderPeerId);
}

void EnterIntoVehicle::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index != Entered) return;
    const int driverId = package.GetInt();
    auto* manager = NetworkManager();
    // The sender comes from the manager, not from the package contents, so it can be held against
    // the named driver's owner.
    const int sender = manager ? manager->CurrentPacketSender() : -1;
    // The cast gives null for an id that names something other than a character, and the check
    // below rejects it like an unknown id.
    auto* driver = manager ? dynamic_cast<CharacterUnit*>(manager->GetBehaviour(driverId)) : nullptr;
    if (!driver || OwnerPeer(*driver) != sender) {
        engine::Log::Warning("EnterIntoVehicle: peer " + std::to_string(sender) + " cannot seat unit " +
                             std::to_string(driverId));
        return;
    }
    UnitBase* vehicle = Vehicle.Get();
    if (vehicle) {
        UnitBase* seated = vehicle->Driver.Get();
        // A repeated message stops here, before the conflict rule could remove the driver and seat
        // it again.
        if (seated == driver) return;
        // Two players got in at once: every client keeps the driver whose owner has the lower
        // peer id, so all of them end up with the same one.
        if (seated) {
            // With peer 2's driver seated, a message from peer 5 is ignored (2 <= 5). Where peer
            // 5's driver sits, peer 2's message replaces it.
            if (OwnerPeer(*seated) <= sender) return;
            vehicle->RemoveDriver();
        }
    } else if (_entered) {
        return;
    }
    Seat(*driver);
}
