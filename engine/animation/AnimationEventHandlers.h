#pragma once
// How a component answers animation events: mix this in and fill the table by name. The int
// is the event's int parameter (0 when it carries none); handlers without one ignore it.
//
//   class CharacterAnimation : public engine::Component, public engine::AnimationEventHandlers {
//   public:
//       CharacterAnimation() {
//           animationEvents["Footstep"] = [this](int foot) { Footstep(foot); };
//       }
//   };
//
// An event goes to every component of the animator's object whose table has its name, in
// component order, disabled components included (as contacts are).
#include <functional>
#include <map>
#include <string>

namespace engine {

class AnimationEventHandlers {
public:
    virtual ~AnimationEventHandlers() = default;
    std::map<std::string, std::function<void(int)>, std::less<>> animationEvents;
};

}  // namespace engine
