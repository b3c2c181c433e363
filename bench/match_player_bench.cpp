// What a new player meets in an offline match: over a run of seeds, the reasonable player of
// bench/player (walks to visible loot, takes a weapon, keeps in the safe circle, fights the nearest
// visible bot) and the idle player each play "MainLevelMap" headless, and the bench prints, from
// the landing on: the time to the first damage, to the first weapon held and to the death, the
// place, the kills and whether the player lived through its first fight.
// usage: bench_match_player_bench [--seeds N] [--first S] [--idle-only | --player-only] [--whole] [--verbose]
// (--whole plays each match on after the player's death, to its end; --verbose tells how each ended)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/player/ReasonablePlayer.h"
#include "content/MatchContent.h"
#include "content/MatchWatch.h"
#include "content/OfflineMatch.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "match/LoadingManager.h"
#include "match/MovingBattleArea.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/registry/UnitsController.h"

namespace {

constexpr float kNever = -1.0f;
// Hits closer together than this belong to one fight.
constexpr float kFightGap = 5.0f;

struct Figures {
    float FirstDamage = kNever;  // seconds after the landing
    float FirstWeapon = kNever;
    float Death = kNever;
    int Place = 0;
    int Kills = 0;
    bool Won = false;
    // The first fight with a bot: over once no bot has hit for kFightGap seconds.
    bool FirstFightSeen = false;
    bool FirstFightSurvived = false;
    bool WeaponBeforeFirstFight = false;
};

// With `whole`, the match is played on after the player's death, to its end.
bool whole = false;

Figures Play(std::uint32_t seed, bool reasonable, bool verbose) {
    engine::Engine eng;
    content::StartHeadless(eng);
    engine::Engine::Scope scope(eng);
    engine::Random::InitState(seed);
    eng.LoadScene(LoadingManager::BattleScene);

    benchplayer::ReasonablePlayer player;
    content::MatchWatch watch;
    Figures f;
    const float dt = 1.0f / 60.0f;
    const float limit = content::ZoneSeconds(content::CurrentTuning().Island) + 120.0f;
    float landedAt = -1.0f, lastBotHit = -1.0f, lastLeft = -1.0f;
    bool fightOver = false;
    engine::Ref<UnitBase> me;
    for (;;) {
        if (reasonable) player.Play();
        eng.Step(dt);
        const float now = static_cast<float>(eng.time().time);
        GameControllers* hub = GameControllers::Instance();
        if (!hub || !hub->GameSessionManager || !hub->UnitsController) break;
        const bool ended = watch.Observe(now);
        UnitBase* active = hub->UnitsController->ActiveUnit();
        if (landedAt < 0.0f && active && active->IsPlayer() == UnitOwner::Player) landedAt = now, me = active;
        if (UnitBase* unit = me.Get()) {
            const float t = now - landedAt;
            auto* health = unit->gameObject().GetComponent<HealthUnitController>();
            auto* slot = dynamic_cast<Modules::Core::ModuleController*>(unit->ModuleController.component());
            if (f.FirstWeapon == kNever && slot && slot->ActiveModule) f.FirstWeapon = t;
            const float left = health ? health->CurrentHealth() + health->CurrentArmor() : 0.0f;
            if (lastLeft >= 0.0f && left < lastLeft - 0.01f) {
                // Outside the red circle the zone hurts; inside, a bot.
                bool zone = false;
                if (MovingBattleArea* area = MovingBattleArea::Instance(); area && area->RedCircle) {
                    engine::Vector3 d = unit->transform().position() - area->RedCircle->transform().position();
                    d.y = 0.0f;
                    zone = d.magnitude() > area->RedCircle->Radius;
                }
                if (f.FirstDamage == kNever) f.FirstDamage = t;
                if (!zone) {
                    if (!f.FirstFightSeen) {
                        f.FirstFightSeen = true;
                        f.WeaponBeforeFirstFight = f.FirstWeapon != kNever;
                    }
                    if (!fightOver) lastBotHit = t;
                }
            }
            lastLeft = left;
            if (f.FirstFightSeen && !fightOver && t - lastBotHit > kFightGap) {
                fightOver = true;
                f.FirstFightSurvived = true;
            }
        }
        const content::MatchResult& r = watch.Result();
        if (landedAt >= 0.0f && r.Place > 0 && !r.PlayerWon && f.Death == kNever && !me)
            f.Death = now - landedAt;
        if (ended || (!whole && r.Place > 0 && !me) || (watch.Started() && r.Duration > limit)) break;
    }
    const content::MatchResult& r = watch.Result();
    f.Place = r.Place > 0 ? r.Place : watch.StandingCount();
    f.Kills = r.Kills;
    f.Won = r.PlayerWon;
    if (f.Won) f.Place = 1;
    if (verbose)
        std::fprintf(stderr, "seed %u %s: landed %.1f place %d, match %s after %.1f s with %d standing\n", seed,
                     reasonable ? "player" : "idle", landedAt, f.Place, r.Ended ? "ended" : "cut", r.Duration,
                     watch.StandingCount());
    return f;
}

std::string Seconds(float s) {
    if (s == kNever) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

float Median(std::vector<float> v) {
    if (v.empty()) return kNever;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

void Report(const char* who, const std::vector<std::uint32_t>& seeds, const std::vector<Figures>& all) {
    std::printf("\n%s\n%6s %8s %8s %8s %6s %6s %12s\n", who, "seed", "damage", "weapon", "death", "place", "kills",
                "first fight");
    std::vector<float> places, damage, weapon, death;
    int won = 0, armedFirst = 0, fights = 0, survived = 0, topHalf = 0, kills = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Figures& f = all[i];
        const char* fight = !f.FirstFightSeen ? "none" : f.FirstFightSurvived ? "lived" : "died";
        std::printf("%6u %8s %8s %8s %6d %6d %12s\n", seeds[i], Seconds(f.FirstDamage).c_str(),
                    Seconds(f.FirstWeapon).c_str(), f.Won ? "won" : Seconds(f.Death).c_str(), f.Place, f.Kills, fight);
        places.push_back(static_cast<float>(f.Place));
        if (f.FirstDamage != kNever) damage.push_back(f.FirstDamage);
        if (f.FirstWeapon != kNever) weapon.push_back(f.FirstWeapon);
        if (f.Death != kNever) death.push_back(f.Death);
        won += f.Won;
        kills += f.Kills;
        topHalf += f.Place <= 10;
        if (f.FirstFightSeen) {
            ++fights;
            survived += f.FirstFightSurvived;
            armedFirst += f.WeaponBeforeFirstFight;
        }
    }
    const int n = static_cast<int>(all.size());
    std::printf("median: first damage %s s, first weapon %s s, death %s s, place %s; kills %d in all\n",
                Seconds(Median(damage)).c_str(), Seconds(Median(weapon)).c_str(), Seconds(Median(death)).c_str(),
                Seconds(Median(places)).c_str(), kills);
    std::printf("armed before the first fight %d/%d, lived through it %d/%d, top half %d/%d, won %d/%d\n", armedFirst,
                fights, survived, fights, topHalf, n, won, n);
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 20;
    std::uint32_t first = 1;
    bool idle = true, reasonable = true, verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc)
            seeds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--first") && i + 1 < argc)
            first = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--idle-only"))
            reasonable = false;
        else if (!std::strcmp(argv[i], "--player-only"))
            idle = false;
        else if (!std::strcmp(argv[i], "--whole"))
            whole = true;
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--seeds N] [--first S] [--idle-only | --player-only] [--whole] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }
    engine::Log::SetStderrEnabled(false);
    std::vector<std::uint32_t> list;
    for (int i = 0; i < seeds; ++i) list.push_back(first + static_cast<std::uint32_t>(i));
    for (bool who : {true, false}) {
        if ((who && !reasonable) || (!who && !idle)) continue;
        std::vector<Figures> all;
        for (std::uint32_t seed : list) all.push_back(Play(seed, who, verbose));
        Report(who ? "reasonable player (seconds from the landing)" : "idle player (seconds from the landing)", list,
               all);
    }
    return 0;
}
