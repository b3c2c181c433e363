#pragma once
// An offline match on the content's island as the game's headless run plays it (seeded, the
// player idle after its landing), with 19 bots, played until one participant stands or for the
// zone's schedule and a margin. Beside the result it records the weapon hits (damage taken
// inside the red circle, where no zone tick falls) on the player and on the bots, and which bots
// chose a target.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bots/AIBrain.h"
#include "bots/BotPlayer.h"
#include "content/MatchContent.h"
#include "content/OfflineMatch.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "foundation/GameControllers.h"
#include "tests/content/MatchRun.h"
#include "units/combat/HealthUnitController.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace bots_island {

struct IslandResult {
    content::OfflineMatchResult match;
    int hitsOnPlayer = 0;
    int hitsOnBots = 0;
    int botsHit = 0;
    int botsThatTargeted = 0;

    std::string Summary() const {
        return "after " + std::to_string(match.Duration) + " s: winner \"" + match.Winner + "\", player's place " +
               std::to_string(match.Place) + ", " + std::to_string(hitsOnPlayer) + " hits on the player, " +
               std::to_string(hitsOnBots) + " on " + std::to_string(botsHit) + " bots, " +
               std::to_string(botsThatTargeted) + " bots chose a target";
    }
};

class IslandMatch : public ::testing::Test {
protected:
    static constexpr int kBots = 19;
    // After the player's death the match can end in a stand-off: offline the distant-bot switch
    // rests without the player's body, and a full bot and a simplified bot cannot reach each
    // other; only the zone parts them.
    static constexpr float kMarginSeconds = 30.0f;

    void TearDown() override { content::ResetTuning(); }

    const IslandResult& Play(std::uint32_t seed) {
        content::OfflineMatchOptions options;
        options.Seed = seed;
        options.MaxGameSeconds = content::ZoneSeconds(content::CurrentTuning().Island) + kMarginSeconds;
        options.AfterFrame = [this](engine::Engine&) {
            if (BotPlayer* spawner = BotPlayer::Instance(); spawner && !spawner->AllSpawned())
                spawner->MaxCountOfUnits = kBots;
            GameControllers* hub = GameControllers::Instance();
            UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
            if (!registry) return;
            for (const UnitsController::UnitList* list : {&registry->PlayerUnits, &registry->BotUnits})
                for (const auto& unit : *list)
                    if (unit) Follow(*unit);
        };
        result.match = contenttest::Play(options);
        return result;
    }

    // Ended with the player's death or the last one standing, the bots having shot the player
    // and each other, nothing logged as an error.
    void ExpectFoughtToTheEnd(const IslandResult& r) const {
        EXPECT_EQ(r.match.Participants, kBots + 1) << r.Summary();
        EXPECT_TRUE(r.match.Place > 1 || r.match.Ended) << r.Summary();
        EXPECT_GT(r.hitsOnPlayer, 0) << r.Summary();
        EXPECT_GT(r.botsHit, kBots / 2) << r.Summary();
        EXPECT_GT(r.botsThatTargeted, kBots / 2) << r.Summary();
        for (const std::string& error : r.match.Errors) ADD_FAILURE() << "logged: " << error;
    }

    IslandResult result;

private:
    // What is known of one unit, on the unit itself.
    struct Followed : engine::Component {
        bool hit = false;
        bool targeted = false;
    };

    void Follow(UnitBase& unit) {
        const bool bot = unit.IsPlayer() == UnitOwner::Bot;
        Followed* followed = unit.gameObject().GetComponent<Followed>();
        if (!followed) {
            followed = unit.gameObject().AddComponent<Followed>();
            if (auto* health = dynamic_cast<HealthUnitController*>(unit.Health())) {
                auto onHit = [this, bot, f = engine::Ref<Followed>(followed)](const engine::Vector3&) {
                    if (!f) return;
                    // Damage inside the red circle is a weapon's: the zone ticks only outside it.
                    const std::optional<RedZoneState> zone = CombatHooks::Current().CurrentRedZone();
                    const engine::Vector3 at = f->transform().position();
                    if (zone && engine::Vector3::Distance(at, zone->Center) > zone->Radius) return;
                    ++(bot ? result.hitsOnBots : result.hitsOnPlayer);
                    if (bot && !f->hit) ++result.botsHit;
                    f->hit = true;
                };
                health->OnHealthDamage.Subscribe(*health, onHit);
                health->OnArmorDamage.Subscribe(*health, onHit);
            }
        }
        const AIBrain* brain = unit.gameObject().GetComponent<AIBrain>();
        if (bot && brain && brain->CurrentTarget() && !followed->targeted) {
            followed->targeted = true;
            ++result.botsThatTargeted;
        }
    }
};

}  // namespace bots_island
