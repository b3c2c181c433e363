#pragma once
// The developer tools' window: opened and closed with a key in a windowed run, it lists the
// tool components of the loaded scenes with their controls and their editor commands (the
// operations a designer runs by hand; the game never calls them), and while it is open the
// engine's gizmo step draws the components' gizmos.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/KeyCode.h"

// A component whose operations a designer runs from the tools window.
class IEditorCommands {
public:
    struct Command {
        std::string Name;
        std::function<void()> Run;
    };
    virtual ~IEditorCommands() = default;
    virtual std::vector<Command> EditorCommands() = 0;
};

class DeveloperTools : public engine::Component {
public:
    static constexpr const char* WindowTitle = "Developer tools";
    engine::KeyCode ToggleKey = engine::KeyCode::F1;

    bool IsOpen() const { return _open; }
    void SetOpen(bool open);
    void Update() override;
    // The window's contents; inside the interface frame.
    void DrawWindow();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _open = false;
    engine::SubscriptionId _gui = 0;
    bool _subscribed = false;
};

// Once per run, after the first scene has loaded: the tools' object (kept across scene loads)
// with the on-screen log, the screenshot harness and the serialization check, and the remote
// position marker's drawing.
void InstallDeveloperTools();
