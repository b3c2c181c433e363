/*
 * Runs small scenes through the physics world and checks which enter, stay and exit callbacks
 * arrive, in what order and with what data. Enters and stays come while a step runs, but
 * disabling, deactivating or destroying a collider, or switching its trigger flag, sends the exits
 * at once when done between frames. The tests therefore empty the logs with Take around each
 * change, to tell what the call sent from what the next step sent. Many scenes use a trigger zone
 * reaching from -1 to 1 on each axis and balls of radius 0.5, so along one axis contact begins 1.5
 * from the centre.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"

using namespace physics_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ContactsTest : public PhysicsTest {
protected:
    // A static trigger box of size 2 at the origin, its log disabled: contacts reach it anyway.
    ContactLog* TriggerZone(const std::string& name = "zone", Vector3 at = Vector3::zero) {
        auto* box = StaticBox(name, at, Vector3(2, 2, 2));
        box->SetIsTrigger(true);
        auto* log = box->gameObject().AddComponent<ContactLog>();
        // Disabling the component stops none of the contact callbacks, so tests that read this log
        // also check that rule.
        log->SetEnabled(false);
        return log;
    }
    // A kinematic ball moved by its transform.
    Rigidbody* Mover(const std::string& name, Vector3 at) {
        Rigidbody* rb = Ball(name, at);
        // A kinematic body stays where its transform puts it, so contacts depend only on the
        // positions a test sets.
        rb->SetIsKinematic(true);
        return rb;
    }
};

}  // namespace

TEST_F(ContactsTest, TriggerReportsEnterOnceStayEachStepAndExitOnce) {
    ContactLog* zone = TriggerZone();
    Rigidbody* mover = Mover("mover", Vector3(-3, 0, 0));
    auto* moverLog = mover->gameObject().AddComponent<ContactLog>();
    std::vector<std::vector<std::string>> seen;
    // Contact needs |x| below 1.5. So -3 is outside, -1 enters, 0 and 1 stay, 3 exits, and 4 shows
    // that the exit is not repeated.
    for (float x : {-3.0f, -1.0f, 0.0f, 1.0f, 3.0f, 4.0f}) {
        mover->transform().SetPosition(Vector3(x, 0, 0));
        Steps(1);
        // Taking the events after each step gives one list per position, including empty ones. The
        // mover's log is left to build up and is compared as one sequence.
        seen.push_back(zone->Take());
    }
    EXPECT_THAT(seen, ElementsAre(IsEmpty(), ElementsAre("TriggerEnter mover"), ElementsAre("TriggerStay mover"),
                                  ElementsAre("TriggerStay mover"), ElementsAre("TriggerExit mover"), IsEmpty()));
    EXPECT_THAT(moverLog->events,
                ElementsAre("TriggerEnter zone", "TriggerStay zone", "TriggerStay zone", "TriggerExit zone"));
}

TEST_F(ContactsTest, TriggersNeedABodyOnOneSide) {
    ContactLog* zone = TriggerZone();
    // This box covers x from 0 to 1 and so lies inside the zone. The missing contact comes from
    // neither object having a body, not from a gap between them.
    StaticBox("wall", Vector3(0.5f, 0, 0), Vector3(1, 1, 1));
    Steps(3);
    EXPECT_THAT(zone->events, IsEmpty());
}

TEST_F(ContactsTest, TurningATriggerOffAndOnReportsEveryOverlapAsANewEnter) {
    ContactLog* zone = TriggerZone();
    Mover("a", Vector3(-0.5f, 0, 0));
    Mover("b", Vector3(0.5f, 0, 0));
    // Two steps are needed to see both kinds: the first sends the enters, the second the stays,
    // with a before b each time.
    Steps(2);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter a", "TriggerEnter b", "TriggerStay a", "TriggerStay b"));
    auto* box = zone->gameObject().GetComponent<BoxCollider>();
    box->SetEnabled(false);
    // The exits come at once, not on the next step.
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerExit a", "TriggerExit b"));
    // The balls still lie within the disabled box, so these steps show that a disabled trigger
    // reports no overlap.
    Steps(2);
    EXPECT_THAT(zone->Take(), IsEmpty());
    // Nothing has moved since the exits, yet the overlaps count as new: the pairs were dropped on
    // disabling, not paused.
    box->SetEnabled(true);
    Steps(1);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter a", "TriggerEnter b"));
}

TEST_F(ContactsTest, DestroyingOrDeactivatingAnOverlappingObjectSendsItsExit) {
    // Destroys its object from inside a fixed step, so the destruction runs at the end of that frame.
    struct SelfDestruct : Component {
        // Armed only after the first step, so that the overlap exists before its object goes.
        bool armed = false;
        void FixedUpdate() override {
            if (armed) Object::Destroy(&gameObject());
        }
    };
    ContactLog* zone = TriggerZone();
    Rigidbody* a = Mover("a", Vector3(-0.5f, 0, 0));
    Rigidbody* b = Mover("b", Vector3(0.5f, 0, 0));
    Rigidbody* c = Mover("c", Vector3(0, 0.5f, 0));
    auto* fuse = a->gameObject().AddComponent<SelfDestruct>();
    Steps(1);
    // Throws away the three enters, which other tests cover.
    zone->Take();
    b->gameObject().SetActive(false);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerExit b"));
    fuse->armed = true;
    Steps(1);
    // The stays come first because a is still there while the step handles contacts; its exit
    // follows when the frame ends. b is missing since it was deactivated before.
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerStay a", "TriggerStay c", "TriggerExit a"));
    Object::Destroy(&c->gameObject());  // outside a frame: at once
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerExit c"));
    Steps(2);
    EXPECT_THAT(zone->Take(), IsEmpty());
    // Neither destroyed nor inactive objects may leave a pair behind in the world.
    EXPECT_EQ(world->contactPairCount(), 0u);
    // b kept its place at x = 0.5 inside the zone, so becoming active is enough to enter it again.
    b->gameObject().SetActive(true);
    Steps(1);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter b"));
}

TEST_F(ContactsTest, CollisionCarriesTheOtherColliderContactsAndRelativeVelocity) {
    BoxCollider* ground = StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    auto* groundLog = ground->gameObject().AddComponent<ContactLog>();
    // The bottom of the ball starts at y = 0.5, above a ground whose top is at y = 0. Gravity is
    // off, so it arrives with exactly the velocity set below, which the relative velocity checks
    // rely on.
    Rigidbody* ball = Ball("ball", Vector3(0, 1.0f, 0));
    auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
    ball->SetVelocity(Vector3(1, -5, 0));
    // Stops at the first callback, or fails after 50 steps, so the log holds just the enter when
    // it is examined.
    ASSERT_TRUE(RunUntil(
        engine, [&] { return !ballLog->events.empty(); }, 50, dt()));

    ASSERT_THAT(ballLog->events, ElementsAre("CollisionEnter ground"));
    // This refers into the log's vector, which may move its elements when a later enter or stay is
    // added. It must be read before the next step.
    const Collision& seenByBall = ballLog->collisions.at(0);
    EXPECT_EQ(seenByBall.collider, ground);
    // The ground is static and has no body to report, so the collider and the game object are what
    // identify it.
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.gameObject, &ground->gameObject());
    EXPECT_EQ(seenByBall.transform(), &ground->transform());
    // The ground, seen from the ball, comes up at the speed the ball came down.
    EXPECT_NEAR(seenByBall.relativeVelocity.x, -1.0f, 1e-3f);
    EXPECT_NEAR(seenByBall.relativeVelocity.y, 5.0f, 1e-3f);
    ASSERT_FALSE(seenByBall.contacts.empty());
    for (const ContactPoint& cp : seenByBall.contacts) {
        EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
        EXPECT_NEAR(cp.point.y, 0.0f, 0.02f);
        EXPECT_EQ(cp.thisCollider, ball->gameObject().GetComponent<Collider>());
        EXPECT_EQ(cp.otherCollider, ground);
    }

    ASSERT_THAT(groundLog->events, ElementsAre("CollisionEnter ball"));
    const Collision& seenByGround = groundLog->collisions.at(0);
    // Seen from the ground the same contact is mirrored: the other side now has a body, and both
    // the relative velocity and the normal change sign.
    EXPECT_EQ(seenByGround.rigidbody, ball);
    EXPECT_EQ(seenByGround.collider, ball->gameObject().GetComponent<Collider>());
    EXPECT_NEAR(seenByGround.relativeVelocity.y, -5.0f, 1e-3f);
    ASSERT_FALSE(seenByGround.contacts.empty());
    EXPECT_NEAR(seenByGround.contacts[0].normal.y, -1.0f, 1e-3f);

    // Resting on the ground (gravity on) keeps the contact.
    ball->SetUseGravity(true);
    Steps(5);
    // The log was not emptied after the impact, so the first enter is still in it, followed by one
    // stay for each of the five steps.
    EXPECT_THAT(ballLog->Take(), ElementsAre("CollisionEnter ground", "CollisionStay ground", "CollisionStay ground",
                                             "CollisionStay ground", "CollisionStay ground", "CollisionStay ground"));
    // Lifts the ball clear of the ground. One step of falling cannot bring it back, so only the
    // exit is reported.
    ball->transform().SetPosition(Vector3(0, 5, 0));
    Steps(1);
    EXPECT_THAT(ballLog->Take(), ElementsAre("CollisionExit ground"));
}

TEST_F(ContactsTest, ContactsReachTheBodyObjectOfAChildCollider) {
    BoxCollider* ground = StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    GameObject* root = Object("root", Vector3(0, 2, 0));
    root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<ContactLog>();
    GameObject* part = Object("part", Vector3(0, 1, 0));
    // Joining the parent keeps the world position, so the part hangs 1 below the root.
    part->transform().SetParent(&root->transform());
    part->AddComponent<BoxCollider>();
    auto* partLog = part->AddComponent<ContactLog>();
    Steps(60);
    // The part's box reaches 0.5 below its centre, and the part is 1 below the root, so the root
    // comes to rest at 1.5.
    EXPECT_NEAR(root->transform().position().y, 1.5f, 0.02f);
    ASSERT_FALSE(rootLog->events.empty());
    EXPECT_EQ(rootLog->events.front(), "CollisionEnter ground");
    // The child that owns the collider and the object that owns the body get the same callbacks in
    // the same order.
    EXPECT_EQ(partLog->events, rootLog->events);
    EXPECT_EQ(rootLog->collisions.front().collider, ground);
    // The root's log still names the child's collider as its own side of the contact, so a handler
    // on the body can tell which part was hit.
    EXPECT_EQ(rootLog->collisions.front().contacts.at(0).thisCollider, part->GetComponent<Collider>());
}

TEST_F(ContactsTest, LayerCollisionMatrixIgnoresPairs) {
    StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    Physics::IgnoreLayerCollision(Layers::Debris, Layers::Default);
    // The entry was written as Debris with Default and is read the other way round: the order of
    // the two layers does not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Default, Layers::Debris));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::Default, Layers::Player));

    Rigidbody* debris = Ball("debris", Vector3(0, 1, 0), 0.5f, true);
    debris->gameObject().SetLayer(Layers::Debris);
    auto* debrisLog = debris->gameObject().AddComponent<ContactLog>();
    // The unit is on a layer that still collides with the ground. It shows that debris falls
    // because of the matrix and not because the ground fails to hold things.
    Rigidbody* unit = Ball("unit", Vector3(5, 1, 0), 0.5f, true);
    unit->gameObject().SetLayer(Layers::Player);
    // The zone covers y from -2.5 to -0.5, so the debris falls right through it. Ignored layers
    // silence triggers as well as solid contacts.
    ContactLog* zone = TriggerZone("zone", Vector3(0, -1.5f, 0));
    zone->gameObject().SetLayer(Layers::Default);
    Steps(60);
    EXPECT_LT(debris->transform().position().y, -2.0f);  // fell through the ground and the zone
    EXPECT_THAT(debrisLog->events, IsEmpty());
    EXPECT_THAT(zone->events, IsEmpty());
    EXPECT_NEAR(unit->transform().position().y, 0.5f, 0.02f);

    // Moving the unit to the debris layer at run time lets it drop too.
    unit->gameObject().SetLayer(Layers::Debris);
    Steps(30);
    // At rest the centre is at 0.5, so a centre below 0 means the ground no longer holds the unit.
    // The layer change works on a contact that already exists.
    EXPECT_LT(unit->transform().position().y, 0.0f);

    // And clearing the entry makes debris land again.
    Physics::IgnoreLayerCollision(Layers::Debris, Layers::Default, false);
    // A new ball is used since the first two have fallen below the ground, and x = -5 keeps it
    // away from their path.
    Rigidbody* late = Ball("late", Vector3(-5, 1, 0), 0.5f, true);
    late->gameObject().SetLayer(Layers::Debris);
    Steps(60);
    EXPECT_NEAR(late->transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactsTest, CollidersAddedRemovedAndResizedAtRunTime) {
    Rigidbody* ball = Ball("ball", Vector3(0, 2, 0), 0.5f, true);
    // Lets the ball pick up speed first, so that the ground joins a world already in motion.
    Steps(5);
    // A ground added under the falling ball catches it.
    BoxCollider* ground = StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    Steps(80);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    // Growing the ground lifts the contact surface.
    ground->SetSize(Vector3(10, 2, 10));
    Steps(60);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
    // Removing it lets the ball fall.
    Object::Destroy(ground);
    Steps(30);
    EXPECT_LT(ball->transform().position().y, 0.0f);
}

TEST_F(ContactsTest, ResizingATriggerStartsAnOverlap) {
    ContactLog* zone = TriggerZone();
    auto* box = zone->gameObject().GetComponent<BoxCollider>();
    // The ball reaches down to x = 2.5, short of the zone's edge at 1.
    Mover("mover", Vector3(3, 0, 0));
    Steps(2);
    EXPECT_THAT(zone->Take(), IsEmpty());
    // A width of 6 moves the edge out to x = 3, past the ball's near side at 2.5. The ball itself
    // stays still.
    box->SetSize(Vector3(6, 2, 2));
    Steps(1);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter mover"));
    // The box now covers x from -8 to -2, so the overlap ends through the new centre alone.
    box->SetCenter(Vector3(-5, 0, 0));
    Steps(1);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerExit mover"));
}

TEST_F(ContactsTest, MovedKinematicBodyAndStaticColliderMoveTheirColliders) {
    Rigidbody* mover = Mover("mover", Vector3(10, 0, 0));
    BoxCollider* wall = StaticBox("wall", Vector3(-10, 0, 0), Vector3(1, 1, 1));
    ContactLog* zone = TriggerZone();
    Steps(1);
    mover->transform().SetPosition(Vector3(0, 0, 0));
    Steps(1);
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter mover"));
    RaycastHit hit;
    // Triggers are ignored because the zone's top at y = 1 would otherwise be met before the
    // ball's top at 0.5.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, hit, 10.0f, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, mover->gameObject().GetComponent<Collider>());

    wall->transform().SetPosition(Vector3(0, 0, 20));
    // No step runs between the move and the raycast, so the new transform must be passed to the
    // physics world by hand before the query can find the wall there.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 30), Vector3::back, hit, 100.0f, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);
    // The face towards the ray is at z = 20.5, and 30 - 20.5 = 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
}

TEST_F(ContactsTest, KinematicBodyPushesADynamicOne) {
    Rigidbody* pusher = Ball("pusher", Vector3(-2, 0, 0));
    pusher->SetIsKinematic(true);
    Rigidbody* ball = Ball("ball", Vector3(0, 0, 0));
    for (int i = 1; i <= 20; ++i) {
        // Small moves of 0.1 bring the pusher from -1.9 to 0. The balls touch when their centres
        // are 1 apart, at the tenth move, and the remaining ten push the other ball along.
        pusher->transform().SetPosition(Vector3(-2.0f + 0.1f * i, 0, 0));
        Steps(1);
    }
    EXPECT_GT(ball->transform().position().x, 0.5f);
    EXPECT_GT(ball->velocity().x, 0.0f);
}

TEST_F(ContactsTest, AHandlerThatDisablesTheOtherColliderGetsOnlyItsExit) {
    struct Disabler : Component {
        // Disabling a collider sends its exits straight away, here while the enter of the same
        // pair is still being handed out.
        void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
    };
    ContactLog* zone = TriggerZone();
    zone->gameObject().AddComponent<Disabler>();
    Rigidbody* a = Mover("a", Vector3(0, 0, 0));
    auto* aLog = a->gameObject().AddComponent<ContactLog>();
    Steps(1);
    // The zone hears of the contact first, and its handler ends it before the ball's object is
    // told. The ball therefore gets an exit with no enter before it, and handlers must cope with
    // that.
    EXPECT_THAT(zone->Take(), ElementsAre("TriggerEnter a", "TriggerExit a"));
    EXPECT_THAT(aLog->Take(), ElementsAre("TriggerExit zone"));
    Steps(1);
    EXPECT_THAT(zone->Take(), IsEmpty());
}

TEST_F(ContactsTest, TriggerOnABodyTravelsWithItAndReportsToTheBodyObject) {
    ContactLog* zone = TriggerZone("zone", Vector3(0, -3, 0));
    Rigidbody* body = Ball("body", Vector3(0, 0, 0));
    auto* bodyLog = body->gameObject().AddComponent<ContactLog>();
    GameObject* sensor = Object("sensor", Vector3(0, 0, 0));
    // The sensor has no body of its own; its collider attaches to the body found on its parent, as
    // checked below.
    sensor->transform().SetParent(&body->transform());
    auto* sphere = sensor->AddComponent<SphereCollider>(0.25f);
    sphere->SetIsTrigger(true);
    auto* sensorLog = sensor->AddComponent<ContactLog>();
    EXPECT_EQ(sphere->attachedRigidbody(), body);
    body->SetVelocity(Vector3(0, -10, 0));
    // Through the zone (y from -2 to -4 plus the sphere radii) and out again.
    Steps(60);
    EXPECT_LT(body->transform().position().y, -5.0f);
    std::vector<std::string> zoneSaw;
    // How many stays come depends on how far the body moves in a step, so they are left out and
    // only the order of enters and exits is compared.
    for (const std::string& e : zone->events)
        if (e != "TriggerStay body" && e != "TriggerStay sensor") zoneSaw.push_back(e);
    // The ball has radius 0.5 and the sensor 0.25 around the same centre. Falling, the ball
    // touches the zone at y = -1.5 and the sensor at -1.75; the sensor leaves at -4.25 and the
    // ball at -4.5. The smaller overlap is thus nested in the larger.
    EXPECT_THAT(zoneSaw,
                ElementsAre("TriggerEnter body", "TriggerEnter sensor", "TriggerExit sensor", "TriggerExit body"));
    EXPECT_EQ(sensorLog->events.front(), "TriggerEnter zone");
    // The body's object hears both its solid collider and its child sensor.
    EXPECT_EQ(std::count(bodyLog->events.begin(), bodyLog->events.end(), "TriggerEnter zone"), 2);
    EXPECT_EQ(std::count(bodyLog->events.begin(), bodyLog->events.end(), "TriggerExit zone"), 2);
}

TEST_F(ContactsTest, SwitchingIsTriggerRestartsTheContactsOfTheCollider) {
    BoxCollider* floor = StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    auto* floorLog = floor->gameObject().AddComponent<ContactLog>();
    // Starts at its resting height, with its lowest point on the floor's top at y = 0.
    Rigidbody* ball = Ball("ball", Vector3(0, 0.5f, 0), 0.5f, true);
    Steps(20);
    ASSERT_FALSE(floorLog->events.empty());
    EXPECT_EQ(floorLog->events.front(), "CollisionEnter ball");
    floorLog->Take();
    floor->SetIsTrigger(true);
    // The solid contact ends inside the call. The same overlap then begins anew as a trigger
    // contact on the next step.
    EXPECT_THAT(floorLog->Take(), ElementsAre("CollisionExit ball"));
    Steps(1);
    EXPECT_THAT(floorLog->Take(), ElementsAre("TriggerEnter ball"));
    Steps(30);
    EXPECT_LT(ball->transform().position().y, -1.0f);  // a trigger does not hold it
}

TEST_F(ContactsTest, AddingABodyToAStaticColliderSetsItMoving) {
    StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    BoxCollider* piece = StaticBox("piece", Vector3(0, 3, 0), Vector3(1, 1, 1));
    Steps(5);
    // Without a body the box hangs at y = 3, untouched by gravity, and its position stays exactly
    // equal.
    EXPECT_EQ(piece->transform().position(), Vector3(0, 3, 0));
    auto* rb = piece->gameObject().AddComponent<Rigidbody>();
    EXPECT_EQ(piece->attachedRigidbody(), rb);
    // The impulse acts on the top face, 0.5 above the centre, so it turns the box as well as
    // pushing it along z.
    rb->AddForceAtPosition(Vector3(0, 0, 2), Vector3(0, 3.5f, 0), ForceMode::Impulse);
    Steps(100);
    // Whatever it does on the way, a unit box lying flat on the ground has its centre at 0.5.
    EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f);
    EXPECT_GT(piece->transform().position().z, 0.1f);
}

TEST_F(ContactsTest, TriggerOverlapIsExactForEveryShapePair) {
    // A kinematic sensor of each kind beside a trigger box of size 2 at the origin (or a mesh
    // floor at y = -1), just inside or just outside.
    GameObject* floor = Object("floor", Vector3(0, -1, 20));
    floor->AddComponent<MeshCollider>()->SetMesh(
        {Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 5), Vector3(5, 0, -5)}, {0, 1, 2, 0, 2, 3});
    floor->GetComponent<MeshCollider>()->SetIsTrigger(true);
    TriggerZone();
    struct Case {
        const char* what;
        ShapeKind kind;
        Vector3 at;
        float turn;  // degrees about up
        bool inside;
    };
    // Half the diagonal of a unit square is sqrt(0.5), about 0.707, and the zone's face is at 1,
    // so the edge touches at about 1.707.
    const float d = 1.0f + std::sqrt(0.5f);  // centre of a unit box turned 45 degrees, edge on the face
    // Each pair lies 0.005 to either side of first touch, except the corner cases, which use 0.01.
    // A unit box or the capsule's side reaches 0.5, so it touches the zone at 1.5; the capsule's
    // cap reaches 1, so at 2. Against the mesh at y = -1 a box touches at -0.5 from above and at
    // -1.5 from below, so a trigger mesh counts from both sides.
    const Case cases[] = {
        {"box just in", ShapeKind::Box, Vector3(1.495f, 0, 0), 0, true},
        {"box just out", ShapeKind::Box, Vector3(1.505f, 0, 0), 0, false},
        {"turned box edge just in", ShapeKind::Box, Vector3(d - 0.005f, 0, 0), 45, true},
        {"turned box edge just out", ShapeKind::Box, Vector3(d + 0.005f, 0, 0), 45, false},
        {"box corner diagonal out", ShapeKind::Box, Vector3(1.51f, 1.51f, 1.51f), 0, false},
        {"box corner diagonal in", ShapeKind::Box, Vector3(1.49f, 1.49f, 1.49f), 0, true},
        {"capsule side just in", ShapeKind::Capsule, Vector3(1.495f, 0, 0), 0, true},
        {"capsule side just out", ShapeKind::Capsule, Vector3(1.505f, 0, 0), 0, false},
        {"capsule cap just in", ShapeKind::Capsule, Vector3(0, 1.995f, 0), 0, true},
        {"capsule cap just out", ShapeKind::Capsule, Vector3(0, 2.005f, 0), 0, false},
        {"box on the mesh just in", ShapeKind::Box, Vector3(0, -0.505f, 20), 0, true},
        {"box on the mesh just out", ShapeKind::Box, Vector3(0, -0.495f, 20), 0, false},
        {"box below the mesh just in", ShapeKind::Box, Vector3(0, -1.495f, 20), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = Object("sensor", c.at);
        go->transform().SetRotation(Quaternion::AngleAxis(c.turn, Vector3::up));
        if (c.kind == ShapeKind::Box)
            go->AddComponent<BoxCollider>(Vector3(1, 1, 1));
        else
            go->AddComponent<CapsuleCollider>(0.5f, 2.0f);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* log = go->AddComponent<ContactLog>();
        Steps(1);
        if (c.inside) {
            ASSERT_EQ(log->events.size(), 1u);
            // Tests only the start of the text, since the other object is the zone in some cases
            // and the floor in others.
            EXPECT_EQ(log->events[0].rfind("TriggerEnter ", 0), 0u);
        } else {
            EXPECT_THAT(log->events, IsEmpty());
        }
        // Removes the sensor before the next case, whose own sensor may stand in nearly the same
        // place.
        Object::Destroy(go);
    }
}
