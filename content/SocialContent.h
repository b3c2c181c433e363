#pragma once
// The main menu's match search, social canvas (team, friends and invites tabs) and
// friend-request notices, with the templates of a friend's card and of a friends-list row.
namespace engine {
class GameObject;
namespace ui {
class Button;
}
}  // namespace engine

namespace content {

inline constexpr const char* FriendCardPath = "Social/UserProfileUiSmall";
inline constexpr const char* FriendRowPath = "Social/UserProfileUi";

struct MenuScene;

// The social canvas over the main menu's canvas ("MainMenuCanvas", made before), the button that
// opens it and the friend-request notices.
void BuildSocialMenu(MenuScene& scene);
// The match search on the play page: the find and cancel buttons press with their animation,
// `searching` shows while a search runs, and an invite popup waits for a rank-up.
void BuildMatchSearch(engine::GameObject& page, engine::ui::Button& find, engine::ui::Button& cancel,
                      engine::GameObject& searching);

}  // namespace content
