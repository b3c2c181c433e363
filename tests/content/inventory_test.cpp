// Every component the game's folders declare is made in the running game: by a scene the game
// loads, by a template content registers, or by a caller while a match is played. The few that
// nothing makes stand in one list below with their reason. Read from the sources: a class counts
// as a component when it derives from the engine's component base, through any chain of bases;
// a base counts as made when one of the classes derived from it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MatchRun.h"
#include "content/MatchContent.h"
#include "content/OfflineMatch.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "devtools/DeveloperTools.h"
#include "online/BackendConnection.h"
#include "online/PingControlLogic.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// The game's own folders, whose components this is about; the engine's only give bases.
const std::vector<std::string> kGameFolders = {"foundation", "network", "units",  "match",  "bots",
                                               "presentation", "ui",    "online", "devtools"};

// Components that nothing in the running game makes, by design, each with why.
const std::map<std::string, std::string> kNotMade = {
    {"EmiRangeModule", "holds data only and nothing in the system reads it"},
    {"Enemy", "holds data only and nothing in the system reads it"},
    {"HotSurface", "its heat is set from outside and nothing in the system sets it, so it would only ever stay cold"},
    {"LightShapeGenerator", "an editor action that makes the light shape's texture; its start and per-frame hooks do nothing"},
    {"KillsUI", "an empty component: nothing happens at its first activation or per frame"},
    {"LoadLevel", "its loads do nothing and nothing in the system calls them"},
    {"Loot", "the older self-contained pickup: nothing creates one but a chest's own burst, and the island's loot is the managed kind"},
    {"NetworkStream", "made by the replication manager once a relay session is up, which an offline match never has (the online match tests play one)"},
    {"ParachuteAnimation", "the fall it starts is started by nothing in the system; the landing uses the character fall animation"},
    {"SpeedByShootControl", "its per-frame step has no effect and nothing calls OnBuildingDamage"},
    {"ButtonLightMover", "an empty component: it does nothing"},
    {"MenuManager", "the second find-match menu: the scene decides, and the main menu searches through its match-search canvas"},
    {"MainMenuShowcase", "a demonstration of the menu's look with made-up numbers; the main menu shows the account's own"},
    {"IslandsContent", "the swiper of the level islands: the game has one level, the island, so the menu has no islands to swipe"},
    {"SoundArea", "a box that answers whether a point is inside; nothing in the system asks it, and its drawing is the editor's"},
    {"Custom3DSound", "holds data only and nothing in the system reads it"},
    {"OnShockWaveColision", "a hit effect's: the shot takes its hit effect 10 m down out of sight as it ends, so when the wave looks 0.2 s into its play nothing lies within its 2.2 m"},
    {"ChangeCircle", "an empty component: it has no behaviour"},
    {"CurvedLinePoint", "a control point of the curved line, which nothing creates or calls"},
    {"CurvedLineRenderer", "nothing creates or calls it, and no scene of the game draws a line through points"},
    {"DebugRemotePosition", "development aids that echo an owner's position to compare its copies; no effect on play, and the framework's one draws only in the editor"},
    {"DefaultPool", "the stock object of the pools, and nothing in the system creates a pool"},
    {"TankUnit", "no template is a tank: the vehicles of the game are the flying kind"},
    {"GameStartingPanel", "the scene holds one start panel, and the session's sequence runs the other (BattlePrepare), whose count-down 5 to 0 the session fixes; this one's fixed 4 s wait would put its 3, 2, 1 two seconds after the match has begun"},
    {"SlideUI", "the sliding panel between a cards panel and a selection panel: the match has no cards panel (the deck is built in the menu), and as specified nothing moves the panel, only its arrows swap"},
    {"ArrowDrag", "the sliding panel's drag handle, with no sliding panel in the match"},
    {"CustomMenuButtonByTouchController", "its hit test projects the button's position through the main camera, which places only a widget on a world canvas; the match's buttons are on screen canvases and take the event system's presses"},
    {"UnlockFPS", "a phone's frame-rate cap, holding the full screen at 80 % of its native size; which scenes carry it is left to them, and on the desktop the window keeps the size its player gave it"},
    {"DynamicResolution", "a phone's adaptive render size, resizing the full screen by the frame rate; which scenes carry it is left to them, and on the desktop the window keeps the size its player gave it"},
    {"Bezier", "bends a line between two points into a curve, and no object of the island is drawn as a line between two points"},
    {"SmoothMoveToWithChangeSize", "glides an object to a pose its scene or a caller sets; nothing in the system sets one, and no object of the island glides to a fixed pose"},
};

// Components made only where a window draws, which this check (headless) cannot see, with where.
const std::map<std::string, std::string> kMadeOnlyWithAWindow = {
    {"FPSAnalyze", "the first-run quality probe, made with the match's visuals (content/VisualContent.cpp) only where frames are drawn: headless there is nothing to measure"},
};

struct Declared {
    std::map<std::string, std::set<std::string>> bases;  // class -> its direct bases (short names)
    std::map<std::string, std::string> gameFile;         // class declared in a game folder -> file
};

std::string ShortName(std::string name) {
    if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
    if (auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
}

// A base as written ("public engine::Component", "Singleton<GameControllers>"): its short name.
std::string BaseName(const std::string& written) {
    static const std::regex access(R"(\b(public|protected|private|virtual)\b)");
    return ShortName(std::regex_replace(written, access, ""));
}

void ReadDeclarations(const fs::path& file, bool game, Declared& out) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Line comments hold examples, not declarations.
    static const std::regex lineComment(R"(//[^\n]*)");
    const std::string source = std::regex_replace(text.str(), lineComment, "");
    // "class Name [final] : public A, public B<C> {" over any number of lines; "enum class" is none.
    static const std::regex declaration(R"((enum\s+)?\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;()]*)\{)");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) continue;
        const std::string name = (*it)[2];
        int depth = 0;
        std::string current;
        for (char ch : std::string((*it)[3]) + ",") {
            if (ch == '<') ++depth;
            if (ch == '>') --depth;
            if (ch != ',' || depth > 0) {
                current += ch;
                continue;
            }
            if (std::string base = BaseName(current); !base.empty()) out.bases[name].insert(base);
            current.clear();
        }
        if (game && !out.gameFile.count(name)) out.gameFile[name] = fs::relative(file, QUORVEX_SOURCE_DIR).string();
    }
}

Declared ReadSources() {
    Declared declared;
    const fs::path root(QUORVEX_SOURCE_DIR);
    auto readFolder = [&](const std::string& folder, bool game) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".h" || ext == ".cpp") ReadDeclarations(entry.path(), game, declared);
        }
    };
    readFolder("engine", false);
    for (const std::string& folder : kGameFolders) readFolder(folder, true);
    return declared;
}

bool IsComponent(const Declared& d, const std::string& name, std::set<std::string>& seen) {
    if (name == "Component") return true;
    if (!seen.insert(name).second) return false;
    auto it = d.bases.find(name);
    if (it == d.bases.end()) return false;
    for (const std::string& base : it->second)
        if (IsComponent(d, base, seen)) return true;
    return false;
}

// The made class and every class it derives from.
void AddWithBases(const Declared& d, const std::string& name, std::set<std::string>& into) {
    if (!into.insert(name).second) return;
    if (auto it = d.bases.find(name); it != d.bases.end())
        for (const std::string& base : it->second) AddWithBases(d, base, into);
}

// What the running game makes: every component on every live object, gathered as it goes.
class Made {
public:
    void Gather() {
        for (engine::Component* c : engine::FindObjectsOfType<engine::Component>(true)) names.insert(c->TypeName());
    }
    std::set<std::string> names;
};

class Inventory : public ::testing::Test {
protected:
    void TearDown() override { content::ResetTuning(); }

    // A scene on a fresh headless engine, with what the window game adds at its start, looked at
    // after `seconds`.
    void Visit(const char* scene, float seconds) {
        engine::Engine eng;
        content::StartHeadless(eng);
        engine::Engine::Scope scope(eng);
        PingControlLogic::PostAwake();
        InstallDeveloperTools();
        eng.LoadScene(scene);
        // Every tool the developer tools' window offers, added as a designer adds it there.
        if (DeveloperTools* tools = engine::FindObjectOfType<DeveloperTools>(true)) {
            for (const DeveloperTools::ToolKind& kind : DeveloperTools::ToolKinds()) {
                EXPECT_NE(tools->AddTool(kind.Name), nullptr) << kind.Name;
            }
        }
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            eng.Step(1.0f / 60.0f);
            if (frame % 30 == 0) made.Gather();
        }
        made.Gather();
    }
    // A small match played to its end and a little past it, for the end screens.
    void PlayMatch() {
        UseSmallIsland();
        engine::Engine eng;
        content::StartHeadless(eng);
        content::OfflineMatchOptions options;
        options.Seed = 1;
        options.AfterFrame = PickIslandCentre([this](engine::Engine&) {
            if (engine::Time::frameCount() % 30 == 0) made.Gather();
        });
        const content::OfflineMatchResult result = content::PlayOfflineMatch(eng, options);
        EXPECT_TRUE(result.Ended);
        engine::Engine::Scope scope(eng);
        for (int frame = 0; frame < 600; ++frame) {
            eng.Step(1.0f / 60.0f);
            if (frame % 30 == 0) made.Gather();
        }
        // Every template, as its users place it.
        for (const engine::Template* t : engine::Resources::LoadAllTemplates(""))
            engine::Instantiate(*t, engine::Vector3(0, 0, 0), engine::Quaternion::identity);
        eng.Step(1.0f / 60.0f);
        made.Gather();
    }

    OwnDataFolder data;
    Made made;
};

TEST_F(Inventory, EveryComponentOfTheGameIsMadeInTheRunningGame) {
    engine::Log::SetStderrEnabled(false);
    Visit("Login", 0.5f);
    // The login scene may hold either twin of its manager.
    engine::Settings::SetString(OnlineSettings::LoginManager, "WindowsLoginManager");
    Visit("Login", 0.5f);
    engine::Settings::DeleteKey(OnlineSettings::LoginManager);
    Visit("MainMenu", 3.0f);
    Visit("Empty", 0.5f);
    PlayMatch();
    engine::Log::SetStderrEnabled(true);

    const Declared declared = ReadSources();
    std::set<std::string> covered;
    for (const std::string& name : made.names) AddWithBases(declared, name, covered);

    std::vector<std::string> components;
    for (const auto& [name, file] : declared.gameFile) {
        std::set<std::string> seen;
        if (IsComponent(declared, name, seen)) components.push_back(name);
    }
    ASSERT_GT(components.size(), 100u) << "the sources were not read";

    std::string unmade;
    for (const std::string& name : components) {
        const bool isMade = covered.count(name) > 0;
        const bool listed = kNotMade.count(name) || kMadeOnlyWithAWindow.count(name);
        if (!isMade && !listed) unmade += "\n  " + name + " (" + declared.gameFile.at(name) + ")";
        // An entry of a list that the game makes now comes off it.
        if (isMade && listed) ADD_FAILURE() << name << " is made now: take it off the list";
    }
    EXPECT_TRUE(unmade.empty()) << "made by nothing:" << unmade;
    for (const auto& [name, why] : kNotMade)
        EXPECT_TRUE(std::find(components.begin(), components.end(), name) != components.end())
            << name << " is no component of the game's folders";
    for (const auto& [name, where] : kMadeOnlyWithAWindow)
        EXPECT_TRUE(std::find(components.begin(), components.end(), name) != components.end())
            << name << " is no component of the game's folders";
}

}  // namespace
}  // namespace contenttest
