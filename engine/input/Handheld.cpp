/*
 * Records each vibration request in counters shared by the whole process, which stay until they
 * are reset.
 */
#include "engine/input/Handheld.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool g_canVibrate = true;
int g_count = 0;
int g_last = 0;
long long g_total = 0;
}  // namespace

void Handheld::Vibrate(int milliseconds) {
    // Clamping comes before the counting, so Vibrate(-5) adds one to the count and nothing to the
    // total.
    if (milliseconds < 0) milliseconds = 0;
    ++g_count;
    g_last = milliseconds;
    g_total += milliseconds;
    Log::Info("vibrate " + std::to_string(milliseconds) + " ms");
}

bool Handheld::canVibrate() { return g_canVibrate; }
void Handheld::SetCanVibrate(bool can) { g_canVibrate = can; }
int Handheld::vibrationCount() { return g_count; }
int Handheld::lastVibrationMilliseconds() { return g_last; }
long long Handheld::totalVibrationMilliseconds() { return g_total; }
// Leaves g_canVibrate as it was set.
void Handheld::ResetVibrationCounters() {
    g_count = 0;
    g_last = 0;
    g_total = 0;
}

}  // namespace engine
