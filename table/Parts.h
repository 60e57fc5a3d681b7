// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work on a large table split into parts, the parts done side by side.
#include <algorithm>
#include <cstddef>
#include <exception>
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
// of their own; a part that gets no thread (the system has none to give) is done here. Every
// part runs to its end and every thread is joined before InParts returns; then the exception
// of the first part that threw, in part order, comes out of InParts on this thread.
template <class Work>
void InParts(std::size_t parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](std::size_t part) noexcept {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(parts);
        for (std::size_t part = 1; part < parts; ++part) {
            try {
                workers.emplace_back(run, part);
            } catch (...) {
                run(part);
            }
        }
        if (parts > 0) run(0);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace murvo
