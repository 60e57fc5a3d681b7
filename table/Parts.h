#pragma once
// Work on a large table split into parts, the parts done side by side.
#include <algorithm>
#include <cstddef>
#include <system_error>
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
// of their own. A part that gets no thread (the system has none to give) is done here; the
// threads are joined however this ends, so an exception from a part done here comes out of
// InParts once they are.
template <class Work>
void InParts(std::size_t parts, const Work& work) {
    std::vector<std::jthread> workers;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            workers.emplace_back(work, part);
        } catch (const std::system_error&) {
            work(part);
        }
    }
    work(0);
}

}  // namespace murvo
