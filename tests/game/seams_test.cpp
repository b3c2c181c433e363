// In the match reached through the login, every seam the lower parts left has its provider.
#include <string>
#include <vector>

#include "foundation/Service.h"
#include "match/ArenaHooks.h"
#include "match/LandingHooks.h"
#include "match/MatchHooks.h"
#include "network/DebugRemotePosition.h"
#include "network/ScriptMessageParser.h"
#include "presentation/PresentationHooks.h"
#include "tests/game/WholeGame.h"
#include "ui/hooks/OnlineHooks.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

namespace {

using gametest::WholeGameTest;

// Every table of seams of this engine, so that each one's services are made and listed.
void TouchEveryTable() {
    (void)UnitHooks::Current();
    (void)CombatHooks::Current();
    (void)VisualHooks::Current();
    (void)MatchHooks::Current();
    (void)LandingHooks::Current();
    (void)ArenaHooks::Current();
    (void)PresentationHooks::Current();
    (void)OnlineHooks::Current();
    (void)GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageHooks::Current();
}

TEST_F(WholeGameTest, EverySeamHasItsProviderInTheMatch) {
    PlayIntoTheMatch();
    if (HasFatalFailure()) return;
    // Long enough for the start sequence, the landing, the bots and the HUD to be up.
    Frames(900);
    TouchEveryTable();
    std::vector<std::string> empty;
    for (const auto* service : Extentions::Patterns::ServiceEntry::Live())
        if (!service->IsServed()) empty.push_back(service->name());
    EXPECT_TRUE(empty.empty()) << "nothing provides: " << testing::PrintToString(empty);
    EXPECT_TRUE(GameSparks::NetworkFramework::Extention::DebugRemotePosition::CurrentPing().has_value())
        << "nothing provides the backend ping";
    for (const std::string& line : problems) EXPECT_EQ(line.find("nothing provides"), std::string::npos) << line;
}

}  // namespace
