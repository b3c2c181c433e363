// The bot spawner: when and where the bots come (offline and on the match owner only), what
// happens when the points run out, and the name table the bots draw their names from.
#include <algorithm>
#include <map>
#include <set>

#include "bots/BotPlayer.h"
#include "engine/core/Time.h"
#include "match/GameSessionManager.h"
#include "tests/match/spawning/SpawnScene.h"
#include "tests/units/replication/ReplicationScene.h"

namespace spawntest {
namespace {

using engine::Vector3;

// Spawn points on a 5 m grid around the origin.
std::vector<engine::Ref<engine::GameObject>> MakePoints(int count) {
    std::vector<engine::Ref<engine::GameObject>> points;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* p = engine::GameObject::Create("SpawnPoint");
        // Thirteen columns run from x = -30 to 30 and each further row lies 5 m on in z, so every
        // index has a place of its own: index 14 is column 1, row 1, at (-25, 0, -15). The tests
        // tell points apart by x and z alone, which relies on this.
        p->transform().SetPosition(
            Vector3(-30.0f + 5.0f * static_cast<float>(i % 13), 0.0f, -20.0f + 5.0f * static_cast<float>(i / 13)));
        points.emplace_back(p);
    }
    return points;
}

// An offline scene with one spawner that is turned on and a session that never starts by itself. A
// test fills the registry's spawn points first and then sets GameStarted, which begins the wait
// for the first bot.
class BotSpawner : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        RegisterUnitTemplates(false);
        session = engine::GameObject::Create("GameSessionManager")->AddComponent<GameSessionManager>();
        session->SetEnabled(false);  // the flags are set by the test
        hub->GameSessionManager = session;
        bots = engine::GameObject::Create("BotPlayer")->AddComponent<BotPlayer>();
        // Turned on before the first frame, yet nothing comes until a test sets GameStarted.
        bots->TurnOn = true;
        Step();
    }

    // Steps frame by frame for `seconds`, noting the time after the start at which each bot came.
    // 40 frames a second: 0.1 s is a whole number of frames.
    static constexpr float kFrame = 0.025f;
    // Bots already in the registry at the call are not reported. Two that arrived in one frame
    // would get the same time, so the result has one entry for each new bot.
    std::vector<float> Run(float seconds, float startedAt) {
        std::vector<float> times;
        std::size_t seen = registry->BotUnits.size();
        // Adding 0.5 before the cast rounds to the nearest frame count: 4 s at 0.025 s is 160
        // frames, and a quotient a hair under 160 does not lose one.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            Step(1, kFrame);
            while (seen < registry->BotUnits.size()) {
                times.push_back(engine::Time::time() - startedAt);
                ++seen;
            }
        }
        return times;
    }

    GameSessionManager* session = nullptr;
    BotPlayer* bots = nullptr;
};

TEST_F(BotSpawner, OfflineTwentyBotsComeOneSecondAfterTheStartAtDistinctPoints) {
    registry->SpawnPlayerPoints = MakePoints(25);
    // Noted before the start, because the spawner takes each point it uses out of the registry's
    // list.
    std::set<std::pair<float, float>> free;
    for (const auto& p : registry->SpawnPlayerPoints)
        free.insert({p->transform().position().x, p->transform().position().z});
    Step(20);
    EXPECT_TRUE(registry->BotUnits.empty());  // not before the start

    session->GameStarted = true;
    // Read before the first frame of Run, so that frame counts toward the delay.
    const float started = engine::Time::time();
    // The twentieth bot is due at 1.0 + 19 * 0.1 = 2.9 s, so 4 s also leaves time for a surplus
    // bot to show up.
    const std::vector<float> times = Run(4.0f, started);
    ASSERT_EQ(times.size(), 20u);
    // The first 1 s after the start, then one every 0.1 s, each to within the frame it falls in.
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], 1.0f + 0.1f * static_cast<float>(i), kFrame + 1e-3f) << i;
    EXPECT_TRUE(bots->AllSpawned());
    EXPECT_EQ(registry->SpawnPlayerPoints.size(), 5u);
    EXPECT_EQ(registry->EnemyUnits.size(), 20u);

    std::set<std::pair<float, float>> used;
    for (const auto& unit : registry->BotUnits) {
        // The place is read from the unit's parent, and the lookup compares floats exactly: the
        // parent must have precisely the x and z of a point.
        const Vector3 at = unit->gameObject().transform().parent()->position();
        EXPECT_TRUE(free.count({at.x, at.z})) << at.x << "," << at.z;
        used.insert({at.x, at.z});
    }
    // The set merges equal places, so 20 entries mean that no two bots shared a point.
    EXPECT_EQ(used.size(), 20u);
    for (const auto& p : registry->SpawnPlayerPoints)
        EXPECT_FALSE(used.count({p->transform().position().x, p->transform().position().z}));

    // Their labels took names out of the table.
    const auto& table = BotPlayer::NameTable();
    for (const auto& unit : registry->BotUnits)
        EXPECT_NE(std::find(table.begin(), table.end(), unit->PlayerName), table.end()) << unit->PlayerName;
    // Each label removes one entry from the spawner's own list, 82 - 20 = 62, while the static
    // table keeps its full size.
    EXPECT_EQ(bots->BotNames().size(), table.size() - 20);
}

TEST_F(BotSpawner, AllSpawnedIsSetOnlyAfterTheLastBot) {
    registry->SpawnPlayerPoints = MakePoints(20);
    session->GameStarted = true;
    bool sawLastBotBeforeFlag = false;
    // Stepped frame by frame, since the gap between the last bot and the flag is short and a
    // longer step would jump over it.
    for (int i = 0; i < static_cast<int>(4.0f / kDt); ++i) {
        Step();
        if (registry->BotUnits.size() < 20u) {
            EXPECT_FALSE(bots->AllSpawned());
        }
        if (registry->BotUnits.size() == 20u && !bots->AllSpawned()) sawLastBotBeforeFlag = true;
    }
    EXPECT_TRUE(bots->AllSpawned());
    EXPECT_TRUE(sawLastBotBeforeFlag);  // the last wait runs before the flag is set
}

// Each case breaks one condition: the switch is off, the match has not started, or it has already
// ended.
TEST_F(BotSpawner, NothingIsSpawnedUnlessTurnedOnAndTheMatchRuns) {
    struct Case {
        bool turnOn, started, ended;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.turnOn << c.started << c.ended);
        // Every case gets a fresh spawner, so no progress carries over from the case before. The
        // fixture's own one is turned off, or it could spawn in its place.
        auto* other = engine::GameObject::Create("BotPlayer")->AddComponent<BotPlayer>();
        other->TurnOn = c.turnOn;
        bots->TurnOn = false;
        registry->SpawnPlayerPoints = MakePoints(20);
        session->GameStarted = c.started;
        session->GameEnded = c.ended;
        // Longer than the 2.9 s a full run takes, so an empty list is not merely an early look.
        StepSeconds(4.0f);
        EXPECT_TRUE(registry->BotUnits.empty());
        EXPECT_FALSE(other->AllSpawned());
        // The frame after Destroy lets the removal take effect before the next case sets its
        // flags.
        engine::Object::Destroy(&other->gameObject());
        Step();
    }
}

// Running out of points still counts as finished: AllSpawned becomes true with 3 bots. The
// shortage is logged once, not once for each of the 17 bots left out.
TEST_F(BotSpawner, FewerPointsThanBotsStopsAtThePointsWithOneLogLine) {
    registry->SpawnPlayerPoints = MakePoints(3);
    session->GameStarted = true;
    StepSeconds(4.0f);
    EXPECT_EQ(registry->BotUnits.size(), 3u);
    EXPECT_TRUE(registry->SpawnPlayerPoints.empty());
    EXPECT_TRUE(bots->AllSpawned());
    EXPECT_EQ(CountContaining(problems, "BotPlayer: out of spawn points after 3 of 20 bots"), 1u);
}

TEST_F(BotSpawner, SpawningStartsOnceEvenWhenTheFlagsStaySet) {
    // Twice the points needed, and over twice the time of one run: a second run would have both
    // room and time to bring 20 more bots, and would show in both counts.
    registry->SpawnPlayerPoints = MakePoints(40);
    session->GameStarted = true;
    StepSeconds(8.0f);
    EXPECT_EQ(registry->BotUnits.size(), 20u);
    EXPECT_EQ(registry->SpawnPlayerPoints.size(), 20u);
}

TEST_F(BotSpawner, TheNameTableHoldsEightyTwoEntriesWithSnipervTwice) {
    const auto& table = BotPlayer::NameTable();
    ASSERT_EQ(table.size(), 82u);
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), 81u);
    EXPECT_EQ(table[13], "Sniperv");
    EXPECT_EQ(table[14], "Sniperv");
    // clang-format off
    const std::vector<std::string> fixed = {
        "Rabbyte", "Octopuds", "Parrotting", "Consoul", "FrightenedMonk", "SmugSoul", "FurBoulder", "CheapGnu",
        "Koalava", "GoldenCruncher", "CriminalWizard", "TrustyZombie", "Mobsteroid", "Sniperv", "DollyLight",
        "vMuz1c", "ultraColours", "Tsunami_X", "NightmareZ_", "SnipeR_73", "Knife MASTER", "ScreaMY", "RoadKill",
        "X-Ray", "DarkMatter", "Bulletz4Breakfast", "KillSwitch", "ShittinBullets89", "YOURnameHERE",
        "SniperPrincess", "CutiePatootie22", "ShotHottie33", "PuSHeR", "TheManHimself", "TEAMD3STROYER",
        "Rhinokiller899", "Royal", "Hunter", "unkown", "XskullscreapeR", "Hmmmm...", "MoRbidGoat764",
        "Loading.. Sorry", "lolol", "N!CE!!", "(　-_･) ︻デ═一 ▸ (/❛o❛)/", "TheALLSTARSS", "$0U11€$$1R0Nß0X",
        "Zeron87", "Bomberguy157", "Sniperlife73", "Mi.j", "PrOpHeT", "GodKing", "HUNTING4KILLS", "Naaaaattttt",
        "InSaNiTy", "Piggy", "LookWhatICanDo", "empire"};
    // clang-format on
    // In table order, first appearances only.
    std::vector<std::string> order;
    // Table names that `fixed` does not list are passed over, so this pins the presence and
    // relative order of the listed names only. The second Sniperv is skipped because `order`
    // already holds it.
    for (const auto& name : table)
        if (std::find(fixed.begin(), fixed.end(), name) != fixed.end() &&
            std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    EXPECT_EQ(order, fixed);
    EXPECT_EQ(bots->BotNames(), table);  // the spawner starts with the whole table
}

TEST_F(BotSpawner, NamesAreDrawnWithoutRepeatsThenRepeatWithANumber) {
    std::map<std::string, int> drawn;
    // One draw for each of the 82 entries. With 81 different names and Sniperv drawn twice, every
    // other name must have come exactly once.
    for (std::size_t i = 0; i < BotPlayer::NameTable().size(); ++i) ++drawn[bots->TakeBotName()];
    EXPECT_EQ(drawn.size(), 81u);
    EXPECT_EQ(drawn["Sniperv"], 2);
    EXPECT_TRUE(bots->BotNames().empty());

    // A used-up table: every name again, with the round's number.
    std::set<std::string> again;
    // The second round is as long as the first, and its doubled Sniperv again leaves 81 different
    // names.
    for (std::size_t i = 0; i < BotPlayer::NameTable().size(); ++i) again.insert(bots->TakeBotName());
    EXPECT_EQ(again.size(), 81u);
    EXPECT_TRUE(again.count("Rabbyte2"));
    EXPECT_TRUE(again.count("$0U11€$$1R0Nß0X2"));
    // Draw 82 + 82 + 1 = 165 is the first of the third round.
    EXPECT_EQ(bots->TakeBotName().back(), '3');
}

TEST_F(BotSpawner, UnitLabelsReachTheTableThroughTheSeamWhileTheSpawnerLives) {
    // Held by reference, so the check after the spawner's destruction sees the hook's current
    // state.
    UnitHooks& hooks = UnitHooks::Current();
    ASSERT_TRUE(hooks.TakeBotName);
    const std::optional<std::string> name = hooks.TakeBotName();
    ASSERT_TRUE(name);
    EXPECT_EQ(bots->BotNames().size(), 81u);
    engine::Object::Destroy(&bots->gameObject());
    Step();
    // Either an unset hook or one that returns no name will do. The hook is tested first because
    // calling an empty one would throw.
    EXPECT_FALSE(hooks.TakeBotName && hooks.TakeBotName());
}

// ---------------------------------------------------------------- online

class OnlineBotSpawner : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUnitTemplates(false);
        ASSERT_TRUE(match.ok);
        for (int i = 0; i < match.size(); ++i) {
            unitrep::Client& c = match[i];
            // Each client has its own hub, registry, session and spawner, so the setup is repeated
            // inside each one. The pointers are pushed in client order, which lets bots[i] be read
            // together with match[i].
            c.In([&] {
                auto* spawner = engine::GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
                c.hub->SpawnManager = spawner;
                auto* session = engine::GameObject::Create("GameSessionManager")->AddComponent<GameSessionManager>();
                session->SetEnabled(false);
                c.hub->GameSessionManager = session;
                sessions.push_back(session);
                auto* b = engine::GameObject::Create("BotPlayer")->AddComponent<BotPlayer>();
                b->TurnOn = true;
                bots.push_back(b);
                c.registry->SpawnPlayerPoints = MakePoints(25);
                return 0;
            });
        }
    }

    unitrep::Match match{3};
    std::vector<GameSessionManager*> sessions;
    std::vector<BotPlayer*> bots;
};

TEST_F(OnlineBotSpawner, OnlyTheMatchOwnerSpawnsTheBotsTheOthersFileThem) {
    ASSERT_TRUE(match[0].manager->IsMatchOwner());
    // Started on every client, so that ownership is the only thing that keeps the other two
    // spawners idle.
    for (GameSessionManager* s : sessions) s->GameStarted = true;
    match.StepSeconds(4.0f);

    // 20 participants, 3 of them real players.
    EXPECT_EQ(match[0].registry->BotUnits.size(), 17u);
    EXPECT_TRUE(bots[0]->AllSpawned());
    // Real players reduce the bots, not the points: 25 - 17 = 8 are left.
    EXPECT_EQ(match[0].registry->SpawnPlayerPoints.size(), 8u);
    for (int i = 1; i < 3; ++i) {
        // The flag tells of a client's own spawning, so it stays false here although all 17 bots
        // are present.
        EXPECT_FALSE(bots[i]->AllSpawned()) << i;
        EXPECT_EQ(match[i].registry->SpawnPlayerPoints.size(), 25u) << i;  // none used here
        ASSERT_EQ(match[i].registry->BotUnits.size(), 17u) << i;
        EXPECT_EQ(match[i].registry->EnemyUnits.size(), 17u) << i;
        // Names come from the owner's table, the same on every client.
        std::multiset<std::string> owners, here;
        // Multisets ignore the order of arrival but keep count of a name that occurs twice, as
        // Sniperv can.
        for (const auto& u : match[0].registry->BotUnits) owners.insert(u->PlayerName);
        for (const auto& u : match[i].registry->BotUnits) here.insert(u->PlayerName);
        EXPECT_EQ(here, owners) << i;
        // Still the full 82: labelling the owner's bots draws nothing from this client's list.
        EXPECT_EQ(bots[i]->BotNames().size(), BotPlayer::NameTable().size()) << i;
    }
}

}  // namespace
}  // namespace spawntest
