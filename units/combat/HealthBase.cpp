/*
 * Keeps an object's health and armour alike on the copies of a network match. The owner's setters
 * send each real change, and OnNetworkPackage on the other copies passes it to the same setters,
 * which do not send it again because those copies are not the owner's. Death travels the same way
 * through the virtual Dead, while damage and healing do nothing here.
 */
#include "units/combat/HealthBase.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "network/NetworkManager.h"
#include "units/kinds/UnitBase.h"

void HealthBase::Start() {
    // The field begins at 100, so an owner with a maximum of 150 sends the new value here, while
    // one with a maximum of 100 sends nothing.
    SetCurrentHealth(_maxHealth);
    SetCurrentArmor(0.0f);
}

void HealthBase::SetCurrentHealth(float value) {
    if (IsNetworkMatch() && IsMine() && std::fabs(_curHealth - value) > 0.001f) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, HealthValue);
        package.SetFloat(value);
        SendNetworkPackage(package);
    }
    _curHealth = engine::Mathf::Clamp(value, 0.0f, _maxHealth);
    OnHealthChanged.Invoke();
}

void HealthBase::SetCurrentArmor(float value) {
    if (IsNetworkMatch() && IsMine() && std::fabs(_curArmor - value) > 0.001f) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, ArmorValue);
        package.SetFloat(value);
        SendNetworkPackage(package);
    }
    _curArmor = engine::Mathf::Clamp(value, 0.0f, _maxArmor);
    OnArmorChanged.Invoke();
}

void HealthBase::OnNetworkPackage(NetworkPackage& package, int index) {
    switch (index) {
        case HealthValue:
        case ArmorValue: {
            const float value = package.GetFloat();
            // Refuses NaN and infinity before they reach a setter and its listeners.
            if (!std::isfinite(value)) {
                engine::Log::Warning("Health: dropped a value that is not a number for " + gameObject().name());
                return;
            }
            if (index == HealthValue)
                SetCurrentHealth(value);
            else
                SetCurrentArmor(value);
            return;
        }
        case Death: {
            const int killerId = package.GetInt();
            UnitBase* killer = nullptr;
            // Id 0 stands for no killer; an id that leads to no UnitBase also leaves it null.
            if (killerId != 0)
                if (auto* manager = NetworkManager()) killer = dynamic_cast<UnitBase*>(manager->GetBehaviour(killerId));
            Dead(killer);
            return;
        }
        default: return;
    }
}

void HealthBase::ApplyDamage(const engine::Vector3&, float, bool, UnitBase*, bool) {}

void HealthBase::ApplyHealing(float) {}

void HealthBase::Dead(UnitBase* killer) {
    if (!IsNetworkMatch() || !IsMine()) return;
    NetworkPackage package(backend::DeliveryIntent::Reliable, Death);
    package.SetInt(killer ? killer->InstanceId() : 0);
    SendNetworkPackage(package);
}
