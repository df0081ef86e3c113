#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Median, min and max of repeated runs, in milliseconds.
struct Sample {
    double median = 0, min = 0, max = 0;
};

inline Sample fromTimes(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Each action in turn, round after round, so that a drift of the machine
// (another program's load, NetworkManager's own pace) falls on all of them
// alike and a ratio between two of them stays fair.
inline std::vector<Sample> measureSideBySide(int warmup, int runs, const std::vector<std::function<void()>>& actions)
{
    for (int i = 0; i < warmup; ++i) {
        for (const auto& action : actions) {
            action();
        }
    }
    std::vector<std::vector<double>> times(actions.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t a = 0; a < actions.size(); ++a) {
            const auto start = std::chrono::steady_clock::now();
            actions[a]();
            times[a].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<Sample> samples;
    for (auto& series : times) {
        samples.push_back(fromTimes(std::move(series)));
    }
    return samples;
}

inline Sample measure(int warmup, int runs, const std::function<void()>& action)
{
    return measureSideBySide(warmup, runs, {action}).front();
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
