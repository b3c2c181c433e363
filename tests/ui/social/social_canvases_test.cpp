// The match search on the main canvas, the rank-up share offer, the canvas switch and the
// social canvas's tabs.
#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/SaveManager.h"
#include "match/LoadingManager.h"
#include "tests/support/TempSettingsFolder.h"
#include "tests/ui/menu/FakeOnline.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/endgame/NetworkSettings.h"
#include "ui/social/SocialCanvases.h"

using namespace socialtest;
using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;

namespace {

// Counts how often the battle scene was built. It lives outside the fixture because the scene
// builder stays registered with the engine and must not refer to a fixture that has ended.
int battleBuilds = 0;

class MainCanvasTest : public SocialTest {
protected:
    MainCanvasTest() : folder("social") {
        battleBuilds = 0;
        engine::Engine::RegisterScene(LoadingManager::BattleScene, [] { ++battleBuilds; });
        engine::GameObject* loader = engine::GameObject::Create("LoadingManager");
        loader->AddComponent<LoadingManager>();
        // The loader has to outlive the scene change it carries out itself, and the tests run
        // several loads one after another.
        engine::Object::DontDestroyOnLoad(loader);
    }

    // Builds the canvas with both buttons active and the indicator and popup hidden. The cancel
    // button starts visible, so finding it hidden afterwards shows that the controller set the
    // idle state during creation.
    MainCanvasController& Make() {
        engine::GameObject* object = engine::BuildObject("MainCanvas", [this](engine::GameObject& o) {
            auto* c = o.AddComponent<MainCanvasController>();
            c->_findMatchBtn = Button(o, "Find");
            c->_cancelMatchBtn = Button(o, "Cancel");
            engine::GameObject* info = engine::GameObject::Create("Searching");
            info->transform().SetParent(&o.transform(), false);
            info->SetActive(false);
            c->_searchBattleInfo = info;
            engine::GameObject* popup = engine::GameObject::Create("Invite");
            popup->transform().SetParent(&o.transform(), false);
            popup->SetActive(false);
            c->_inviteFriendsPopup = popup->AddComponent<MainMenu::EventUIScaleAnimation>();
        });
        return *object->GetComponent<MainCanvasController>();
    }
    static MainMenu::AnimateButton* Button(engine::GameObject& parent, const std::string& name) {
        engine::GameObject* b = engine::GameObject::Create(name);
        b->transform().SetParent(&parent.transform(), false);
        b->AddComponent<engine::ui::RectTransform>();
        return b->AddComponent<MainMenu::AnimateButton>();
    }
    // Find button, cancel button, searching indicator.
    static std::tuple<bool, bool, bool> Shown(const MainCanvasController& c) {
        return {c._findMatchBtn->gameObject().activeSelf(), c._cancelMatchBtn->gameObject().activeSelf(),
                c._searchBattleInfo->activeSelf()};
    }
    // The canvas of one case goes before the next is made (a load may have taken it already).
    void Drop(engine::Ref<MainCanvasController>& canvas) {
        // The Ref is empty when a scene load has already destroyed the canvas, so it is destroyed
        // here only if it still exists. The frame that follows completes this, so the old canvas
        // does not react to the next case's events.
        if (canvas) engine::Object::Destroy(&canvas->gameObject());
        Frames(1);
    }
    // Counts up from 0 and returns the smallest experience that gives the rank. It never ends for
    // a rank GetRank does not produce, so ask only for ranks that exist.
    static int ExperienceAtRank(int rank) {
        int exp = 0;
        while (ExpConverter::GetRank(exp) != rank) ++exp;
        return exp;
    }
    // Lets a started load finish.
    void Settle() { Frames(120); }

    TempSettingsFolder folder;
    FakeOnline menuOnline;  // the account cache the share offer reads
};

TEST_F(MainCanvasTest, SearchDisplayFollowsTheHubsEvents) {
    MainCanvasController& c = Make();
    EXPECT_EQ(Shown(c), std::make_tuple(true, false, false)) << "idle at creation";
    Events().OnStartSearchMatch.Invoke();
    EXPECT_EQ(Shown(c), std::make_tuple(false, true, true));
    Events().OnCancelSearchMatch.Invoke();
    EXPECT_EQ(Shown(c), std::make_tuple(true, false, false));
    // A fresh search is needed because the cancel above ended the first one. Found then hides
    // everything, and a false from the relay brings back the find button.
    Events().OnStartSearchMatch.Invoke();
    Events().OnMatchFound.Invoke(backend::MatchFoundMessage{});
    EXPECT_EQ(Shown(c), std::make_tuple(false, false, false)) << "waiting for the relay";
    Events().OnRuntimeConnected.Invoke(false);
    EXPECT_EQ(Shown(c), std::make_tuple(true, false, false)) << "a failed relay shows find again";
    // A load would need frames to reach the scene builder, so checking the count straight away
    // would prove nothing.
    Settle();
    EXPECT_EQ(battleBuilds, 0);
}

TEST_F(MainCanvasTest, ButtonsSearchAndCancelOnlyWhenTheirAnimationEnds) {
    MainCanvasController& c = Make();
    Frames(1);
    c._findMatchBtn->Press();
    EXPECT_TRUE(menuOnline.searches.empty()) << "the press animation runs first";
    // Enough frames for the press animation to end, which is the moment the search is sent.
    Frames(60);
    // No search-start event is invoked in this test, so the canvas has not shown the cancel button
    // and the test has to do so before pressing it.
    c._cancelMatchBtn->gameObject().SetActive(true);
    c._cancelMatchBtn->Press();
    Frames(60);
    // Searches and cancels land in the same list under the same match code; only the cancel flag
    // tells them apart.
    ASSERT_EQ(menuOnline.searches.size(), 2u);
    EXPECT_EQ(menuOnline.searches[0].code, "QuorvexClassic");
    EXPECT_FALSE(menuOnline.searches[0].cancel);
    EXPECT_EQ(menuOnline.searches[1].code, "QuorvexClassic");
    EXPECT_TRUE(menuOnline.searches[1].cancel);
}

TEST_F(MainCanvasTest, ConnectedRelayOrNoMatchLoadsTheMatchButALateNotFoundDoesNot) {
    struct Case {
        const char* name;
        std::function<void()> events;
        int loads;
    };
    const backend::MatchNotFoundMessage notFound{};
    // Not-found loads a match only while a search is running. Both a cancel and a found match end
    // that state, so a not-found arriving afterwards must be ignored. A connected relay loads
    // without any search event of its own.
    const Case cases[] = {
        {"relay connected", [&] { Events().OnRuntimeConnected.Invoke(true); }, 1},
        {"not found while searching",
         [&] {
             Events().OnStartSearchMatch.Invoke();
             Events().OnMatchNotFound.Invoke(notFound);
         },
         1},
        {"not found after the cancel",
         [&] {
             Events().OnStartSearchMatch.Invoke();
             Events().OnCancelSearchMatch.Invoke();
             Events().OnMatchNotFound.Invoke(notFound);
         },
         0},
        {"not found with no search", [&] { Events().OnMatchNotFound.Invoke(notFound); }, 0},
        {"not found after found",
         [&] {
             Events().OnStartSearchMatch.Invoke();
             Events().OnMatchFound.Invoke(backend::MatchFoundMessage{});
             Events().OnMatchNotFound.Invoke(notFound);
         },
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        battleBuilds = 0;
        MainCanvasController& c = Make();
        // Taken before the events run, because a load may destroy the canvas. After Settle the
        // plain reference c must not be used, while the Ref can still be checked.
        engine::Ref<MainCanvasController> ref(&c);
        k.events();
        // Applies only to cases where not-found starts the load: the search display must be back
        // to idle before the scene changes. The relay case involves no search to reset, so it is
        // left out by name.
        if (k.loads == 1 && std::string(k.name) != "relay connected") {
            EXPECT_EQ(Shown(c), std::make_tuple(true, false, false)) << "idle before the offline match";
        }
        Settle();
        // An exact count also catches a match that is loaded twice for one event.
        EXPECT_EQ(battleBuilds, k.loads);
        Drop(ref);
    }
}

TEST_F(MainCanvasTest, RankUpOfferShowsOnceAtAnEvenRank) {
    struct Case {
        const char* name;
        std::optional<bool> savedLvlUp;  // nothing: no record saved
        int experience;
        bool offered;
    };
    // The wanted rank is turned into experience because the account record stores experience and
    // the canvas works out the rank from it.
    const int rank4 = ExperienceAtRank(4), rank3 = ExperienceAtRank(3);
    const Case cases[] = {
        {"no record", std::nullopt, rank4, false},
        {"level-up at rank 4", true, rank4, true},
        {"level-up at rank 3", true, rank3, false},
        {"no level-up at rank 4", false, rank4, false},
        {"level-up at rank 2", true, ExperienceAtRank(2), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Removes what the previous case saved; otherwise the "no record" case would find an old
        // record.
        engine::Settings::DeleteKey(SaveManager::Key);
        if (k.savedLvlUp) SaveManager::Save(NetworkSettings{*k.savedLvlUp});
        // The offer is decided while the canvas is being created, so the experience, the saved
        // flag and the reset counter must all be in place before Make.
        menuOnline.account.record.Experience = k.experience;
        online.shareShows = 0;
        MainCanvasController& c = Make();
        engine::Ref<MainCanvasController> ref(&c);
        EXPECT_EQ(c._inviteFriendsPopup->gameObject().activeSelf(), k.offered);
        EXPECT_EQ(online.shareShows, k.offered ? 1 : 0);
        std::optional<NetworkSettings> after = SaveManager::Restore<NetworkSettings>();
        // Creating the canvas must not save a record where there was none.
        EXPECT_EQ(after.has_value(), k.savedLvlUp.has_value());
        if (after) {
            // Showing the offer clears the flag, so it will not come again. Without an offer the
            // flag stays as saved: a level-up at rank 3 still reads true afterwards.
            EXPECT_EQ(after->IsLvlUp, k.offered ? false : *k.savedLvlUp);
        }
        Drop(ref);
    }
}

class SocialCanvasTest : public SocialTest {};

// Builds a tab button with a coloured image and a child label. The label starts red, which is
// neither the active black nor the inactive white, so a label the controller never touched can be
// recognised.
engine::ui::Button* TabButton(engine::GameObject& parent, const std::string& name, engine::Color color) {
    engine::GameObject* b = engine::GameObject::Create(name);
    b->transform().SetParent(&parent.transform(), false);
    b->AddComponent<engine::ui::Image>()->SetColor(color);
    engine::GameObject* label = engine::GameObject::Create("Text");
    label->transform().SetParent(&b->transform(), false);
    label->AddComponent<engine::ui::RichText>()->SetColor(engine::Color::red);
    return b->AddComponent<engine::ui::Button>();
}

engine::ui::RectTransform* Root(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* r = engine::GameObject::Create(name);
    r->transform().SetParent(&parent.transform(), false);
    return r->AddComponent<engine::ui::RectTransform>();
}

TEST_F(SocialCanvasTest, EachTabShowsItsRootAndLooksActiveWhileTheOthersLookInactive) {
    // The alpha of 0.5 differs from both the active 1 and the inactive 0, so each alpha check
    // proves that the tab was really restyled. Distinct colours expose tabs that get mixed up.
    const engine::Color team(0.2f, 0.3f, 0.4f, 0.5f), friends(0.5f, 0.6f, 0.7f, 0.5f), invites(0.9f, 0.1f, 0.2f, 0.5f);
    engine::GameObject* object = engine::BuildObject("Social", [&](engine::GameObject& o) {
        auto* s = o.AddComponent<SocialCanvasController>();
        s->TeamBtn = TabButton(o, "Team", team);
        s->FriendsBtn = TabButton(o, "Friends", friends);
        s->InvitesBtn = TabButton(o, "Invites", invites);
        s->TeamRootObject = Root(o, "TeamRoot");
        s->FriendsRootObject = Root(o, "FriendsRoot");
        s->InvitesRootObject = Root(o, "InvitesRoot");
    });
    SocialCanvasController& s = *object->GetComponent<SocialCanvasController>();
    EXPECT_EQ(s.TeamTab()->text()->color(), engine::Color::red) << "no tab is made active at creation";

    struct Case {
        engine::ui::Button* button;
        int shown;  // 0 team, 1 friends, 2 invites
    };
    // The roots all start active, so the first press already has to hide two of them. Each later
    // press moves to another tab and must undo the one before.
    const Case cases[] = {{s.FriendsBtn.Get(), 1}, {s.TeamBtn.Get(), 0}, {s.InvitesBtn.Get(), 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        k.button->Press();
        engine::ui::RectTransform* roots[] = {s.TeamRootObject.Get(), s.FriendsRootObject.Get(),
                                              s.InvitesRootObject.Get()};
        SocialCanvasController::TabButton* tabs[] = {s.TeamTab(), s.FriendsTab(), s.InvitesTab()};
        const engine::Color colors[] = {team, friends, invites};
        // Checks all three tabs after each press, so one left active by an earlier press is caught
        // as well as one that was not turned on. The arrays share one order: team, friends,
        // invites.
        for (int i = 0; i < 3; ++i) {
            const bool active = i == k.shown;
            EXPECT_EQ(roots[i]->gameObject().activeSelf(), active) << i;
            EXPECT_EQ(tabs[i]->text()->color(), active ? engine::Color::black : engine::Color::white) << i;
            const engine::Color c = tabs[i]->image()->color();
            // The current colour is rebuilt with the starting alpha of 0.5, so this comparison
            // covers red, green and blue only; the alpha is checked on its own below.
            EXPECT_EQ(engine::Color(c.r, c.g, c.b, 0.5f), colors[i]) << "red, green and blue kept";
            EXPECT_FLOAT_EQ(c.a, active ? 1.0f : 0.0f) << i;
        }
    }
}

TEST_F(SocialCanvasTest, OpenAndCloseSwapTheCanvasesAndStartMatchDoesNothing) {
    engine::GameObject* object = engine::BuildObject("Canvases", [&](engine::GameObject& o) {
        auto* m = o.AddComponent<MainMenuCanvasManager>();
        m->StartMatch = TabButton(o, "Start", engine::Color::white);
        m->SocialOpen = TabButton(o, "Open", engine::Color::white);
        m->SocialClose = TabButton(o, "Close", engine::Color::white);
        m->MainCanvasRoot = Root(o, "Main");
        m->SocialCanvasRoot = Root(o, "Social");
        // The main canvas starts visible and the social one hidden. This is the state StartMatch
        // must leave unchanged and closing must return to.
        m->SocialCanvasRoot->gameObject().SetActive(false);
    });
    auto& m = *object->GetComponent<MainMenuCanvasManager>();
    // Reads both flags afresh at each call, as main then social, so one comparison catches both
    // canvases being on or off together.
    auto roots = [&] {
        return std::make_pair(m.MainCanvasRoot->gameObject().activeSelf(), m.SocialCanvasRoot->gameObject().activeSelf());
    };
    m.StartMatch->Press();
    EXPECT_EQ(roots(), std::make_pair(true, false));
    m.SocialOpen->Press();
    EXPECT_EQ(roots(), std::make_pair(false, true));
    m.SocialClose->Press();
    EXPECT_EQ(roots(), std::make_pair(true, false));
}

}  // namespace
