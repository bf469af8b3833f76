// SPDX-License-Identifier: MIT
// Small helpers shared by the benchmarks: a monotonic clock in microseconds and medians.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sorvane::bench {

inline double nowUs() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread: what a piece of work costs, whatever else the machine runs.
inline double threadCpuUs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e6 * static_cast<double>(now.tv_sec) + 1e-3 * static_cast<double>(now.tv_nsec);
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace sorvane::bench
