/*
 * Start caches the audio source and Play does nothing until then; any type other than Back gets
 * the simple clip.
 */
#include "presentation/audio/MenuSounds.h"

#include "engine/audio/AudioSource.h"

void MenuSounds::Start() { _source = GetComponent<engine::AudioSource>(); }

void MenuSounds::Play(SoundType type) {
    const std::shared_ptr<engine::AudioClip>& clip = type == SoundType::Back ? ButtonBack : ButtonSimple;
    engine::AudioSource* source = _source.Get();
    if (!clip || !source) return;
    source->SetClip(clip);
    source->Play();
}
