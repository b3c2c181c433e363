/*
 * Reads the calling thread's CPU clock and reduces the recorded frame times to a mean and
 * percentiles, giving 0 when nothing was recorded.
 */
#include "engine/core/FrameCpu.h"

#include <algorithm>
#include <ctime>
#include <numeric>

namespace engine {

double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double FrameCpuRecorder::meanMs() const {
    if (_frames.empty()) return 0.0;
    return std::accumulate(_frames.begin(), _frames.end(), 0.0) / static_cast<double>(_frames.size());
}

double FrameCpuRecorder::percentileMs(double p) const {
    if (_frames.empty()) return 0.0;
    std::vector<double> sorted = _frames;
    // Rounds down: 4 frames at p 0.5 give 1.5, so index 1, the second fastest.
    const auto at = static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1));
    // Reorders its input, hence the copy.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    return sorted[at];
}

}  // namespace engine
