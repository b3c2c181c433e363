#pragma once
// The menu's two click sounds, on one audio source of its own: a click cuts off the one before.
#include <memory>

#include "engine/core/Object.h"
#include "foundation/Singleton.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class MenuSounds : public Utilities::Patterns::Singleton<MenuSounds> {
public:
    enum class SoundType : int { Simple = 0, Back = 1 };

    std::shared_ptr<engine::AudioClip> ButtonSimple;
    std::shared_ptr<engine::AudioClip> ButtonBack;

    // Plays the clip of the kind; an unset clip plays nothing.
    void Play(SoundType type);

protected:
    void Start() override;

private:
    engine::Ref<engine::AudioSource> _source;
};
