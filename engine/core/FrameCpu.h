#pragma once
// CPU time the calling thread spends in each frame, for the benches and the window's
// frame report: mean and 99th percentile in milliseconds.
#include <cstddef>
#include <vector>

namespace engine {

// The calling thread's CPU time in milliseconds.
double ThreadCpuMilliseconds();

class FrameCpuRecorder {
public:
    void Begin() { _began = ThreadCpuMilliseconds(); }
    void End() { _frames.push_back(ThreadCpuMilliseconds() - _began); }
    std::size_t frames() const { return _frames.size(); }
    double meanMs() const;
    // The share p (0..1) of the frames took at most this long.
    double percentileMs(double p) const;

private:
    double _began = 0.0;
    std::vector<double> _frames;
};

}  // namespace engine
