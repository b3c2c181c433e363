/*
 * Checks how character, tank and flying units turn, hit, push, animate and move, using units made
 * in the world of a shared fixture. Some tests call a motion step or a collision handler directly,
 * so one call's result can be compared with worked numbers. Others bake a navigation mesh and run
 * whole frames with Step, then look at where the units ended up and what they show. Probe
 * components on the units record the damage and the waypoints they are given, and the checks read
 * those records.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collision.h"
#include "tests/units/UnitsFixture.h"
#include "units/hooks/CombatHooks.h"

using namespace engine;
using namespace unitstest;

namespace {

// Opens the motion steps to the test.
template <class Kind>
class Exposed : public Kind {
public:
    using Kind::CalculatePosition;
    using Kind::CalculateRotation;
    // Puts the waypoint in place without a brain or a path, so a test can pick the exact distance
    // to it. The this-> is required: the base class depends on the template parameter, and a bare
    // member name would not be looked up there.
    void SetWaypoint(const Vector3& p) { this->_currentWaypoint = p; }
};

// Distance on the ground plane. Height is dropped, so a point lying slightly above or below the
// expected one still matches.
float FlatDistance(const Vector3& a, const Vector3& b) {
    return Vector2::Distance(Vector2(a.x, a.z), Vector2(b.x, b.z));
}

// Builds a contact by hand so the collision handlers can be called without a physics step. Only
// the collider and its object are filled in; a test whose handler reads contact points or an
// impulse has to set them itself.
Collision ContactWith(Collider* other) {
    Collision c;
    c.collider = other;
    c.gameObject = &other->gameObject();
    return c;
}

}  // namespace

// A destructible prop, as a flying unit that runs into it sees one.
class PropProbe : public engine::Component, public IDestructParent {
public:
    // Both overloads do nothing, so damage dealt to the prop leaves no trace here. The crate's row
    // in the damage test looks only at what the flying unit does to its own health.
    void ApplyDamage(float, Modules::Core::Projectile&) override {}
    void ApplyDamage(float, engine::GameObject&) override {}
};

using UnitKinds = UnitWorld;

// One frame of 0.1 s from heading 0 toward a target heading. The character's reference turns
// at most 90 degrees a second times RotationSpeed and the object snaps onto it; the tank's
// reference turns at 180 and the object follows at 45; the flying unit's reference turns at
// 90 and the object springs after it with w = 1.5 * RotationSpeed.
TEST_F(UnitKinds, EachKindTurnsByItsOwnRule) {
    // Sets the frame time that the direct CalculateRotation calls below read. No further frame
    // runs in this test, so each call counts as exactly one 0.1 s frame.
    Step(1, 0.1f);
    ASSERT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    // Headings in degrees after the frame. One spring step of 0.1 s covers 1.7 % of the
    // reference's turn at w = 1.5 and 5.3 % at w = 3.
    struct Row {
        float target;
        float rotationSpeed;
        float character, tankFirst, tankSecond, flying;
    };
    // Worked for target 90 at speed 1: the character turns 90 * 0.1 = 9 degrees; the tank's
    // reference turns 18 but its body only 45 * 0.1 = 4.5; the flying unit covers 1.7 % of its
    // reference's 9, which is 0.153. Target 5 is the capped case: the character stops at 5 rather
    // than 9, and the tank's second frame adds only the 0.5 left. At speed 2 the flying unit
    // covers 5.3 % of 18, about 0.955.
    for (const Row& row :
         {Row{45, 1, 9, 4.5f, 9, 0.153f}, Row{90, 1, 9, 4.5f, 9, 0.153f}, Row{135, 1, 9, 4.5f, 9, 0.153f},
          Row{-90, 1, -9, -4.5f, -9, -0.153f}, Row{5, 1, 5, 4.5f, 5, 0.085f}, Row{90, 2, 18, 9, 18, 0.955f}}) {
        const Quaternion target = Quaternion::AngleAxis(row.target, Vector3::up);
        const std::string what = "target " + std::to_string(row.target) + " speed " + std::to_string(row.rotationSpeed);

        // New units are made for each row because the turning reference carries over between
        // calls; a reused unit would start the next row part way through its turn.
        auto* character = MakeUnit<Exposed<CharacterUnit>>({});
        character->RotationSpeed = row.rotationSpeed;
        character->CalculateRotation(target);
        EXPECT_NEAR(Heading(character->transform().rotation()), row.character, 0.01f) << "character " << what;

        auto* tank = MakeUnit<Exposed<TankUnit>>({});
        tank->RotationSpeed = row.rotationSpeed;
        tank->CalculateRotation(target);
        EXPECT_NEAR(Heading(tank->transform().rotation()), row.tankFirst, 0.01f) << "tank " << what;
        // Called again without a Step between, so this is the tank's second frame of turning
        // toward the same target.
        tank->CalculateRotation(target);  // the reference is ahead: still 4.5 per frame
        EXPECT_NEAR(Heading(tank->transform().rotation()), row.tankSecond, 0.01f) << "tank, second frame " << what;

        auto* flyer = MakeUnit<Exposed<FlyingUnit>>({});
        flyer->RotationSpeed = row.rotationSpeed;
        flyer->CalculateRotation(target);
        EXPECT_NEAR(Heading(flyer->transform().rotation()), row.flying, 0.01f) << "flying " << what;
        // These two bounds hold for every row, the largest being 0.955: the flying unit has begun
        // to turn but is still far behind the character's 5 to 18 degrees.
        EXPECT_GT(std::fabs(Heading(flyer->transform().rotation())), 0.0f) << "flying " << what;
        EXPECT_LT(std::fabs(Heading(flyer->transform().rotation())), 1.0f) << "flying lags behind " << what;
    }
}

TEST_F(UnitKinds, FlyingUnitDamagesWhatItHits) {
    FlyingUnit* flyer = MakeUnit<FlyingUnit>({Vector3(0, 1, 0), UnitOwner::Player, false, true, true});
    CharacterUnit* walker = MakeUnit<CharacterUnit>({Vector3(3, 0, 0), UnitOwner::Bot, false, true, true});
    FlyingUnit* otherFlyer = MakeUnit<FlyingUnit>({Vector3(-3, 1, 0), UnitOwner::Bot, false, true, true});
    GameObject* prop = GameObject::Create("Crate");
    auto* propCollider = prop->AddComponent<BoxCollider>();
    GameObject* triggerObject = GameObject::Create("Trigger");
    auto* trigger = triggerObject->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    prop->AddComponent<PropProbe>();

    auto* walkerHealth = walker->GetComponent<HealthProbe>();
    auto* otherHealth = otherFlyer->GetComponent<HealthProbe>();
    auto* ownHealth = flyer->GetComponent<HealthProbe>();
    Collider* walkerCollider = walker->GetComponent<Collider>();
    struct Row {
        Collider* other;
        float speed;
        HealthProbe* victim;
        float damage;
    };
    // The two slow rows bracket the limit, which is inclusive: at 0.9 a character takes 1, at
    // exactly 1.0 it already takes 10, and 3.0 gives no more. Another flying unit takes 30.
    // Hitting a prop costs the flying unit itself 2, and a trigger costs nobody anything.
    for (const Row& row :
         {Row{walkerCollider, 0.9f, walkerHealth, 1.0f}, Row{walkerCollider, 1.0f, walkerHealth, 10.0f},
          Row{walkerCollider, 3.0f, walkerHealth, 10.0f},
          Row{otherFlyer->GetComponent<Collider>(), 3.0f, otherHealth, 30.0f}, Row{propCollider, 3.0f, ownHealth, 2.0f},
          Row{trigger, 3.0f, nullptr, 0.0f}}) {
        // Emptied before each row, since the check below expects exactly one hit per row and the
        // probes would otherwise still hold the earlier ones.
        for (HealthProbe* h : {walkerHealth, otherHealth, ownHealth}) h->damage.clear();
        // The speed must be on the body before the handler is called, because the damage depends
        // on it.
        flyer->Rb()->SetVelocity(Vector3(row.speed, 0, 0));
        flyer->OnCollisionEnter(ContactWith(row.other));
        for (HealthProbe* h : {walkerHealth, otherHealth, ownHealth}) {
            // For the trigger row the victim is null, so no probe matches and all three must stay
            // empty.
            if (h != row.victim) {
                EXPECT_TRUE(h->damage.empty()) << row.other->gameObject().name() << " " << row.speed;
                continue;
            }
            // An ASSERT rather than an EXPECT: the next line reads element 0, which does not exist
            // if no damage arrived.
            ASSERT_EQ(h->damage.size(), 1u) << row.other->gameObject().name() << " " << row.speed;
            const Damage& d = h->damage[0];
            EXPECT_NEAR(d.amount, row.damage, 1e-4f) << row.speed;
            EXPECT_EQ(d.killer, flyer) << "the flying unit is the killer";
            EXPECT_FALSE(d.ignoreShield);
            EXPECT_FALSE(d.crit);
            EXPECT_EQ(d.point, h->transform().position()) << "at the victim's position";
        }
    }
}

TEST_F(UnitKinds, FlyingUnitPushesACharacterItTouches) {
    // The mesh has to exist before the walker is made and stepped, or its agent would have nothing
    // to stand on and the push could not be measured.
    ASSERT_TRUE(Bake());
    FlyingUnit* flyer = MakeUnit<FlyingUnit>({Vector3(0, 1, 0), UnitOwner::Player, false, true});
    UnitSetup desc{Vector3(2, 0, 3), UnitOwner::Bot, true};
    desc.brain = true;
    CharacterUnit* walker = MakeUnit<CharacterUnit>(desc);
    Collider* collider = walker->gameObject().AddComponent<SphereCollider>();
    Step();
    ASSERT_TRUE(walker->Agent()->isOnNavMesh());
    // Turned away from the z axis on purpose: the flying unit's velocities point along z, so a
    // push along x can only have come from the character's own forward.
    walker->transform().SetRotation(Quaternion::AngleAxis(90, Vector3::up));  // facing +x
    auto* brain = walker->GetComponent<BrainProbe>();
    // Below 1 m/s the push goes along the character's own forward, else along the velocity;
    // either way 0.2 of it.
    for (auto [velocity, push] :
         {std::pair{Vector3(0, 0, 0.5f), Vector3(0.2f, 0, 0)}, std::pair{Vector3(0, 0, 3), Vector3(0, 0, 0.6f)}}) {
        // No frame runs between the two pushes, so both are measured from (2, 0, 3) and do not add
        // up. At 0.5 m/s the result is forward (1, 0, 0) * 0.2, or x + 0.2; at 3 m/s it is 3 *
        // 0.2, or z + 0.6.
        flyer->Rb()->SetVelocity(velocity);
        flyer->OnCollisionStay(ContactWith(collider));
        const Vector3 expected = Vector3(2, 0, 3) + push;
        EXPECT_LT(FlatDistance(walker->Agent()->nextPosition(), expected), 0.05f) << velocity.z;
        ASSERT_TRUE(brain->nextPoint.has_value());
        // The brain must be handed the same point as the agent, and the tolerance is tighter here
        // than for the agent's position above.
        EXPECT_LT(FlatDistance(*brain->nextPoint, expected), 1e-4f) << velocity.z;
    }
}

TEST_F(UnitKinds, FlyingUnitJumpsOntoAFarWaypoint) {
    auto* flyer = MakeUnit<Exposed<FlyingUnit>>({});
    // With no speed the spring cannot move the unit, so any change of position below must be the
    // jump.
    flyer->Speed = 0.0f;
    flyer->SetWaypoint(Vector3(4.9f, 0, 0));
    flyer->CalculatePosition();
    EXPECT_EQ(flyer->transform().position(), Vector3::zero) << "4.9 m: no jump, and no spring at speed 0";
    // The unit is still at the origin, so this waypoint is 5.1 m away. The jump limit lies between
    // 4.9 and 5.1, and the unit lands on the waypoint exactly.
    flyer->SetWaypoint(Vector3(0, 0, 5.1f));
    flyer->CalculatePosition();
    EXPECT_EQ(flyer->transform().position(), Vector3(0, 0, 5.1f));
}

TEST_F(UnitKinds, TankAnimationChoice) {
    struct Row {
        float speed;
        bool rests;
        float b, a;
        bool rotating, inMoveForward, inIdle;
        const char* expected;
    };
    // A null result means the current animation is left running. The third row would also qualify
    // for a turn, yet gives Idle: resting goes before turning. The last three rows each spoil one
    // condition of the RotateRight row.
    const Row rows[] = {
        {0.3f, false, 0, 0, false, false, false, "MoveForward"},
        {0.3f, false, 0, 0, false, true, false, nullptr},  // already driving
        {0.0f, true, 40, 10, true, false, true, "Idle"},
        {0.1f, false, 40, 10, true, false, true, "RotateRight"},
        {0.1f, false, 40, -10, true, false, true, "RotateLeft"},
        {0.1f, false, 30, 10, true, false, true, nullptr},   // not past 30 degrees
        {0.1f, false, 40, 10, false, false, true, nullptr},  // not turning
        {0.1f, false, 40, 10, true, false, false, nullptr},  // not in an idle state
    };
    for (const Row& r : rows) {
        const char* got = TankUnit::ChooseAnimation(r.speed, r.rests, r.b, r.a, r.rotating, r.inMoveForward, r.inIdle);
        // EXPECT_STREQ accepts null pointers: two nulls are equal, and a null against a name
        // fails, so the rows without a change need no separate check.
        EXPECT_STREQ(got, r.expected) << r.speed << " " << r.b << " " << r.a;
    }
}

TEST_F(UnitKinds, TankDrivesAndIdlesOnTheMesh) {
    ASSERT_TRUE(Bake());
    auto* tank = MakeUnit<TankUnit>({Vector3(-5, 0, 0), UnitOwner::Bot, true, false, false, 4.0f});
    auto* animator = tank->gameObject().AddComponent<Animator>(TankAnimatorController());
    tank->SetAnimator(animator);
    Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The agent and the tank are each given the goal, in two separate calls; the test sets both to
    // the same point.
    ASSERT_TRUE(tank->Agent()->SetDestination(Vector3(5, 0, 0)));
    tank->SetTargetPosition(Vector3(5, 0, 0));
    Step(30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("MoveForward"));
    Step(500);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_LT(Vector3::Distance(tank->transform().position(), Vector3(5, 0, 0)), 0.1f);
}

TEST_F(UnitKinds, TankOffTheMeshRunsNothing) {
    ASSERT_TRUE(Bake());
    // At a height of 40 the tank is out of reach of the baked ground, so its agent never gets onto
    // the mesh. The label and the input are set so that there is something to see if the unit's
    // frame ran anyway.
    auto* tank = MakeUnit<TankUnit>({Vector3(0, 40, 0), UnitOwner::Enemy, true});
    auto* label = tank->gameObject().AddComponent<TextLabel>();
    tank->NickNameText = label;
    tank->InputDir = Vector3(1, 0, 0);
    Step(10);
    EXPECT_FALSE(tank->Agent()->isOnNavMesh());
    EXPECT_EQ(label->text(), "") << "not even the name label runs";
    EXPECT_EQ(tank->transform().position(), Vector3(0, 40, 0));
}

// Frames without time (a paused match) and directions of zero length must not turn into NaN.
TEST_F(UnitKinds, DegenerateFramesStayFinite) {
    ASSERT_TRUE(Bake());
    auto* tank = MakeUnit<TankUnit>({Vector3(-5, 0, 3), UnitOwner::Bot, true, false, false, 4.0f});
    tank->SetAnimator(tank->gameObject().AddComponent<Animator>(TankAnimatorController()));
    auto* navFlyer = MakeUnit<FlyingUnit>({Vector3(-5, 1, -3), UnitOwner::Bot, true, false, false, 4.0f});
    auto* physicsFlyer = MakeUnit<FlyingUnit>({Vector3(4, 1, 0), UnitOwner::Enemy, false, true});
    auto* bot = MakeUnit<CharacterUnit>({Vector3(5, 0, 5), UnitOwner::Bot, true, false, false, 4.0f});
    Step();
    // The list type is spelled out because the three pointers have different types and could not
    // be deduced as one. The physics flying unit is left out, as it was made without an agent.
    for (UnitBase* u : std::initializer_list<UnitBase*>{tank, navFlyer, bot})
        ASSERT_TRUE(u->Agent()->SetDestination(Vector3(0, 0, 0)));
    Step(20);

    std::vector<UnitBase*> all{tank, navFlyer, physicsFlyer, bot};
    // The units are stopped in mid-course, so speeds and turns are under way when frames of zero
    // length arrive; any division by the frame time would show up as NaN or infinity.
    Time::SetTimeScale(0.0f);
    Step(5);
    // Time must run again before the later part, where the bot needs it to finish its walk.
    Time::SetTimeScale(1.0f);
    for (UnitBase* u : all) {
        EXPECT_TRUE(Finite(u->transform().position())) << u->TypeName();
        EXPECT_TRUE(Finite(u->transform().rotation())) << u->TypeName();
        EXPECT_TRUE(Finite(u->Velocity())) << u->TypeName();
        EXPECT_TRUE(std::isfinite(u->Speed)) << u->TypeName();
    }
    EXPECT_TRUE(std::isfinite(tank->CurrentAngularVelocity));

    // Once the bot has arrived its waypoint is under it: no direction, so its heading stays
    // what its walk left (about -135 degrees), rather than snapping to a default.
    Step(300);
    // The walk from (5, 0, 5) to the origin runs along (-1, 0, -1), which is a heading of -135
    // degrees. The first check allows 5 degrees for the path; the second compares with the
    // measured heading, so even a slow drift at rest would fail.
    const float heading = Heading(bot->transform().rotation());
    EXPECT_NEAR(heading, -135.0f, 5.0f);
    Step(20);
    EXPECT_NEAR(Heading(bot->transform().rotation()), heading, 0.01f);
    for (UnitBase* u : all) EXPECT_TRUE(Finite(u->transform().position())) << u->TypeName();
}

// The physics steps cast 0.1 m ahead from 0.2 m up: a trigger with a navigation obstacle
// under it turns the move back off its face; a bare trigger does not.
TEST_F(UnitKinds, PhysicsMoveBouncesOffObstacleTriggers) {
    auto makeTrigger = [&](float z, bool obstacle) {
        GameObject* o = GameObject::Create("Fence");
        o->transform().SetPosition(Vector3(0, 0.5f, z));
        // The box is 4 wide, so it stands in front of both the walker at x = 0 and the flying unit
        // at x = 1, and it reaches from the ground to 1 m, across the cast at 0.2 m.
        o->AddComponent<BoxCollider>(Vector3(4, 1, 0.1f))->SetIsTrigger(true);
        if (obstacle) {
            GameObject* below = GameObject::Create("Obstacle");
            // The obstacle sits on a child object, not on the trigger itself, so the search has to
            // go down the hierarchy to find it.
            below->transform().SetParent(&o->transform(), false);
            below->AddComponent<NavMeshObstacle>();
        }
    };
    makeTrigger(0.1f, true);    // its face 0.05 m ahead of the first pair
    makeTrigger(10.1f, false);  // and of the second
    auto* walker = MakeUnit<Exposed<CharacterUnit>>({Vector3(0, 0, 0), UnitOwner::Enemy, false, true});
    auto* flyer = MakeUnit<Exposed<FlyingUnit>>({Vector3(1, 0, 0), UnitOwner::Enemy, false, true});
    auto* freeWalker = MakeUnit<Exposed<CharacterUnit>>({Vector3(0, 0, 10), UnitOwner::Enemy, false, true});
    Step();
    walker->CalculatePosition(Vector3(0, 0, 2));
    EXPECT_LT(walker->Rb()->velocity().z, -1.9f) << "reflected";
    // Starts the smoothed course at the requested velocity, so the bounce is tested at full speed.
    // Afterwards the body moves back while the course still points at the fence: the reflection
    // goes to the body only.
    flyer->vel = Vector3(0, 0, 2);
    flyer->CalculatePosition(Vector3(0, 0, 2));
    EXPECT_LT(flyer->Rb()->velocity().z, 0.0f) << "reflected";
    EXPECT_GT(flyer->vel.z, 0.0f) << "the smoothed course keeps its own direction";
    freeWalker->CalculatePosition(Vector3(0, 0, 2));
    EXPECT_NEAR(freeWalker->Rb()->velocity().z, 2.0f, 1e-4f) << "a trigger without an obstacle is no fence";
}
