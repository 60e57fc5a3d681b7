#pragma once
// Collects small pieces of output into large blocks, so that a million short lines reach the
// stream in a few big writes instead of one call per text.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace murvo {

class BufferedOutput {
public:
    explicit BufferedOutput(std::ostream& out) : out_(out) { buffer_.reserve(kBlockSize); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    void Append(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > kBlockSize) {
            WriteBuffer();
            // A piece larger than a block goes straight through.
            if (bytes.size() >= kBlockSize) {
                out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return;
            }
        }
        buffer_.append(bytes);
    }
    void AppendLine(std::string_view text) {
        Append(text);
        Append("\r\n");
    }
    void AppendWord(std::uint32_t word) {
        const char bytes[4] = {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF),
                               static_cast<char>((word >> 16) & 0xFF), static_cast<char>((word >> 24) & 0xFF)};
        Append(std::string_view(bytes, 4));
    }
    // Writes what is left; true when the stream took every byte.
    bool Finish() {
        WriteBuffer();
        out_.flush();
        return out_.good();
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 20;

    void WriteBuffer() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    std::string buffer_;
};

}  // namespace murvo
