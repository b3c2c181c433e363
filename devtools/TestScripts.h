#pragma once
// Components for test scenes: an on-screen log, a time-scale slider, a frame-rate display, a
// prototype body, mouse rotation for a model viewer, and data-only components for inspector
// tests. Their controls are drawn in the tools interface while it is open (OnGUI); nothing in
// a match uses them.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "units/visual/TextLabel.h"

// A component with controls of its own in the tools interface.
class IToolGui {
public:
    virtual ~IToolGui() = default;
    virtual void OnGUI() = 0;
};

// The last log messages on screen, newest first; warnings are left out.
class TestLog : public engine::Component, public IToolGui {
public:
    // The most entries kept; an exception's stack trace is an entry of its own.
    static constexpr std::size_t MaxEntries = 40;

    std::string myLog;
    std::deque<std::string> myLogQueue;
    engine::Vector2 scrollPos;

    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);
    void OnGUI() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::SubscriptionId _subscription = 0;
    bool _subscribed = false;
};

// A slider for the engine's time scale, applied every frame.
class TimeControl : public engine::Component, public IToolGui {
public:
    float _timeScale = 1.0f;

    // "Time Scale: " and the value with one decimal.
    std::string Label() const;
    void OnGUI() override;
    void Update() override;
};

// The mean frame rate of the last half-second intervals and the screen resolution.
class FPSDisplay : public engine::Component {
public:
    float updateInterval = 0.5f;
    float timeleft = 0.0f;
    float accum = 0.0f;
    int frames = 0;
    std::vector<float> fpsByTime;

    void Update() override;

protected:
    void Start() override;

private:
    engine::Ref<TextLabel> _text;
};

// A prototype player body: takes a machine gun after a second and walks where the input
// controller's move stick points (per frame, not per second).
class Character : public engine::Component {
public:
    float Speed = 7.0f;

    void Update() override;

protected:
    void Start() override;

private:
    engine::Task GiveWeapon();
};

// Turns its object about the vertical axis while the right mouse button is held.
class AddRotatationByMouse : public engine::Component, public IToolGui {
public:
    static constexpr const char* Hint = "Press Mouse Right and Rotate them by left-right side moving mouse.";
    engine::Quaternion _startRot;
    float _speed = 10.0f;

    void OnGUI() override;
    void Update() override;

protected:
    void Start() override;
};

// Mirrors a world ring onto a canvas: the canvas line is laid on a circle placed and sized as
// the world ring stands over WorldCenter, CanvasCenter's rectangle standing for WorldCenter's
// scale (x across, z up).
class Circle;
namespace engine::ui {
class VectorLine;
}
class TestCircles : public engine::Component {
public:
    static constexpr int Points = 64;

    engine::Ref<::Circle> WorldCircle;
    engine::Ref<engine::ui::VectorLine> CanvasCircle;
    float canvasMult = 1.0f;
    engine::Ref<engine::GameObject> WorldCenter;
    engine::Ref<engine::ui::RectTransform> CanvasCenter;

    void Update() override;

protected:
    void Start() override;
};

// Data for inspector tests; no behaviour.
struct ColorPoint {
    engine::Color color;
    engine::Vector3 position;
};

class ListTester : public engine::Component {
public:
    std::vector<int> integers;
    std::vector<engine::Vector3> vectors;
    std::vector<ColorPoint> colorPoints;
    std::vector<engine::Ref<engine::GameObject>> objects;
    int notAList = 0;
};

class ColorPointTester : public engine::Component {
public:
    ColorPoint point;
    std::vector<ColorPoint> points;
    engine::Vector3 vector;
    std::vector<engine::Vector3> vectors;
};
