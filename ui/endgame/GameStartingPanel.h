#pragma once
// A self-running match-start panel: once the player is loaded and 4 s have passed it shows a
// lead-in stage, the seconds 3, 2, 1 (turning the camera to the player's landing island at the
// last) and a final stage, and 3 s after it began gives the match camera back to the player.
// Nothing in the match sets playerIsLoaded; a scene that holds this panel does.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "foundation/Singleton.h"
#include "foundation/Sound.h"
#include "units/visual/TextLabel.h"

class GameStartingPanel : public Extentions::Patterns::Singleton<GameStartingPanel> {
public:
    // The engine's named yellow; the count-down runs from red to it.
    static constexpr engine::Color Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    // Seconds from the start of the sequence to giving the camera back.
    float Timer = 3.0f;
    engine::Ref<TextLabel> TimerText;
    engine::Ref<engine::ui::Image> BackgroundPanel;
    float FadePanelSpeed = 3.0f;
    bool playerIsLoaded = false;
    bool localyStart = false;
    // The three stages.
    engine::Ref<engine::GameObject> MatchStartsIn;
    engine::Ref<engine::GameObject> Seconds;
    engine::Ref<engine::GameObject> GO;
    std::shared_ptr<const Sound> TimerTickSound;

    void SetYourIsland(engine::GameObject* island) { _yourIsland = island; }
    bool Ended() const { return _end; }

    // Shows one stage: hands the colour and the number to the stage's setters, which write
    // them as it is shown; the seconds stage ticks.
    void TimerEvent(int time, engine::GameObject* obj, const engine::Color& newColor);
    void TimerEnd();

    void Update() override;

protected:
    void Start() override;

private:
    engine::Task WaitForPlayer();
    engine::Task ShowSequence();

    float _timer = 5.0f;
    engine::Color _startColor;
    bool _end = false;
    engine::Ref<engine::GameObject> _yourIsland;
};
