// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects small pieces of output into large blocks, so that a million short lines reach the
// stream in a few big writes instead of one call per text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

namespace murvo {

class BufferedOutput {
public:
    // `expectedSize`, the whole output's size or a bound on it, keeps a small output from
    // taking a whole block of memory.
    BufferedOutput(std::ostream& out, std::uint64_t expectedSize)
        : out_(out),
          capacity_(static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedSize, 64, kBlockSize))),
          buffer_(new char[capacity_ + kShortText]) {}
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    void Append(std::string_view bytes) {
        if (!MakeRoom(bytes)) return;
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void AppendLine(std::string_view text) {
        if (used_ + text.size() + 2 > capacity_) {
            Append(text);
            Append("\r\n");
            return;
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        buffer_[used_++] = '\r';
        buffer_[used_++] = '\n';
    }
    // The same, for a text followed in memory by at least `readable` bytes from its start:
    // a short one is copied in one fixed-size move, which is faster than a call that first
    // asks how long it is, and the bytes moved past its end are written over.
    void AppendLine(std::string_view text, std::size_t readable) {
        if (text.size() > kShortText || readable < kShortText || used_ + text.size() + 2 > capacity_) {
            AppendLine(text);
            return;
        }
        std::memcpy(buffer_.get() + used_, text.data(), kShortText);
        used_ += text.size();
        buffer_[used_++] = '\r';
        buffer_[used_++] = '\n';
    }
    // `text` and one NUL after it.
    void AppendNulTerminated(std::string_view text) {
        if (used_ + text.size() + 1 > capacity_) {
            Append(text);
            Append(std::string_view("\0", 1));
            return;
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        buffer_[used_++] = '\0';
    }
    void AppendWord(std::uint32_t word) {
        const char bytes[4] = {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF),
                               static_cast<char>((word >> 16) & 0xFF), static_cast<char>((word >> 24) & 0xFF)};
        if (used_ + 4 > capacity_) {
            Append(std::string_view(bytes, 4));
            return;
        }
        std::memcpy(buffer_.get() + used_, bytes, 4);
        used_ += 4;
    }
    // Writes what is left; true when the stream took every byte.
    bool Finish() {
        WriteBuffer();
        out_.flush();
        return out_.good();
    }

private:
    // Blocks of a size that stays in the processor's cache between filling and writing.
    static constexpr std::size_t kBlockSize = 1 << 18;
    // The longest text that AppendLine moves in one fixed-size copy; the buffer has this much
    // room past its capacity, so the copy never passes its end.
    static constexpr std::size_t kShortText = 64;

    // False when `bytes` went straight to the stream, being larger than a block.
    bool MakeRoom(std::string_view bytes) {
        if (used_ + bytes.size() <= capacity_) return true;
        WriteBuffer();
        if (bytes.size() < capacity_) return true;
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return false;
    }
    void WriteBuffer() {
        out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    std::ostream& out_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace murvo
