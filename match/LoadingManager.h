#pragma once
// The one scene loader: the three scene kinds behind a loading screen with a percentage, the
// immediate load of "Empty" for the failure paths, and the return to the menu when the
// application is paused or resumed during a match.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/ui/Text.h"
#include "foundation/CustomArray.h"
#include "foundation/Singleton.h"

class LoadingManager : public Utilities::Patterns::Singleton<LoadingManager> {
public:
    enum class SceneType : int { Login = 0, Menu = 1, Battle = 2 };

    static constexpr const char* LoginScene = "Login";
    static constexpr const char* MenuScene = "MainMenu";
    static constexpr const char* BattleScene = "MainLevelMap";
    static constexpr const char* EmptyScene = "Empty";

    engine::Ref<engine::GameObject> LoadingBg;
    engine::Ref<engine::GameObject> LoadingCircle;
    engine::Ref<engine::ui::Text> LoadingText;

    // Throws ArgumentOutOfRangeException for "type" with the value, for a value that names no
    // scene; nothing is loaded then.
    void AsyncLoad(SceneType type);
    // "Empty" at once, without the loading screen.
    void LoadEmpty();

    static std::string SceneName(SceneType type);
    static std::string LoadingLine(float percent);

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Task ProcessLoading(std::shared_ptr<engine::AsyncOperation> load);
    void SetText(const std::string& text);
    void SetScreenActive(bool active);

    // The running menu load: a pause or resume while it runs starts no other.
    std::shared_ptr<engine::AsyncOperation> _menuLoad;
};

// A component with no behaviour.
class LoadLevel : public engine::Component {
public:
    engine::EventList<> BeforeLoad;
    int LoadedLevel = 0;

    void LoadNewLevel() {}
    void LoadNewLevel(int) {}
};
