#pragma once
// Device vibration. The desktop has no motor: a vibration is logged and counted, so tests
// can check what would have vibrated.
namespace engine {

class Handheld {
public:
    // Negative durations count as 0 ms.
    static void Vibrate(int milliseconds);
    // True by default (the desktop stands in for a phone); tests may switch it off.
    static bool canVibrate();
    static void SetCanVibrate(bool can);

    static int vibrationCount();
    static int lastVibrationMilliseconds();
    static long long totalVibrationMilliseconds();
    static void ResetVibrationCounters();
};

}  // namespace engine
