#pragma once
// The developer tools' window: opened and closed with a key in a windowed run, it lists the
// tool components of the loaded scenes with their controls and their editor commands (the
// operations a designer runs by hand; the game never calls them), and while it is open the
// engine's gizmo step draws the components' gizmos.
#include <functional>
#include <map>
#include <optional>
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

    // A tool the window offers to add to the loaded scene: made in the active scene by Add,
    // which returns the tool's component.
    struct ToolKind {
        std::string Name;
        std::string Hint;
        std::function<engine::Component*()> Add;
    };
    // Every tool of the developer tools, in the window's order; the content may replace a
    // kind's Add to give the tool the templates and objects of the game's scenes.
    static std::vector<ToolKind>& ToolKinds();
    static void ReplaceTool(const std::string& name, std::function<engine::Component*()> add);
    static const ToolKind* FindTool(const std::string& name);
    // Adds the named tool to the active scene; nothing when there is no such tool.
    engine::Component* AddTool(const std::string& name);

    // Where the window drew a button or a header ("header " + its label) the last time it was
    // drawn (window pixels, origin at the top-left): a test presses it as a designer would.
    struct ScreenBox {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    std::optional<ScreenBox> ButtonBox(const std::string& label) const;

    bool IsOpen() const { return _open; }
    void SetOpen(bool open);
    void Update() override;
    // The window's contents; inside the interface frame.
    void DrawWindow();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Button(const std::string& label, const std::string& id);
    bool Header(const std::string& label, int flags);

    std::map<std::string, ScreenBox> _buttons;
    bool _open = false;
    engine::SubscriptionId _gui = 0;
    bool _subscribed = false;
};

// Once per run, after the first scene has loaded: the tools' object (kept across scene loads)
// with the on-screen log, the screenshot harness and the serialization check, and the remote
// position marker's drawing. Every other tool is added from the window.
void InstallDeveloperTools();
