#pragma once
// The four on/off player settings, kept as 0/1 integers in the settings store, and two values
// about the screen that live only for the run.
class StaticVariableHolder {
public:
    // Width, height and refresh rate of a screen mode.
    struct ScreenResolution {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    // Each getter reads "on" for a stored 1 and "off" for any other value; an absent key is
    // written as 1 first, so the store always shows what the game used.
    static bool SoundSetting();
    static void SetSoundSetting(bool on);
    // Stored under "MusicSetting" (singular), as earlier builds wrote it.
    static bool MusicSettings();
    static void SetMusicSettings(bool on);
    static bool ShadowSettings();
    static void SetShadowSettings(bool on);
    static bool EffectsSettings();
    static void SetEffectsSettings(bool on);

    // Recorded by the frame-rate and resolution component once per run.
    static ScreenResolution nativeResolution;
    static bool ResolutionSetuped;
};
