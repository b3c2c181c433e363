/*
 * Signs the listener up with the current audio system while enabled, remembering which one so that
 * disabling leaves that same system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::OnEnable() {
    _system = AudioSystem::Current();
    if (_system) _system->Register(*this);
}

void AudioListener::OnDisable() {
    if (_system) _system->Unregister(*this);
    _system = nullptr;
}

}  // namespace engine
