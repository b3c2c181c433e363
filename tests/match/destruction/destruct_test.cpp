/*
 * Follows a destructible prop from its first hit to the removal of its debris. Hits come through
 * physics contacts, by moving bullets, units and vehicle triggers into the prop, or through direct
 * calls to ApplyDamage, ReplaceWithForce and Destroy. Each fixture test steps the world after
 * building a prop, so that its first-frame setup is done before anything touches it, and steps
 * again to let contacts act. Outcomes are read from health, active flags, body velocities and the
 * recorded sounds and shakes. The last test uses a bare engine and checks the support lists worked
 * out between pieces.
 */
#include <gtest/gtest.h>

#include "PropFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/ParticleSystem.h"
#include "match/LootFall.h"
#include "match/destruction/DestroyByVehicle.h"
#include "tests/units/combat/CombatFixture.h"

using namespace combattest;
using namespace proptest;
using engine::Vector3;

class Props : public CombatWorld {
protected:
    // The base goes first: the floor needs its scene, and installing the log last keeps its
    // recorders in the hooks.
    void SetUp() override {
        CombatWorld::SetUp();
        Floor();
        props.Install();
    }

    // A bullet of `damage` flying from `from` to `aim`.
    Projectile* Shoot(const Vector3& from, const Vector3& aim, float damage, UnitBase* owner,
                      const std::shared_ptr<ProjectileConfig>& config = nullptr) {
        // The config only picks the template. Anything but content.rocket, the null default
        // included, makes a bullet.
        const bool rocket = config == content.rocket;
        engine::GameObject* made = engine::Instantiate(rocket ? content.rocketTemplate : content.bulletTemplate, from,
                                                       engine::Quaternion::identity);
        auto* p = made->GetComponent<Projectile>();
        // Aim, damage and owner are set before the projectile is enabled, so it does not run
        // without them.
        p->SetupProjectile(aim, damage, owner, 10.0f, false, false);
        p->SetEnabled(true);
        return p;
    }

    // A kinematic box moved by the test: touches the prop's trigger without a projectile.
    engine::GameObject* Pusher(const Vector3& at) {
        engine::GameObject* o = engine::GameObject::Create("Pusher");
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>(Vector3(0.5f, 0.5f, 0.5f));
        o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        return o;
    }

    // The prop-flattening trigger of a vehicle driven as `unit`.
    engine::GameObject* VehicleTrigger(const Vector3& at, float radius, UnitBase* unit) {
        engine::GameObject* trigger = engine::GameObject::Create("VehicleTrigger");
        trigger->transform().SetPosition(at);
        trigger->AddComponent<engine::SphereCollider>(radius)->SetIsTrigger(true);
        trigger->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        trigger->AddComponent<DestroyByVehicle>()->UnitBase = unit;
        return trigger;
    }

    // The hooks point into this member, so it has to live as long as the fixture.
    PropLog props;
};

TEST_F(Props, ABulletDealsTwiceItsDamageAndTheSecondBreaksThePropOnce) {
    TestUnit shooter = Enemy("Shooter", Vector3(0.0f, 0.0f, -4.0f));
    Prop prop = BuildProp({});
    Step();
    // BuildProp added a solid box; the prop's first frame made it a trigger.
    EXPECT_TRUE(prop.model->GetComponent<engine::BoxCollider>()->isTrigger());

    Shoot(Vector3(0.0f, 0.5f, -3.0f), Vector3(0.0f, 0.5f, 0.0f), 30.0f, shooter.unit);
    StepSeconds(1.0f);
    // 100 - 2 * 30 = 40.
    EXPECT_FLOAT_EQ(prop.parent->Health, 40.0f);
    EXPECT_FALSE(prop.parent->IsDestroyed());
    EXPECT_TRUE(prop.model->activeSelf());
    EXPECT_FALSE(prop.replacement->activeSelf());
    EXPECT_TRUE(props.sounds.empty());

    Shoot(Vector3(0.0f, 0.5f, -3.0f), Vector3(0.0f, 0.5f, 0.0f), 30.0f, shooter.unit);
    StepSeconds(1.0f);
    EXPECT_TRUE(prop.parent->IsDestroyed());
    EXPECT_FALSE(prop.model->activeSelf());
    EXPECT_TRUE(prop.replacement->activeSelf());
    for (engine::Rigidbody* body : prop.bodies) EXPECT_EQ(body->gameObject().layer(), engine::Layers::Debris);
    // One sound for the whole prop, not one for each piece.
    ASSERT_EQ(props.sounds.size(), 1u);
    EXPECT_EQ(props.sounds[0], prop.model->transform().position());
    // The prop's own copy of its sound reaches 8 m and fades linearly.
    ASSERT_TRUE(props.soundDefinitions[0]);
    EXPECT_FLOAT_EQ(props.soundDefinitions[0]->Distance.y, 8.0f);
    EXPECT_FLOAT_EQ(props.soundDefinitions[0]->VolumeChange.Evaluate(0.5f), 0.5f);

    // The broken prop takes no more hits.
    Shoot(Vector3(0.0f, 0.5f, -3.0f), Vector3(0.0f, 0.5f, 0.0f), 30.0f, shooter.unit);
    StepSeconds(1.0f);
    // 40 - 60 = -20 is where the second shot left it. A third counted hit would show as -80.
    EXPECT_FLOAT_EQ(prop.parent->Health, -20.0f);
    EXPECT_EQ(props.sounds.size(), 1u);
}

TEST_F(Props, FirstActivationWidensTheObstacleAndCopiesTheSharedSound) {
    auto shared = std::make_shared<Sound>();
    Prop prop = BuildProp({});
    // Swapped in before the first step, because that is when the prop takes its copy.
    prop.parent->sound = shared;
    Step();
    const Vector3 size = prop.model->GetComponent<engine::NavMeshObstacle>()->size();
    // A quarter wider in x and z, with the height unchanged.
    EXPECT_EQ(size, Vector3(1.25f, 1.0f, 1.25f));
    EXPECT_TRUE(prop.model->GetComponent<engine::NavMeshObstacle>()->carveOnlyStationary());
    // The prop changes its own copy. Writing to the shared definition would alter the range for
    // every other user of it, so that one must still say 10.
    EXPECT_NE(prop.parent->sound, shared);
    EXPECT_FLOAT_EQ(shared->Distance.y, 10.0f);
    EXPECT_FLOAT_EQ(prop.parent->sound->Distance.y, 8.0f);
}

TEST_F(Props, TheImpulseFollowsTheBreakDamage) {
    struct Case {
        float damage, factor;
    };
    // Damage counts up to 10; a hit without real damage throws hard.
    const Case cases[] = {{12.0f, 80.0f}, {5.0f, 40.0f}, {0.05f, 3000.0f}, {0.0f, 3000.0f}};
    const Vector3 force(1.0f, 0.0f, 0.5f);
    int i = 0;
    for (const Case& c : cases) {
        PropSpec spec;
        // Spaced 5 m apart and 2 m up, so that no case's piece touches another or the floor.
        spec.at = Vector3(static_cast<float>(i++) * 5.0f, 2.0f, 0.0f);
        spec.pieces = {Vector3(0.0f, 0.5f, 0.0f)};
        spec.pieceGravity = false;
        Prop prop = BuildProp(spec);
        Step();
        // Hitting the piece at its own position keeps it from being left in place as a far, low
        // piece.
        const Vector3 at = prop.bodies[0]->transform().position();
        prop.parent->ReplaceWithForce(c.damage, force, at);
        // An impulse changes velocity by impulse / mass. For damage 5 that is (1, 0, 0.5) * 40 / 2
        // = (20, 0, 10). Gravity is off, so nothing else adds to it.
        const Vector3 expected = force * c.factor / spec.pieceMass;
        EXPECT_NEAR(Vector3::Distance(prop.bodies[0]->velocity(), expected), 0.0f, 1e-3f) << c.damage;
        EXPECT_EQ(prop.pieces->LastForce(), force);
    }
}

TEST_F(Props, PiecesLyingLowAndAwayFromTheHitStayInPlace) {
    PropSpec spec;
    spec.at = Vector3(0.0f, 1.0f, 0.0f);
    // Away and low; near; away but above the hit.
    spec.pieces = {Vector3(1.5f, 0.3f, 0.0f), Vector3(0.5f, 0.3f, 0.0f), Vector3(0.0f, 2.0f, 0.0f)};
    spec.pieceGravity = false;
    Prop prop = BuildProp(spec);
    Step();
    // The hit is at y = 1.5 and the pieces, with the root at 1, are at 1.3, 1.3 and 3. The first
    // is about 1.51 m away and below, the second 0.54 m away, the third 1.5 m away but above. The
    // small force still gives a freed piece 0.01 * 3000 / 2 = 15 m/s.
    prop.parent->ReplaceWithForce(0.0f, Vector3(0.0f, 0.0f, 0.01f), Vector3(0.0f, 1.5f, 0.0f));
    EXPECT_TRUE(prop.bodies[0]->isKinematic());
    EXPECT_EQ(prop.bodies[0]->velocity(), Vector3::zero);
    for (int i : {1, 2}) {
        EXPECT_FALSE(prop.bodies[i]->isKinematic()) << i;
        EXPECT_GT(prop.bodies[i]->velocity().z, 0.0f) << i;
    }
}

TEST_F(Props, DebrisFreezesAfterFiveSecondsSinksAndThePropGoesAtTen) {
    Prop prop = BuildProp({});
    Step();
    prop.parent->ReplaceWithForce(5.0f, Vector3(0.1f, 0.0f, 0.0f), Vector3(0.0f, 0.3f, 0.0f));
    // Just short of the five seconds: the pieces are still simulated and still collide.
    StepSeconds(4.9f);
    for (engine::Rigidbody* body : prop.bodies) {
        EXPECT_FALSE(body->isKinematic());
        EXPECT_TRUE(body->gameObject().GetComponent<engine::BoxCollider>()->enabled());
    }
    StepSeconds(0.2f);
    std::vector<float> frozenAt;
    for (engine::Rigidbody* body : prop.bodies) {
        EXPECT_TRUE(body->isKinematic());
        EXPECT_FALSE(body->gameObject().GetComponent<engine::BoxCollider>()->enabled());
        // Heights are noted at 5.1 s, after the freeze, as the base for measuring the sinking.
        frozenAt.push_back(body->transform().position().y);
    }
    StepSeconds(2.4f);  // 7.5 s
    // 2.4 s after the noted heights the pieces are 1.2 m lower, which is 0.5 m/s. They are
    // kinematic with their colliders off, so the floor does not hold them up.
    for (std::size_t i = 0; i < prop.bodies.size(); ++i)
        EXPECT_NEAR(prop.bodies[i]->transform().position().y, frozenAt[i] - 1.2f, 0.03f) << i;
    StepSeconds(2.3f);  // 9.8 s
    EXPECT_TRUE(prop.root);
    // 10.1 s after the break. The whole root is destroyed, so the body pointers must not be read
    // from here on.
    StepSeconds(0.3f);
    EXPECT_FALSE(prop.root);
}

TEST_F(Props, AHitterWithoutAProjectileBreaksWithNoDamageAndOnlyOnce) {
    Prop prop = BuildProp({});
    engine::GameObject* dust = Child(*prop.replacement, "Dust");
    // Set before the first step, so the prop has its smoke from its first frame on.
    prop.parent->Smoke = dust->AddComponent<engine::ParticleSystem>();
    Step();
    engine::GameObject* striker = engine::GameObject::Create("Striker");
    striker->transform().SetPosition(Vector3(0.0f, 0.5f, -0.8f));
    InFrame([&] { prop.parent->ApplyDamage(5.0f, *striker); });
    // 100 - 5 = 95: the doubling seen with bullets does not apply to a hitter that carries no
    // projectile.
    EXPECT_FLOAT_EQ(prop.parent->Health, 95.0f);
    EXPECT_FALSE(prop.parent->IsDestroyed());

    InFrame([&] { prop.parent->ApplyDamage(200.0f, *striker); });
    ASSERT_TRUE(prop.parent->IsDestroyed());
    // Thrown away from the striker by force * 3000, the force being the jittered direction.
    const Vector3 force = prop.pieces->LastForce();
    EXPECT_EQ(force.y, 0.0f);
    // The striker stands 0.8 m behind the prop, and the direction keeps that length instead of
    // being normalized. The bounds leave room for two random factors of 0.8 to 1.2 each: 0.512 to
    // 1.152.
    EXPECT_GT(force.z, 0.8f * 0.8f * 0.8f);
    EXPECT_LT(force.z, 0.8f * 1.2f * 1.2f);
    EXPECT_EQ(props.sounds.size(), 1u);
    // The dust drifts along the break, an eighth of the force give or take a fifth.
    const auto& drift = prop.parent->Smoke->velocityOverLifetime;
    EXPECT_TRUE(drift.enabled);
    EXPECT_EQ(drift.space, engine::ParticleSystemSimulationSpace::World);
    EXPECT_EQ(drift.y, 0.0f);
    // With force.z = 0.8, for example, the drift has to lie between 0.08 and 0.12.
    EXPECT_GE(drift.z, force.z * 0.125f * 0.8f);
    EXPECT_LE(drift.z, force.z * 0.125f * 1.2f);

    InFrame([&] { prop.parent->ApplyDamage(200.0f, *striker); });
    InFrame([&] { prop.parent->Destroy(*striker, Vector3(1.0f, 0.0f, 0.0f), nullptr); });
    // Neither more damage nor a direct Destroy call may throw the pieces again or replay the
    // sound; a second break would show up as a new force.
    EXPECT_EQ(prop.pieces->LastForce(), force);
    EXPECT_EQ(props.sounds.size(), 1u);
}

TEST_F(Props, AShotWhoseShooterIsGoneStillDamagesAndBreaksTheProp) {
    TestUnit shooter = Enemy("Shooter", Vector3(0.0f, 0.0f, -4.0f));
    // 50 health lets a single bullet break it, since 30 counts as 60.
    Prop prop = BuildProp({.health = 50.0f});
    Step();
    Projectile* bullet = Shoot(Vector3(0.0f, 0.5f, -3.0f), Vector3(0.0f, 0.5f, 0.0f), 30.0f, shooter.unit);
    InFrame([&] { engine::Object::Destroy(shooter.root); });
    // The shooter goes while the bullet is in flight, and the bullet then reports no owner. The
    // hit has to work with that null.
    ASSERT_EQ(bullet->Owner(), nullptr);
    StepSeconds(1.0f);
    EXPECT_TRUE(prop.parent->IsDestroyed());
    EXPECT_TRUE(prop.replacement->activeSelf());
    // Area damage from an orphaned rocket reaches a prop too.
    Prop other = BuildProp({.at = Vector3(10.0f, 0.0f, 0.0f), .name = "Barrel"});
    Step();
    Projectile* rocket =
        Shoot(Vector3(10.0f, 0.5f, -1.0f), Vector3(10.0f, 0.5f, 0.0f), 100.0f, nullptr, content.rocket);
    // Called directly with no unit as the target, 1 m from the prop's middle. The check asks only
    // for some loss, not for an amount.
    InFrame([&] { rocket->DoDamage(nullptr); });
    EXPECT_LT(other.parent->Health, 100.0f);
}

TEST_F(Props, AFlyingUnitFlattensThePropItRunsInto) {
    Prop prop = BuildProp({});
    TestUnit vehicle = content.MakeUnit<FlyingUnit>("Vehicle", Vector3(0.0f, 0.0f, -5.0f), UnitOwner::Bot);
    vehicle.unit->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Step();
    // Moved by transform from 5 m away to 0.8 m from the prop's middle, so that a new contact
    // arises in the next steps.
    vehicle.root->transform().SetPosition(Vector3(0.0f, 0.0f, -0.8f));
    Step(2);
    EXPECT_TRUE(prop.parent->IsDestroyed());
    // Exactly 0: running into the prop empties its health whatever was left.
    EXPECT_FLOAT_EQ(prop.parent->Health, 0.0f);
    // The unit that smashed it slows down (to half, recovering a little each frame).
    EXPECT_LT(vehicle.unit->CollisionSpeedFactor(), 0.6f);
}

TEST_F(Props, AFlyingUnitComingDownAsASupplyDropLeavesThePropStanding) {
    Prop prop = BuildProp({});
    TestUnit vehicle = content.MakeUnit<FlyingUnit>("Vehicle", Vector3(0.0f, 0.0f, -5.0f), UnitOwner::Null);
    vehicle.unit->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // The approach is the one that flattens a prop when a bot's vehicle makes it. Here the unit
    // has no owner and carries LootFall, and the prop must come through with full health.
    vehicle.unit->gameObject().AddComponent<LootFall>();
    Step();
    vehicle.root->transform().SetPosition(Vector3(0.0f, 0.0f, -0.8f));
    Step(2);
    EXPECT_FALSE(prop.parent->IsDestroyed());
    EXPECT_FLOAT_EQ(prop.parent->Health, 100.0f);
    EXPECT_TRUE(prop.model->activeSelf());
}

TEST_F(Props, AVehicleTriggerZeroesHealthAndTheNextContactBreaksTheProp) {
    Prop prop = BuildProp({});
    TestUnit driver = Enemy("Bot", Vector3(0.0f, 0.0f, -10.0f));
    // Made after the prop's first frame, so the prop hears of the touch first, while its
    // health is still full.
    Step();
    engine::GameObject* trigger = VehicleTrigger(Vector3(0.0f, 0.5f, -6.0f), 0.5f, driver.unit);
    Step();
    // The sphere now reaches from z = -1.1 to -0.1 and so overlaps the prop's box, which begins at
    // -0.5.
    trigger->transform().SetPosition(Vector3(0.0f, 0.5f, -0.6f));
    Step(2);
    EXPECT_FLOAT_EQ(prop.parent->Health, 0.0f);
    // The trigger only empties the health. The prop had already handled this touch while at full
    // health, so breaking waits for another contact.
    EXPECT_FALSE(prop.parent->IsDestroyed());

    // Spans z from 0.35 to 0.85 and so overlaps the box, which ends at 0.5. This is the next
    // contact.
    Pusher(Vector3(0.0f, 0.5f, 0.6f));
    Step(2);
    EXPECT_TRUE(prop.parent->IsDestroyed());
}

TEST_F(Props, AVehicleTriggerFreesAndPushesDebris) {
    PropSpec spec;
    spec.pieces = {Vector3(0.0f, 3.0f, 0.0f)};
    spec.pieceGravity = false;
    Prop prop = BuildProp(spec);
    TestUnit driver = Enemy("Bot", Vector3(0.0f, 0.0f, -10.0f));
    engine::GameObject* trigger = VehicleTrigger(Vector3(0.0f, 3.0f, -6.0f), 1.0f, driver.unit);
    Step();
    // The hit is 3 m to the side at the piece's own height, which counts as far and not above. The
    // piece therefore starts out frozen, and any later motion comes from the trigger.
    prop.parent->ReplaceWithForce(0.0f, Vector3::zero, Vector3(3.0f, 3.0f, 0.0f));
    ASSERT_TRUE(prop.bodies[0]->isKinematic());
    // With radius 1 the sphere reaches z = 0.2 and covers the piece, whose box spans -0.2 to 0.2.
    trigger->transform().SetPosition(Vector3(0.0f, 3.0f, -0.8f));
    Step(3);
    EXPECT_FALSE(prop.bodies[0]->isKinematic());
    // Pushed away from the trigger, towards +z.
    EXPECT_GT(prop.bodies[0]->velocity().z, 0.0f);
}

TEST_F(Props, TheLocalPlayersVehicleAtRestPushesDebrisOnlyAlongTheLineBetweenThem) {
    PropSpec spec;
    spec.pieces = {Vector3(0.0f, 3.0f, 0.0f)};
    spec.pieceGravity = false;
    Prop prop = BuildProp(spec);
    TestUnit driver = Player(Vector3(0.0f, 0.0f, -10.0f));
    // The driver's body stands still, which makes the speed that scales the jitter 0 and the push
    // exactly predictable.
    driver.unit->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    engine::GameObject* trigger = VehicleTrigger(Vector3(0.0f, 3.0f, -6.0f), 1.0f, driver.unit);
    Step();
    prop.parent->ReplaceWithForce(0.0f, Vector3::zero, Vector3(3.0f, 3.0f, 0.0f));
    // The sideways offset of 0.3 gives the line between trigger and piece an x part as well, so
    // the check covers direction and not just forward motion.
    trigger->transform().SetPosition(Vector3(0.3f, 3.0f, -0.8f));
    // The entry force acts in the step after the contact: v * 1200 with the jitter scaled by
    // the standing vehicle's speed, 0.
    const Vector3 v = prop.bodies[0]->transform().position() - trigger->transform().position();
    Step(2);
    // A force acting for one fixed step adds force * step / mass. With a step of 0.02 s and mass 2
    // that would be v * 12.
    const Vector3 expected = v * 1200.0f * engine::Time::fixedDeltaTime() / spec.pieceMass;
    EXPECT_NEAR(Vector3::Distance(prop.bodies[0]->velocity(), expected), 0.0f, 0.02f * expected.magnitude());
}

TEST_F(Props, APieceHitByAFlyingUnitIsPushedShakesTheCameraAndSlowsTheUnit) {
    PropSpec spec;
    spec.pieces = {Vector3(0.0f, 3.0f, 0.0f)};
    spec.pieceGravity = false;
    // Heavy enough to slow the unit clearly: 500 / 1000 takes away half its speed.
    spec.pieceMass = 500.0f;
    Prop prop = BuildProp(spec);
    TestUnit vehicle = content.MakeUnit<FlyingUnit>("Vehicle", Vector3(0.0f, 2.0f, -5.0f), UnitOwner::Bot);
    vehicle.unit->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Step();
    // Hit at its own position, the piece is freed, and the tiny force gives it only 0.001 * 3000 /
    // 500 = 0.006 m/s. It moves, yet is still there when the unit arrives.
    prop.parent->ReplaceWithForce(0.0f, Vector3(0.0f, 0.0f, -0.001f), prop.bodies[0]->transform().position());
    // Drops any shake recorded during the break, so that front() below belongs to the contact.
    props.shakes.clear();
    vehicle.root->transform().SetPosition(Vector3(0.0f, 2.3f, -0.5f));
    Step(2);
    ASSERT_FALSE(props.shakes.empty());
    // A moving piece of 500 kg touching the unit: full weight of the shake, less with distance.
    const Shake& s = props.shakes.front();
    EXPECT_GT(s.magnitude, 0.0f);
    EXPECT_LE(s.magnitude, 0.25f);
    EXPECT_FLOAT_EQ(s.roughness, 2.0f * s.magnitude);
    EXPECT_FLOAT_EQ(s.fadeIn, 0.1f);
    EXPECT_FLOAT_EQ(s.fadeOut, 0.35f);
    // Slowed by the piece's weight / 1000, recovering by the frame time each frame.
    EXPECT_NEAR(vehicle.unit->CollisionSpeedFactor(), 0.52f, 0.025f);
}

TEST(DestructAuthoring, EachPieceKeepsTheThreeNearestPiecesBelowIt) {
    engine::Engine eng;
    engine::GameObject* broken = engine::GameObject::Create("Broken");
    auto* destruct = broken->AddComponent<Destruct>();
    // Heights are out of order on purpose of the check: a sorted result cannot come from the order
    // of the list. The last piece stands 3 m to the side and above all the others.
    const Vector3 at[] = {{0, 5, 0}, {0, 4, 0}, {0, 1, 0}, {0, 3, 0}, {0, 2, 0}, {3, 6, 0}};
    std::vector<DestructPart*> parts;
    for (const Vector3& p : at) {
        engine::GameObject* piece = Child(*broken, "Piece", p);
        piece->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        parts.push_back(piece->AddComponent<DestructPart>());
        // GetRB fills Physics, which the next line reads; BuildProp, by contrast, sets that field
        // by hand.
        parts.back()->GetRB();
        destruct->Objects.emplace_back(parts.back()->Physics.Get());
    }
    // Works on Objects, so it has to come after every piece has been added.
    destruct->PreparePhysicsUnders();
    auto heights = [](const DestructPart* part) {
        std::vector<float> ys;
        for (const auto& b : part->PhysicsUnders) ys.push_back(b->transform().position().y);
        return ys;
    };
    // Four pieces lie below the one at 5. The nearest three are kept, nearest first, and the one
    // at 1 is dropped.
    EXPECT_EQ(heights(parts[0]), (std::vector<float>{4, 3, 2}));
    // Fewer than three below gives a shorter list, and the lowest piece gets an empty one.
    EXPECT_EQ(heights(parts[4]), (std::vector<float>{1}));
    EXPECT_TRUE(heights(parts[2]).empty());
    // Being 3 m to the side does not rule a piece out. The distances to 5, 4 and 3 are about 3.2,
    // 3.6 and 4.2, so the order stays the same.
    EXPECT_EQ(heights(parts[5]), (std::vector<float>{5, 4, 3}));
}
