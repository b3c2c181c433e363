/*
 * Gives physics tests an engine with a physics world, short ways to build static boxes and dynamic
 * balls, and a component that records contact callbacks as text. A test places its objects,
 * attaches a log where it wants to listen, advances with Steps and compares what the log holds.
 * The objects are created through the static GameObject::Create, so the engine member must exist
 * before any helper is called.
 */
#pragma once
// A fresh engine with a physics world, stepped one fixed step per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/VectorExpect.h"

namespace physics_test {

using namespace engine;
using engine_test::ExpectVec;

// Writes every contact callback as "<Kind> <other object's name>".
class ContactLog : public Component {
public:
    // Take empties this list but leaves the collisions below alone, so the two need not stay the
    // same length.
    std::vector<std::string> events;
    std::vector<Collision> collisions;  // enter and stay, in order

    void OnTriggerEnter(Collider& c) override { events.push_back("TriggerEnter " + c.gameObject().name()); }
    void OnTriggerStay(Collider& c) override { events.push_back("TriggerStay " + c.gameObject().name()); }
    void OnTriggerExit(Collider& c) override { events.push_back("TriggerExit " + c.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("CollisionEnter " + c.gameObject->name());
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override {
        events.push_back("CollisionStay " + c.gameObject->name());
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit " + c.gameObject->name()); }

    // Swapping with an empty list hands over the events and clears the log in one go, so each call
    // returns only what came since the one before.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;
    // Members are built in the order they are declared, so this must stay below the engine whose
    // AddSystem it calls.
    PhysicsWorld* world = engine.AddSystem<PhysicsWorld>();

    float dt() const { return engine.time().fixedDeltaTime; }
    // One frame per fixed step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(dt());
    }

    // The layer is set before the object is returned, so a collider added by the caller joins an
    // object already on its layer.
    GameObject* Object(const std::string& name, Vector3 position, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    // It has no Rigidbody, and that is what makes the box static.
    BoxCollider* StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
        return Object(name, position, layer)->AddComponent<BoxCollider>(size);
    }
    // A dynamic sphere without gravity unless asked.
    Rigidbody* Ball(const std::string& name, Vector3 position, float radius = 0.5f, bool gravity = false) {
        GameObject* go = Object(name, position);
        go->AddComponent<SphereCollider>(radius);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(gravity);
        return rb;
    }
};

}  // namespace physics_test
