// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stream buffer that hands its bytes to another stream on a thread of its own, in large
// blocks, so that making the next block overlaps the system's copy of the last one.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <thread>
#include <vector>

namespace murvo {

class BackgroundWriter : public std::streambuf {
public:
    explicit BackgroundWriter(std::ostream& out);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter() override;

protected:
    int_type overflow(int_type byte) override;
    // Waits until `out` has taken every byte so far and flushes it: 0, or -1 when it failed,
    // errno then telling why.
    int sync() override;

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 19;
    static constexpr std::size_t kBlocks = 3;

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    // Queues the block being filled and starts on a free one.
    void HandOff();
    void WriteBlocks();
    void Write(const Block& block);

    std::ostream& out_;
    Block filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> full_;
    std::vector<Block> free_;
    bool writing_ = false;
    bool ending_ = false;
    bool failed_ = false;
    int error_ = 0;
    std::thread thread_;
};

}  // namespace murvo
