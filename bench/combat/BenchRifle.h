/*
 * Wires two shared configs and three object templates into one weapon that a bench can hand to its
 * units. The rifle template attaches the rifle config and points at the bullet template, whose
 * builder attaches the bullet config in turn. The builders reach the configs through a captured
 * pointer to the owning object when they run, so the owner has to outlive their last use and stay
 * at one address.
 */
#pragma once
// The automatic rifle of the benches that run fights: its config, bullet and weapon templates,
// and a damage-number template whose text goes nowhere.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "units/combat/Module.h"
#include "units/combat/Projectile.h"
#include "units/hooks/CombatHooks.h"

namespace bench {

class Number : public engine::Component, public IDamageText {
public:
    void SetTextColor(const engine::Color&) override {}
    void SetDamageText(const std::string&) override {}
    void SetFontSize(float) override {}
};

struct BenchRifle {
    std::shared_ptr<Modules::Core::ModuleConfig> rifle = std::make_shared<Modules::Core::ModuleConfig>();
    std::shared_ptr<Modules::Core::ProjectileConfig> bullet = std::make_shared<Modules::Core::ProjectileConfig>();
    // The builder looks up the bullet config when it runs, not when the template is made, so it
    // attaches whatever config the member holds at that moment.
    engine::Template bulletTemplate{"Bench/Bullet", [this](engine::GameObject& root) {
                                        engine::GameObject* body = engine::GameObject::Create("Body");
                                        body->transform().SetParent(&root.transform(), false);
                                        root.AddComponent<engine::SphereCollider>(0.1f)->SetIsTrigger(true);
                                        auto* rb = root.AddComponent<engine::Rigidbody>();
                                        // Kinematic and without gravity: forces do not steer the
                                        // bullet, and as a trigger its sphere does not push what
                                        // it touches.
                                        rb->SetIsKinematic(true);
                                        rb->SetUseGravity(false);
                                        root.AddComponent<Modules::Core::Projectile>()->Config = bullet;
                                    }};
    engine::Template rifleTemplate{"Bench/Rifle", [this](engine::GameObject& root) {
                                       auto* m = root.AddComponent<Modules::Core::Module>();
                                       m->ModuleConfig = rifle;
                                       // A raw pointer into this object, so modules made from the
                                       // template depend on its lifetime.
                                       m->Projectile = &bulletTemplate;
                                       engine::GameObject* point = engine::GameObject::Create("FirePoint");
                                       point->transform().SetParent(&root.transform(), false);
                                       point->transform().SetLocalPosition(engine::Vector3(0, 0, 0.5f));
                                       m->FirePoints.emplace_back(point);
                                   }};
    engine::Template numberTemplate{"Bench/Number", [](engine::GameObject& root) { root.AddComponent<Number>(); }};

    BenchRifle() {
        rifle->ModuleType = ObjectType::Rifle;
        rifle->Cooldown = 0.11f;
        rifle->Range = 10.0f;
        rifle->Damage = engine::Vector2(15.0f, 30.0f);
        rifle->DefaultAmmoCount = 32767;  // a magazine that outlasts the run
    }
    // A copy would carry builders that still point at the source object, so its rifles would use
    // the source's config and bullet template. Deleting the copy also suppresses the implicit
    // move.
    BenchRifle(const BenchRifle&) = delete;
    BenchRifle& operator=(const BenchRifle&) = delete;
};

}  // namespace bench
