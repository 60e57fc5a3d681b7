// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small questions about byte strings that the file formats ask of their texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace murvo {

// Whether `text` holds `byte` anywhere.
inline bool Holds(std::string_view text, char byte) {
    return !text.empty() && std::memchr(text.data(), byte, text.size()) != nullptr;
}

// The longest run CountInRun takes: its one-byte sums cannot overflow.
inline constexpr std::size_t kCountLanes = 32;
inline constexpr std::size_t kCountRun = kCountLanes * 255;

// How often `byte` occurs in `run`, which is at most kCountRun bytes long. The bytes are counted
// in lanes of one-byte sums, which the compiler turns into wide comparisons.
inline std::size_t CountInRun(std::string_view run, char byte) {
    std::uint8_t lanes[kCountLanes] = {};
    std::size_t i = 0;
    for (; i + kCountLanes <= run.size(); i += kCountLanes)
        for (std::size_t lane = 0; lane < kCountLanes; ++lane)
            lanes[lane] = static_cast<std::uint8_t>(lanes[lane] + (run[i + lane] == byte));
    std::size_t count = 0;
    for (; i < run.size(); ++i) count += run[i] == byte ? 1 : 0;
    for (const std::uint8_t lane : lanes) count += lane;
    return count;
}

// How often `byte` occurs in `text`.
inline std::uint64_t CountOf(std::string_view text, char byte) {
    std::uint64_t count = 0;
    for (std::size_t start = 0; start < text.size(); start += kCountRun)
        count += CountInRun(text.substr(start, kCountRun), byte);
    return count;
}

}  // namespace murvo
