/*
 * Builds a breakable prop from a small spec and hands back pointers into it, so that a test can
 * hit it through its DestructParent and read the outcome from the piece bodies. BuildProp makes
 * the whole hierarchy in one BuildObject callback and links the fractured half to the parent as
 * its Replacement. PropLog puts recorders into two hooks of the running engine, so it has to be
 * installed before the break or shake a test wants to see.
 */
#pragma once
// Destructible props for the tests: a root holding the intact model (trigger box, navigation
// obstacle, DestructParent) and the inactive fractured model (Destruct with box pieces), as the
// preparation tool lays them out. Sounds and camera shakes are recorded through the hooks.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Sound.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

namespace proptest {

// The three Refs test false once their object is destroyed, which is how a test sees the prop go.
// The plain pointers give no such sign and must not be used after the root is gone.
struct Prop {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> model;
    engine::Ref<engine::GameObject> replacement;
    DestructParent* parent = nullptr;
    Destruct* pieces = nullptr;
    std::vector<engine::Rigidbody*> bodies;
};

// Tests fill this with designated initializers, which C++ accepts only in declaration order;
// moving a field can break them.
struct PropSpec {
    engine::Vector3 at{};
    // Piece positions relative to the root.
    std::vector<engine::Vector3> pieces{engine::Vector3(0.0f, 0.3f, 0.0f), engine::Vector3(0.0f, 0.9f, 0.0f)};
    float health = 100.0f;
    float pieceMass = 2.0f;
    bool pieceGravity = true;
    std::string name = "Crate";
    // Builds more of the hierarchy under the root (an action, ...).
    std::function<void(engine::GameObject& root)> extra{};
};

inline engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                                 const engine::Vector3& local = engine::Vector3::zero) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(local);
    return child;
}

// Setup that the components do at their first frame has not run when this returns. A test can
// still replace fields such as the sound, then has to step once.
inline Prop BuildProp(const PropSpec& spec) {
    Prop made;
    engine::BuildObject(spec.name, [&](engine::GameObject& root) {
        root.transform().SetPosition(spec.at);
        made.root = &root;
        engine::GameObject* model = Child(root, spec.name + "Model");
        made.model = model;
        // Raised by half its height, the box stands on the root: y from 0 to 1. It starts as a
        // solid collider, not a trigger.
        model->AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 1.0f, 1.0f), engine::Vector3(0.0f, 0.5f, 0.0f));
        model->AddComponent<engine::NavMeshObstacle>()->SetSize(engine::Vector3(1.0f, 1.0f, 1.0f));
        made.parent = model->AddComponent<DestructParent>();
        made.parent->Health = spec.health;
        made.parent->sound = std::make_shared<Sound>();

        engine::GameObject* broken = Child(root, spec.name + "Model_Destroyed");
        made.replacement = broken;
        made.pieces = broken->AddComponent<Destruct>();
        for (std::size_t i = 0; i < spec.pieces.size(); ++i) {
            engine::GameObject* piece = Child(*broken, "Piece" + std::to_string(i), spec.pieces[i]);
            piece->AddComponent<engine::BoxCollider>(engine::Vector3(0.4f, 0.4f, 0.4f));
            auto* body = piece->AddComponent<engine::Rigidbody>();
            body->SetMass(spec.pieceMass);
            body->SetUseGravity(spec.pieceGravity);
            piece->AddComponent<DestructPart>()->Physics = body;
            // Objects and bodies grow together, so index i means spec.pieces[i] in both.
            made.pieces->Objects.emplace_back(body);
            made.bodies.push_back(body);
        }
        broken->SetActive(false);
        made.parent->Replacement = broken;
        // Runs last, when both models exist and are linked.
        if (spec.extra) spec.extra(root);
    });
    return made;
}

// One metre thick and centred at -0.5, so its top lies at y = 0.
inline engine::GameObject* Floor() {
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<engine::BoxCollider>(engine::Vector3(100.0f, 1.0f, 100.0f));
    return floor;
}

struct Shake {
    float magnitude, roughness, fadeIn, fadeOut;
};

// Break sounds and camera shakes of the current engine.
struct PropLog {
    // Filled by the same call, so sounds[i] is where soundDefinitions[i] was played.
    std::vector<engine::Vector3> sounds;
    std::vector<std::shared_ptr<const Sound>> soundDefinitions;
    std::vector<Shake> shakes;

    // The hooks keep a pointer to this log, so it must outlive every call made through them.
    void Install() {
        VisualHooks::Current().PlaySound = [this](const std::shared_ptr<const Sound>& s, const engine::Vector3& p) {
            sounds.push_back(p);
            soundDefinitions.push_back(s);
        };
        UnitHooks::Current().ShakeOnce = [this](float m, float r, float in, float out) {
            shakes.push_back({m, r, in, out});
        };
    }
};

}  // namespace proptest
