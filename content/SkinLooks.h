#pragma once
// The eight character skins as the player sees them: each its own body colour, trim colour and
// pattern. The menu's carousel shows a skin's picture (the character seen from above, as the
// match's camera sees it) and a match unit wears the same look as shapes, so the skin chosen in
// the menu is the one seen on the island.
#include <memory>

#include "engine/math/Color.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace content {

// Seen from above: what the trim draws on the body's top (or around it, for the belt).
enum class SkinPattern { Cap, Ring, Cross, Dots, Visor, Belt, Stripes, Eyes };

struct SkinLook {
    const char* Name;
    engine::Color Body;
    engine::Color Trim;
    SkinPattern Pattern;
};

inline constexpr int SkinCount = 8;

// The look of a skin; an index outside 0 to 7 gives skin 0's, as a match does.
const SkinLook& SkinLookOf(int index);

// The skin seen from above, as a picture of 128 x 128 pixels (the same for every call).
std::shared_ptr<engine::Sprite> SkinPicture(int index);
// The picture of a locked slot: a grey body with a keyhole.
std::shared_ptr<engine::Sprite> LockedSkinPicture();

// The look as shapes under `visual`, in the space of the character's standing body (a cylinder
// of radius 0.5 from y = -1 to 1): the body and its trim pieces, every renderer named
// "astronaut" so the grass stealth fades the whole skin. Returns the body's object.
engine::GameObject* BuildSkinModel(engine::GameObject& visual, int index);

}  // namespace content
