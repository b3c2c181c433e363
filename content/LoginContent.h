#pragma once
// The "Login" scene's online side: the login manager with the templates of the backend hub and
// of the analytics wrapper.
namespace content {

inline constexpr const char* BackendHubPath = "Online/GameSparksManager";
inline constexpr const char* AnalyticsPath = "Online/FireBaseInstance";

struct MenuScene;

// Registers the two templates (once) and builds the login manager, and the popup notification
// the run keeps across scenes when there is none yet.
void BuildLoginManager(MenuScene& scene);

}  // namespace content
