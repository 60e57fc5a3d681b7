// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundWriter.h"

#include <cerrno>
#include <system_error>

namespace murvo {

// Passes filled blocks from the thread that writes into the buffer to a second thread that puts
// them out, and takes emptied blocks back. Three blocks circulate: one being filled, the others
// queued, being written or free, so a fast producer waits once none is free. The mutex guards the
// queues and flags, and one condition variable signals every change. If no thread starts, the same
// calls write directly.
BackgroundWriter::BackgroundWriter(std::ostream& out) : out_(out) {
    filling_.bytes.reset(new char[kBlockSize]);
    for (std::size_t i = 1; i < kBlocks; ++i) free_.push_back({std::unique_ptr<char[]>(new char[kBlockSize]), 0});
    setp(filling_.bytes.get(), filling_.bytes.get() + kBlockSize);
    try {
        thread_ = std::thread([this] { WriteBlocks(); });
    } catch (const std::system_error&) {
        // Without a thread of its own, each block is written when it is handed off.
    }
}

BackgroundWriter::~BackgroundWriter() {
    sync();
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

BackgroundWriter::int_type BackgroundWriter::overflow(int_type byte) {
    HandOff();
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

void BackgroundWriter::HandOff() {
    // A block from the free list still carries its old size, so the size is set here, at each
    // hand-off.
    filling_.size = static_cast<std::size_t>(pptr() - pbase());
    if (!thread_.joinable()) {
        Write(filling_);
    } else if (filling_.size > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        full_.push_back(std::move(filling_));
        changed_.notify_all();
        changed_.wait(lock, [this] { return !free_.empty(); });
        filling_ = std::move(free_.back());
        free_.pop_back();
    }
    setp(filling_.bytes.get(), filling_.bytes.get() + kBlockSize);
}

int BackgroundWriter::sync() {
    HandOff();
    std::unique_lock<std::mutex> lock(mutex_);
    // A block being written is in neither queue, so an empty full_ alone does not mean the stream
    // is idle.
    changed_.wait(lock, [this] { return full_.empty() && !writing_; });
    // The thread is idle: the stream is this thread's to flush.
    if (!failed_) {
        errno = 0;
        if (!out_.flush()) {
            failed_ = true;
            error_ = errno;
        }
    }
    if (!failed_) return 0;
    // errno belongs to each thread, so the number saved by the writing thread is restored for the
    // caller.
    errno = error_;
    return -1;
}

void BackgroundWriter::WriteBlocks() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !full_.empty() || ending_; });
        // Blocks still queued when ending_ is set are written before the thread leaves.
        if (full_.empty()) return;
        Block block = std::move(full_.front());
        full_.pop_front();
        writing_ = true;
        // The lock is released during the slow write, so the next block can be filled and queued
        // meanwhile.
        lock.unlock();
        Write(block);
        lock.lock();
        writing_ = false;
        free_.push_back(std::move(block));
        changed_.notify_all();
    }
}

// Once the stream has failed, the rest is dropped: the failure is told when the writer syncs.
void BackgroundWriter::Write(const Block& block) {
    if (failed_ || block.size == 0) return;
    errno = 0;
    out_.write(block.bytes.get(), static_cast<std::streamsize>(block.size));
    if (out_) return;
    failed_ = true;
    error_ = errno;
}

}  // namespace murvo
