/*
 * Reads and writes the four player switches through two shared helpers, so they all treat missing
 * and stored values alike, and defines the static screen values, which start zeroed and false.
 */
#include "foundation/StaticVariableHolder.h"

#include "engine/core/Settings.h"

StaticVariableHolder::ScreenResolution StaticVariableHolder::nativeResolution{};
bool StaticVariableHolder::ResolutionSetuped = false;

namespace {
bool Read(const char* key) {
    if (!engine::Settings::HasKey(key)) {
        // A getter can therefore change the store: the first read of a missing key leaves 1 there,
        // and later reads compare the stored number, so 0 or 2 reads as off.
        engine::Settings::SetInt(key, 1);
        return true;
    }
    return engine::Settings::GetInt(key) == 1;
}
// The store persists on its own schedule; a setter does not force a write.
void Write(const char* key, bool on) { engine::Settings::SetInt(key, on ? 1 : 0); }
}  // namespace

bool StaticVariableHolder::SoundSetting() { return Read("SoundSetting"); }
void StaticVariableHolder::SetSoundSetting(bool on) { Write("SoundSetting", on); }
bool StaticVariableHolder::MusicSettings() { return Read("MusicSetting"); }
void StaticVariableHolder::SetMusicSettings(bool on) { Write("MusicSetting", on); }
bool StaticVariableHolder::ShadowSettings() { return Read("ShadowSettings"); }
void StaticVariableHolder::SetShadowSettings(bool on) { Write("ShadowSettings", on); }
bool StaticVariableHolder::EffectsSettings() { return Read("EffectsSettings"); }
void StaticVariableHolder::SetEffectsSettings(bool on) { Write("EffectsSettings", on); }
