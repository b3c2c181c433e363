/*
 * Checks projectiles from launch to end: the formulas for falloff and launch speed, straight and
 * ballistic flight, contact with units, bodies and walls, and direct and area damage. The flight
 * tests launch through one helper and advance the world with Step, so travel follows from the
 * frame time. The damage tests instead place the projectile by hand and call DoDamage, which takes
 * the flight out of the result. In both, a disabled projectile means that the shot has ended.
 * Tests that alter the shared bullet config do so before launching.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"

using namespace combattest;
using engine::Vector3;

namespace {

// False for NaN as well as for infinity, which a comparison with an expected position would not
// tell apart.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

class Projectiles : public CombatWorld {
protected:
    // A projectile of `config` launched from `from` toward `aim`.
    Projectile* Launch(const std::shared_ptr<ProjectileConfig>& config, const Vector3& from, const Vector3& aim,
                       float damage, UnitBase* owner, float maxDistance, bool fallOff = false) {
        // The template is picked by comparing config pointers: the content's own rocket config
        // gives a rocket, and whatever else is passed gives a bullet.
        const engine::Template& source = config == content.rocket ? content.rocketTemplate : content.bulletTemplate;
        engine::GameObject* made = engine::Instantiate(source, from, engine::Quaternion::identity);
        auto* p = made->GetComponent<Projectile>();
        p->Config = config;
        p->SetupProjectile(aim, damage, owner, maxDistance, false, fallOff);
        // Enabled after the config and the flight data are in place, since from here on the tests
        // read enabled() as "still flying".
        p->SetEnabled(true);
        return p;
    }

    // A dynamic ball without gravity.
    engine::Rigidbody* Ball(const Vector3& at, float mass = 1.0f) {
        engine::GameObject* ball = engine::GameObject::Create("Ball");
        ball->transform().SetPosition(at);
        ball->AddComponent<engine::SphereCollider>(0.3f);
        auto* rb = ball->AddComponent<engine::Rigidbody>();
        // Without gravity the ball rests until something pushes it, so a velocity read later comes
        // from the projectile.
        rb->SetUseGravity(false);
        rb->SetMass(mass);
        return rb;
    }
};

// The factor is 1 - distance / radius, held at 0 beyond the edge: 7 of 5 would give -0.4. The last
// case, 1 of 5/3, gives 0.4 and is the one the prop in the area damage test relies on.
TEST(ProjectileMath, AreaFalloffIsFullAtTheCentreAndNoneAtTheEdge) {
    struct Case {
        float distance, radius, factor;
    };
    const Case cases[] = {{0, 5, 1.0f}, {1, 5, 0.8f}, {2.5f, 5, 0.5f},       {4, 5, 0.2f},
                          {5, 5, 0.0f}, {7, 5, 0.0f}, {1, 5.0f / 3.0f, 0.4f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Projectile::AreaFalloff(c.distance, c.radius), c.factor, 1e-5f) << c.distance << " of " << c.radius;
}

// The arguments are distance, angle in degrees and gravity, and the speed is sqrt(distance *
// gravity / sin(2 * angle)). For 40 m at 45 degrees that is sqrt(40 * 10 / 1) = 20.
TEST(ProjectileMath, ParabolaLaunchSpeedAndUnreachableAngles) {
    EXPECT_NEAR(Projectile::ParabolaSpeed(10, 45, 10), 10.0f, 1e-4f);
    EXPECT_NEAR(Projectile::ParabolaSpeed(40, 45, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(Projectile::ParabolaSpeed(10, 30, 10), 10.7457f, 1e-3f);  // sqrt(10 * 10 / sin 60)
    // sin(2 * angle) vanishes at these angles, so the formula has no usable answer and 0 stands
    // for "cannot reach". The comparison is exact, although the sine of 180 degrees need not come
    // out as a clean zero in floating point.
    for (float angle : {0.0f, 90.0f, 180.0f}) EXPECT_EQ(Projectile::ParabolaSpeed(10, angle, 10), 0.0f) << angle;
    EXPECT_EQ(Projectile::ParabolaSpeed(10, 45, 0), 0.0f);
    EXPECT_EQ(Projectile::ParabolaSpeed(0, 45, 10), 0.0f);
}

// The configured speed is a rate per flight, not metres per second: the aim point is reached after
// 1 / speed seconds whatever its distance. Here 10 m in 0.5 s makes 0.4 m a step, and the flight
// goes on past the aim point until maxDistance.
TEST_F(Projectiles, LinearFlightTakesOneOverSpeedAndEndsPastItsRange) {
    Projectile* p = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 10, nullptr, 12);
    // Speed 2: the aim point 10 m away is reached after 0.5 s.
    Step(25);
    EXPECT_NEAR(p->transform().position().z, 10.0f, 1e-3f);
    EXPECT_TRUE(p->enabled());
    Step(4);  // 11.6 m flown
    EXPECT_TRUE(p->enabled());
    Step(2);  // past 12 m
    EXPECT_FALSE(p->enabled());
    // A spent projectile is switched off and moved down, not destroyed, which is why the tests may
    // still read its transform through the pointer.
    EXPECT_FALSE(p->Body()->activeSelf());
    EXPECT_NEAR(p->transform().position().y, 1.0f - 10.0f, 1e-3f) << "idle 10 m below its end";
}

// Three shots fly side by side in lanes 3 m apart, so that a unit, a loose body and a plain wall
// are tried in one run without touching each other's shot.
TEST_F(Projectiles, StraightShotHitsATargetByTriggerContactAndPushesABody) {
    TestUnit target = Enemy("Target", Vector3(0, 0, 5));
    engine::Rigidbody* ball = Ball(Vector3(3, 1, 5));
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->transform().SetPosition(Vector3(-3, 1, 4));
    wall->AddComponent<engine::BoxCollider>(Vector3(2, 2, 0.5f));
    Step();
    Projectile* atUnit = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 12, nullptr, 10);
    Projectile* atBall = Launch(content.bullet, Vector3(3, 1, 0), Vector3(3, 1, 10), 12, nullptr, 10);
    Projectile* atWall = Launch(content.bullet, Vector3(-3, 1, 0), Vector3(-3, 1, 10), 12, nullptr, 10);
    // 20 steps of 0.4 m make 8 m, short of the 10 m range. A projectile that is disabled by now
    // was therefore stopped by a hit, and the one in the wall's lane has passed z = 4.
    Step(20);
    EXPECT_FLOAT_EQ(target.health->CurrentHealth(), 88.0f);
    EXPECT_FALSE(atUnit->enabled());
    EXPECT_FALSE(atBall->enabled());
    EXPECT_GT(ball->velocity().z, 1.0f) << "pushed along the flight";
    EXPECT_TRUE(atWall->enabled()) << "a plain wall is flown through";
    EXPECT_GT(atWall->transform().position().z, 5.0f);
}

TEST_F(Projectiles, OwnBodyIsFlownThroughAndAUnitWithoutHealthStopsTheShot) {
    TestUnit shooter = Enemy("Shooter", Vector3(0, 0, 0));
    engine::GameObject* dummyRoot = engine::BuildObject("DummyRoot", [](engine::GameObject& root) {
        engine::GameObject* body = engine::GameObject::Create("Dummy");
        body->transform().SetParent(&root.transform(), false);
        body->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, Vector3(0, 0.9f, 0));
        // The object has a collider and a unit but no health component, so the shot has to stop
        // without anything to damage.
        body->AddComponent<CharacterUnit>()->PlayerName = "Dummy";
    });
    dummyRoot->transform().SetPosition(Vector3(0, 0, 6));
    Step();
    Projectile* p = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 12, shooter.unit, 10);
    Step(3);
    EXPECT_TRUE(p->enabled()) << "the shooter's own collider does not stop it";
    // 23 steps in total would carry a free bullet to 9.2 m, still within its range, so a position
    // below 8 m proves that the dummy ended the flight.
    Step(20);
    EXPECT_FALSE(p->enabled());
    EXPECT_LT(p->transform().position().z, 8.0f) << "stopped at the dummy, not at the end of its flight";
    EXPECT_FLOAT_EQ(shooter.health->CurrentHealth(), 100.0f);
}

// Full damage at the muzzle falls in a straight line to half at the maximum range and stays there.
// At 6 m of 10 the factor is 1 - 0.5 * 0.6 = 0.7, so 20 damage leaves 86 health; with the switch
// off, distance changes nothing.
TEST_F(Projectiles, DirectDamageFallsToHalfOverTheFlight) {
    struct Case {
        float flown;
        bool fallOff;
        float factor;
    };
    const Case cases[] = {{0, true, 1.0f}, {6, true, 0.7f}, {10, true, 0.5f}, {12, true, 0.5f}, {6, false, 1.0f}};
    // The target stands well off the line of flight, so the explicit DoDamage call is the one way
    // it can be hurt.
    TestUnit target = Enemy("Target", Vector3(40, 0, 40));
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flown);
        target.health->SetCurrentHealth(100);
        Projectile* p = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 20, nullptr, 10, c.fallOff);
        // Moving the projectile by hand stands in for the flight: the distance is measured from
        // the launch point.
        p->transform().SetPosition(Vector3(0, 1, c.flown));
        p->DoDamage(&target.unit->gameObject());
        EXPECT_NEAR(target.health->CurrentHealth(), 100.0f - 20.0f * c.factor, 1e-4f);
        EXPECT_FALSE(p->enabled());
    }
}

TEST_F(Projectiles, BallisticArcLandsOnTheTargetAndPushesABody) {
    content.bullet->MovingType = MoveType::Parabola;
    TestUnit target = Enemy("Target", Vector3(0, 0, 10));
    engine::Rigidbody* ball = Ball(Vector3(4, 1, 10));
    Step();
    Projectile* p = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 25, nullptr, 10);
    Projectile* atBall = Launch(content.bullet, Vector3(4, 1, 0), Vector3(4, 1, 10), 25, nullptr, 10);
    // 45 degrees with gravity 10 to a point 10 m away: 10 m/s, peak 2.5 m up.
    float peak = 0.0f;
    // The horizontal part of 10 m/s at 45 degrees is about 7.07 m/s, so 10 m take some 1.4 s or 71
    // steps. The limit of 100 leaves room and ends the loop if a shot gets stuck.
    for (int i = 0; i < 100 && (p->enabled() || atBall->enabled()); ++i) {
        Step();
        if (p->enabled()) peak = std::max(peak, p->transform().position().y);
    }
    EXPECT_FALSE(p->enabled());
    // Launch height 1 plus a rise of 2.5. The tolerance is needed because the height is sampled
    // once a step and may miss the very top.
    EXPECT_NEAR(peak, 3.5f, 0.15f);
    EXPECT_FLOAT_EQ(target.health->CurrentHealth(), 75.0f);
    EXPECT_FALSE(atBall->enabled());
    Step();
    EXPECT_GT(ball->velocity().z, 1.0f);
}

// At 0 and 90 degrees the launch speed is 0, and a flight time divided by it would put NaN into
// the position. The shot must end within two steps at a finite place instead.
TEST_F(Projectiles, AnArcThatCannotReachEndsAtOnceWithoutNaN) {
    content.bullet->MovingType = MoveType::Parabola;
    for (float angle : {0.0f, 90.0f}) {
        content.bullet->FiringAngle = angle;
        Projectile* p = Launch(content.bullet, Vector3(0, 1, 0), Vector3(0, 1, 10), 25, nullptr, 10);
        Step(2);
        EXPECT_FALSE(p->enabled()) << angle;
        EXPECT_TRUE(Finite(p->transform().position())) << angle;
    }
}

TEST_F(Projectiles, AreaDamageIsFullAtTheCentreAndReachesEveryUnitInRange) {
    TestUnit shooter = Enemy("Shooter", Vector3(-1, 0, 0));
    // Units stand on the x axis, with the blast at the origin, so x is also the distance. The
    // health shows that it counts to the unit's position and not to its collider: 2.5 m costs
    // exactly half of 80.
    struct Placed {
        const char* name;
        float x;
        float healthAfter;
    };
    // Damage 80, range 5: 80 * (1 - d / 5).
    const Placed placed[] = {{"Centre", 0.0f, 20.0f},
                             {"Mid", 2.5f, 60.0f},
                             {"Edge", 4.5f, 92.0f},
                             {"Outside", 5.5f, 100.0f},
                             {"Far", 30.0f, 100.0f}};
    std::vector<TestUnit> units;
    for (const Placed& u : placed) units.push_back(content.MakeUnit(u.name, Vector3(u.x, 0, 0), UnitOwner::Bot));
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    // Props are reached within 5 / 3 = 1.67 m. This crate at 1 m gets 80 * (1 - 1 / 1.67) = 32,
    // while the one at 2.5 m gets nothing although a unit there would be hurt.
    crate->transform().SetPosition(Vector3(0, 0, 1));
    crate->AddComponent<engine::BoxCollider>(Vector3(0.4f, 0.4f, 0.4f))->SetIsTrigger(true);
    auto* nearProp = crate->AddComponent<PropProbe>();
    engine::GameObject* farCrate = engine::GameObject::Create("FarCrate");
    farCrate->transform().SetPosition(Vector3(0, 0, 2.5f));
    farCrate->AddComponent<engine::BoxCollider>(Vector3(0.4f, 0.4f, 0.4f))->SetIsTrigger(true);
    auto* farProp = farCrate->AddComponent<PropProbe>();
    engine::Rigidbody* ball = Ball(Vector3(0, 0, -1), 2.0f);
    Step();

    Projectile* rocket = Launch(content.rocket, Vector3(0, 0, -10), Vector3(0, 0, 0), 80, shooter.unit, 8);
    // Placed at the origin and set off with no direct target, before any step has moved it, so the
    // centre of the blast is exact.
    rocket->transform().SetPosition(Vector3::zero);
    rocket->DoDamage(nullptr);

    for (std::size_t i = 0; i < units.size(); ++i)
        EXPECT_NEAR(units[i].health->CurrentHealth(), placed[i].healthAfter, 1e-3f) << placed[i].name;
    EXPECT_FLOAT_EQ(shooter.health->CurrentHealth(), 100.0f) << "the shooter is spared";
    ASSERT_EQ(nearProp->fromProjectiles.size(), 1u);
    EXPECT_NEAR(nearProp->fromProjectiles[0], 32.0f, 1e-3f) << "props within a third of the range: 80 * 0.4";
    EXPECT_TRUE(farProp->fromProjectiles.empty());
    EXPECT_FALSE(rocket->enabled());
    // The push is read after a step of the world. The ball lies on the negative z side, so away
    // from the centre means a negative z velocity and none along x.
    Step();
    EXPECT_LT(ball->velocity().z, -0.1f) << "bodies are pushed away from the centre";
    EXPECT_NEAR(ball->velocity().x, 0.0f, 1e-4f);
}
