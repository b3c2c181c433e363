/*
 * Implements small scene helpers that work independently of one another. Those with tools controls
 * split their work: OnGUI draws and takes input, while Update or a log callback changes the state
 * it shows. Components that depend on others look them up or test their references when used, and
 * skip the work when one is absent.
 */
#include "devtools/TestScripts.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <numeric>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/VectorLine.h"
#include "match/MovingBattleArea.h"
#include "units/combat/ModuleController.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitTypes.h"

namespace {

// Info is shown as "Log", which is also the answer for a value outside the enum.
const char* LogTypeName(engine::LogType type) {
    switch (type) {
        case engine::LogType::Info: return "Log";
        case engine::LogType::Warning: return "Warning";
        case engine::LogType::Error: return "Error";
        case engine::LogType::Exception: return "Exception";
    }
    return "Log";
}

}  // namespace

// ---------------------------------------------------------------- TestLog

void TestLog::OnEnable() {
    // The flag keeps one subscription at most, so a repeated enable cannot double every message;
    // OnDisable clears it, so the next enable subscribes afresh.
    if (_subscribed) return;
    _subscription = engine::Log::MessageReceived().Subscribe(
        *this, [this](const std::string& text, const std::string& trace, engine::LogType type) {
            HandleLog(text, trace, type);
        });
    _subscribed = true;
}

void TestLog::OnDisable() {
    if (!_subscribed) return;
    engine::Log::MessageReceived().Unsubscribe(_subscription);
    _subscribed = false;
}

void TestLog::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    if (type == engine::LogType::Warning) return;
    // Entries go in at the front, so an exception's trace, pushed second, stands above its
    // message. With 40 entries held, an exception makes 42 and the two oldest are dropped.
    myLogQueue.push_front("\n [" + std::string(LogTypeName(type)) + "] : " + logString);
    if (type == engine::LogType::Exception) myLogQueue.push_front("\n" + stackTrace);
    // An exception brings two entries: trim to the bound, not by one.
    while (myLogQueue.size() > MaxEntries) myLogQueue.pop_back();
    // Joined here, when a message comes, so that OnGUI only has to draw the finished string.
    myLog = std::accumulate(myLogQueue.begin(), myLogQueue.end(), std::string());
}

void TestLog::OnGUI() {
    ImGui::BeginChild("TestLog", ImVec2(600.0f, 240.0f), true);
    ImGui::SetScrollX(scrollPos.x);
    // Drawn unformatted, because a logged message may contain percent signs.
    ImGui::TextUnformatted(myLog.c_str());
    scrollPos = engine::Vector2(ImGui::GetScrollX(), ImGui::GetScrollY());
    ImGui::EndChild();
}

// ---------------------------------------------------------------- TimeControl

std::string TimeControl::Label() const {
    char text[48];
    std::snprintf(text, sizeof text, "Time Scale: %.1f", static_cast<double>(_timeScale));
    return text;
}

void TimeControl::OnGUI() {
    ImGui::TextUnformatted(Label().c_str());
    // The ## prefix makes the label an ID only, so no text appears beside the slider.
    ImGui::SliderFloat("##timeScale", &_timeScale, 0.0f, 1.0f);
}

// Written on each update, so a time scale set elsewhere lasts only until this runs again.
void TimeControl::Update() { engine::Time::SetTimeScale(_timeScale); }

// ---------------------------------------------------------------- FPSDisplay

void FPSDisplay::Start() {
    _text = GetComponent<TextLabel>();
    timeleft = updateInterval;
}

void FPSDisplay::Update() {
    const float dt = engine::Time::deltaTime();
    timeleft -= dt;
    // The time scale over the frame's time: a scale of 0.5 and a dt of 1/120 count as 60. A dt of
    // zero makes accum non-finite, and it stays so until the interval restarts.
    accum += engine::Time::timeScale() / dt;
    ++frames;
    if (timeleft <= 0.0f) {
        timeleft = updateInterval;
        accum = 0.0f;
        frames = 0;
    }
    TextLabel* text = _text.Get();
    if (!text) return;
    // The running mean of the interval so far, taken every frame: frames at 60 and then 30 give 60
    // and then 45. Right after a restart this is 0 / 0, which the finite test drops. The list
    // keeps the newest 59 values, and the label shows their mean.
    const float value = accum / static_cast<float>(frames);
    // A restart frame gives no figure, a frame of no time an endless one: neither is a rate.
    if (std::isfinite(value)) fpsByTime.push_back(value);
    while (fpsByTime.size() >= 60) fpsByTime.erase(fpsByTime.begin());
    const float mean = fpsByTime.empty() ? 0.0f
                                         : std::accumulate(fpsByTime.begin(), fpsByTime.end(), 0.0f) /
                                               static_cast<float>(fpsByTime.size());
    char shown[32];
    std::snprintf(shown, sizeof shown, "(%.0f fps)", static_cast<double>(mean));
    text->SetText(std::string(shown) + " res:" + engine::Screen::currentResolution().ToString());
}

// ---------------------------------------------------------------- Character

void Character::Start() { StartCoroutine(GiveWeapon()); }

engine::Task Character::GiveWeapon() {
    co_await engine::WaitForSeconds(1.0f);
    // Looked up after the wait, so a controller added during that second is still found.
    if (auto* slot = GetComponent<Modules::Core::ModuleController>()) slot->SpawnModule(ObjectType::MachineGun);
}

void Character::Update() {
    const InputController* input = InputController::Instance();
    if (!input) return;
    const engine::Vector3 move = input->MoveDir;
    // With Speed 7 and a stick vector of length 1, each update moves the body 0.007 units.
    transform().SetPosition(transform().position() + move * 0.001f * Speed);
    // A zero vector has no direction to look along, so a resting stick leaves the last facing in
    // place.
    if (move != engine::Vector3::zero) transform().SetRotation(engine::Quaternion::LookRotation(move));
}

// ---------------------------------------------------------------- AddRotatationByMouse

void AddRotatationByMouse::Start() { _startRot = transform().rotation(); }

void AddRotatationByMouse::OnGUI() { ImGui::TextUnformatted(Hint); }

void AddRotatationByMouse::Update() {
    if (!engine::Input::GetButton("Fire2")) return;
    const float degrees = engine::Input::GetAxis("Mouse X") * engine::Time::deltaTime() * _speed;
    // The new turn is multiplied on the left, so it goes about the world's vertical axis even when
    // the object is tilted.
    transform().SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::up) * transform().rotation());
}

// ---------------------------------------------------------------- TestCircles

void TestCircles::Start() {
    if (engine::ui::VectorLine* line = CanvasCircle.Get()) line->Resize(Points);
}

void TestCircles::Update() {
    ::Circle* world = WorldCircle.Get();
    engine::ui::VectorLine* line = CanvasCircle.Get();
    engine::GameObject* centre = WorldCenter.Get();
    engine::ui::RectTransform* area = CanvasCenter.Get();
    // All four references are needed; with one missing, both circles stay as they are.
    if (!world || !line || !centre || !area) return;
    const engine::Vector3 span = centre->transform().localScale();
    const engine::Vector2 size = area->rect().size();
    // A flat centre has no span to scale by.
    const engine::Vector2 scale(span.x != 0.0f ? size.x / span.x : 0.0f, span.z != 0.0f ? size.y / span.z : 0.0f);
    const engine::Vector3 offset = world->transform().position() - centre->transform().position();
    // World x and z become canvas x and y. With a centre scale of 20 and a rectangle 200 wide,
    // scale.x is 10, so a ring 3 units to the side lands 30 from the rectangle's anchored
    // position.
    line->rectTransform().SetAnchoredPosition(engine::Vector2(offset.x * scale.x, offset.z * scale.y) +
                                              area->anchoredPosition());
    world->ReacreateCircle(world->Radius);
    // The radius follows canvasMult, not the scale used for the position: Radius 5 with canvasMult
    // 10 draws a circle of radius 50.
    line->MakeCircle(engine::Vector2::zero, canvasMult * world->Radius);
    line->Draw();
}
