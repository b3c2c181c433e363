/*
 * Two independent clocks run the opening. WaitForPlayer starts ShowSequence, which steps through
 * the stages by coroutine waits, while Update counts Timer down by frame time and ends in
 * TimerEnd. Both begin when localyStart is set, so changing a wait in one does not shift the
 * other.
 */
#include "ui/endgame/GameStartingPanel.h"

#include "engine/core/Time.h"
#include "presentation/LevelCameraController.h"
#include "presentation/audio/SoundManager.h"
#include "ui/menu/UITweens.h"

void GameStartingPanel::Start() { StartCoroutine(WaitForPlayer()); }

engine::Task GameStartingPanel::WaitForPlayer() {
    auto loaded = [this] { return playerIsLoaded; };
    co_await engine::WaitUntil(loaded);
    co_await engine::WaitForSeconds(4.0f);
    localyStart = true;
    StartCoroutine(ShowSequence());
}

engine::Task GameStartingPanel::ShowSequence() {
    TimerEvent(0, MatchStartsIn.Get(), Yellow);
    co_await engine::WaitForSeconds(1.0f);
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 this shows 3, 2, 1 with blends of about 0, 0.33 and 0.67, so even the
        // last number stops short of full yellow.
        TimerEvent(3 - i, Seconds.Get(),
                   engine::Color::Lerp(engine::Color::red, Yellow, (static_cast<float>(i) + 0.001f) / 3.0f));
        if (i == 2) {
            LevelCameraController* camera = LevelCameraController::Instance();
            engine::GameObject* island = _yourIsland.Get();
            if (camera && !camera->ZoomIn() && island) camera->MoveCameraToTarget(island->transform().position());
        }
        co_await engine::WaitForSeconds(1.0f);
    }
    TimerEvent(0, GO.Get(), Yellow);
}

void GameStartingPanel::TimerEvent(int time, engine::GameObject* obj, const engine::Color& newColor) {
    // A stage left unassigned is skipped, but the sequence still spends its wait, so the later
    // stages keep their timing.
    if (!obj) return;
    if (auto* color = obj->GetComponent<MainMenu::EventUITextSetColor>()) color->Color = newColor;
    if (auto* number = obj->GetComponent<MainMenu::EventUITextSetNumber>()) number->Seconds = time;
    // The setters write at activation: a stage still shown from the step before is shown anew.
    obj->SetActive(false);
    obj->SetActive(true);
    if (obj == Seconds.Get()) {
        if (SoundManager* sounds = SoundManager::Instance()) sounds->Play(TimerTickSound, engine::Vector3::zero);
    }
}

void GameStartingPanel::Update() {
    if (!localyStart) return;
    Timer -= engine::Time::deltaTime();
    if (Timer > 0.0f) return;
    _timer = 0.0f;
    // Timer stays below zero from here on, so _end is what keeps Update from enabling the camera
    // again every frame.
    if (!_end) TimerEnd();
}

void GameStartingPanel::TimerEnd() {
    _end = true;
    if (LevelCameraController* camera = LevelCameraController::Instance()) camera->SetIsEnabled(true);
}
