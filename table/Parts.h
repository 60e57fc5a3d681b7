#pragma once
// Work on a large table split into parts, the parts done side by side.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace murvo {

// How many parts a table of `rows` rows is split into: one when it is too small to be worth
// the threads.
inline std::size_t PartsFor(std::size_t rows) {
    constexpr std::size_t kRowsPerPart = std::size_t{1} << 16;
    return rows < kRowsPerPart ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Runs `work(part)` for every part below `parts`, the first on this thread, the rest on threads
// of their own.
template <class Work>
void InParts(std::size_t parts, const Work& work) {
    std::vector<std::thread> workers;
    for (std::size_t part = 1; part < parts; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& worker : workers) worker.join();
}

}  // namespace murvo
