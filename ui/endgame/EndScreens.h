#pragma once
// The screens the end of the match plays in turn: the final place (PostScreen), the killer's
// camera while the killer lives (Observation), and the place, kills and experience gained
// (AfterMatch), which posts the match statistics and leaves for the main menu. Each closes
// through its animated close button; the first two set IsFinish when its animation ends.
#include <string>

#include "backend/service/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "match/MatchHooks.h"
#include "ui/menu/AnimateButton.h"
#include "units/visual/TextLabel.h"

class PostScreen : public engine::Component, public IPostScreen {
public:
    engine::Ref<TextLabel> RankText;
    engine::Ref<MainMenu::AnimateButton> CloseButton;

    // Shows "Rank #n" and presses its close button after 5 s of real time, unless the player
    // does first.
    void Show(int rank) override;
    bool IsFinish() const override { return _isFinish; }

private:
    engine::Task PressLater();
    bool _isFinish = false;
};

class Observation : public engine::Component, public IObservation {
public:
    engine::Ref<TextLabel> Name;
    engine::Ref<TextLabel> Rank;
    engine::Ref<TextLabel> TotalKills;
    engine::Ref<TextLabel> TotalWins;
    engine::Ref<engine::ui::Image> HealthSlider;
    engine::Ref<engine::ui::Image> ArmourSlider;
    engine::Ref<MainMenu::AnimateButton> CloseButton;

    // Follows the killer with the match camera and tracks its health and armour; closes when
    // the killer dies, or after 5 s of game time.
    void Show(UnitBase* killer) override;
    bool IsFinish() const override { return _isFinish; }

private:
    engine::Task UpdateSliders(engine::Ref<UnitBase> killer);
    bool _isFinish = false;
    engine::TaskHandle _updateSliders;
};

class AfterMatch : public engine::Component, public IAfterMatch {
public:
    engine::Ref<TextLabel> Header;
    engine::Ref<TextLabel> Kills;
    engine::Ref<TextLabel> Exp;
    engine::Ref<engine::ui::Image> ExpSlider;
    float SliderSpeed = 2.0f;
    engine::Ref<MainMenu::AnimateButton> CloseButton;

    // `usersLeft` is the number of enemies still alive; the screen computes the place from it.
    void Show(int kills, int usersLeft, bool isWinner, int rank) override;
    // Never set: the close button leaves the match scene instead.
    bool IsFinish() const override { return false; }
    // Saves whether `currentExp` is a rank above the cached experience.
    void CheckLvlUp(int currentExp);

    // Experience for a place (1 the winner) and the player's kills.
    static int ExpGained(int kills, int place);
    // The match statistics the backend records; "usersLeft" carries the place, as the backend
    // reads it.
    static backend::EventRequest MatchPostDataRequest(int kills, int place, int lootPickUps, int gunPickUps,
                                                      int vehiclePickUps, bool isWinner);

    int PrevXp() const { return _prevXp; }
    int CurrentXp() const { return _currentXp; }

private:
    void PostStatistics(int kills, int place, bool isWinner);
    engine::Task MoveSlider();
    // Lerps the bar towards `target` a frame at a time until it gets there.
    engine::Task StepTowards(float target);

    int _prevXp = 0;
    int _currentXp = 0;
    bool _leaving = false;
};
