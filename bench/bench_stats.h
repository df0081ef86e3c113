#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Median, min and max of repeated runs, in milliseconds.
struct Sample {
    double median = 0, min = 0, max = 0;
};

inline Sample measure(int warmup, int runs, const std::function<void()>& action)
{
    for (int i = 0; i < warmup; ++i) {
        action();
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

inline Sample fromTimes(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

inline void printRow(const std::string& name, const Sample& s, const Sample* floor, const char* target)
{
    std::printf("| %-46s | %8.1f | %8.1f | %8.1f |", name.c_str(), s.median, s.min, s.max);
    if (floor != nullptr && floor->median > 0) {
        std::printf(" %8.1f | %6.2f | %-8s |\n", floor->median, s.median / floor->median, target);
    } else {
        std::printf(" %8s | %6s | %-8s |\n", "", "", target);
    }
    std::fflush(stdout);
}
