#pragma once
// An offline match on the content's island: the spawner brings 19 bots from the content's bot
// template, an idle player stands near the centre, and the match runs on its own, seeded,
// until it ends for the player or a bound of game time passes. It records the weapon hits
// (damage taken inside the red circle, where no zone tick falls) on the player and on bots,
// and the kill feed.
#include <set>
#include <string>
#include <vector>

#include "bots/AIBrain.h"
#include "bots/BotPlayer.h"
#include "engine/math/Random.h"
#include "match/MovingBattleArea.h"
#include "tests/match/ArenaFixture.h"
#include "tests/match/flow/MatchFixture.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/CombatHooks.h"

namespace matchtest {

struct IslandResult {
    bool ended = false;
    float seconds = 0.0f;
    bool playerDead = false;
    int botsLeft = 0;
    int hitsOnPlayer = 0;
    int hitsOnBots = 0;
    // Bots that took a weapon hit, and bots whose brain chose a target.
    int botsHit = 0;
    int botsThatTargeted = 0;
    std::vector<std::string> killers;  // kill feed, in order

    std::string Summary() const {
        return "after " + std::to_string(seconds) + " s: player " + (playerDead ? "dead" : "alive") + ", " +
               std::to_string(botsLeft) + " bots left, " + std::to_string(hitsOnPlayer) + " hits on the player, " +
               std::to_string(hitsOnBots) + " on " + std::to_string(botsHit) + " bots, " +
               std::to_string(botsThatTargeted) + " bots chose a target, " + std::to_string(killers.size()) + " kills";
    }
};

class IslandMatch : public OfflineMatch {
protected:
    static constexpr int kBots = 19;
    // Off the world origin: an aim point there reads as no aim.
    static inline const engine::Vector3 kPlayerAt{4.0f, 0.0f, -3.0f};

    const IslandResult& Play(uint32_t seed, float maxSeconds) {
        engine::Random::InitState(seed);
        content::CurrentTuning().BotsTurnOn = true;
        // The island's own loot and zone, which the other match tests leave out.
        content::CurrentTuning().Island.LootRings = content::IslandTuning{}.LootRings;
        content::CurrentTuning().Island.Zone = true;
        LoadMatch();
        IslandResult& r = result;
        BotPlayer* spawner = BotPlayer::Instance();
        if (!spawner || !scene.registry) return r;
        spawner->MaxCountOfUnits = kBots;
        // What the island does not carry yet the fixture brings: a safe zone over the island
        // and, without pickups to find, a rifle for each bot as it arrives.
        if (!MovingBattleArea::Instance()) arenatest::MakeZone(engine::Vector3::zero);
        const bool armBots = !LootManager::Instance();
        CombatHooks::Current().AddKillstreak = [&r](const std::string& killer, const std::string&, KillstreakType) {
            r.killers.push_back(killer);
        };

        Unit player = scene.Spawn(content::CharacterPlayerUnitPath, kPlayerAt, UnitOwner::Player);
        const engine::Ref<UnitBase> playerUnit(player.unit);
        Watch(*player.health, r.hitsOnPlayer, nullptr);

        std::set<const UnitBase*> seen;
        std::set<const UnitBase*> hit;
        std::set<const UnitBase*> targeted;
        const int frames = static_cast<int>(maxSeconds / kDt);
        for (int i = 0; i < frames && !(scene.end && scene.end->IsFinish); ++i) {
            Step();
            for (const auto& bot : scene.registry->BotUnits) {
                if (!bot) continue;
                if (seen.insert(bot.Get()).second) {
                    if (auto* health = dynamic_cast<HealthUnitController*>(bot->Health()))
                        Watch(*health, r.hitsOnBots, &hit);
                    if (armBots)
                        if (auto* slot =
                                dynamic_cast<Modules::Core::ModuleController*>(bot->ModuleController.component()))
                            slot->SpawnModule(ObjectType::Rifle);
                }
                if (auto* brain = bot->gameObject().GetComponent<AIBrain>(); brain && brain->CurrentTarget())
                    targeted.insert(bot.Get());
            }
        }
        r.ended = scene.end && scene.end->IsFinish;
        r.seconds = engine::Time::time();
        r.playerDead = !playerUnit;
        for (const auto& bot : scene.registry->BotUnits) r.botsLeft += bot ? 1 : 0;
        r.botsHit = static_cast<int>(hit.size());
        r.botsThatTargeted = static_cast<int>(targeted.size());
        return r;
    }

    // Ended for the player, who was shot, with the bots shooting each other on the way.
    static void ExpectFoughtToTheEnd(const IslandResult& r) {
        EXPECT_TRUE(r.ended) << r.Summary();
        EXPECT_TRUE(r.playerDead || r.botsLeft == 0) << r.Summary();
        EXPECT_GT(r.hitsOnPlayer, 0) << r.Summary();
        EXPECT_GT(r.botsHit, 1) << r.Summary();
        EXPECT_GT(r.botsThatTargeted, 1) << r.Summary();
    }

    IslandResult result;

private:
    // Damage inside the red circle is a weapon's: the zone ticks only outside it.
    static void Watch(HealthUnitController& health, int& count, std::set<const UnitBase*>* units) {
        auto onHit = [&count, units, h = engine::Ref<HealthUnitController>(&health)](const engine::Vector3&) {
            const std::optional<RedZoneState> zone = CombatHooks::Current().CurrentRedZone();
            UnitBase* unit = h ? h->Unit() : nullptr;
            if (!unit) return;
            if (zone && engine::Vector3::Distance(unit->transform().position(), zone->Center) > zone->Radius) return;
            ++count;
            if (units) units->insert(unit);
        };
        health.OnHealthDamage.Subscribe(health, onHit);
        health.OnArmorDamage.Subscribe(health, onHit);
    }
};

}  // namespace matchtest
