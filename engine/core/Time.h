#pragma once
// Frame clocks of the current engine. Game time is scaled by timeScale; real time is not.
namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeSinceLevelLoad();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
    static bool inFixedTimeStep();
    // Longest scaled frame time; longer frames are treated as this long.
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace engine
