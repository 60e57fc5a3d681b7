// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Batches handed from one thread to another, a few at most waiting, so that the giver runs
// ahead of the taker without holding the whole work in memory.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace murvo::memory {

// A batch is a container of items, or any type with clear().
template <typename Batch>
class BatchHandOver {
public:
    explicit BatchHandOver(std::size_t mostWaiting) : mostWaiting_(mostWaiting) {}

    // Hands `batch` over, leaving it empty, while the taker is behind waiting for room; once the
    // taker stopped, drops it.
    void Give(Batch& batch) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return waiting_.size() < mostWaiting_ || stopped_; });
        if (!stopped_) waiting_.push_back(std::move(batch));
        batch.clear();
        ready_.notify_one();
    }

    // No batch comes after those given.
    void Finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        ready_.notify_one();
    }

    // The taker wants no more: a giver waiting for room goes on, and what is given is dropped.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        waiting_.clear();
        room_.notify_all();
        ready_.notify_all();
    }

    // Waits for the next batch: false once all are taken after Finish, or after Stop.
    bool Take(Batch& batch) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !waiting_.empty() || finished_ || stopped_; });
        if (stopped_ || waiting_.empty()) return false;
        batch = std::move(waiting_.front());
        waiting_.pop_front();
        room_.notify_one();
        return true;
    }

private:
    const std::size_t mostWaiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<Batch> waiting_;
    bool finished_ = false;
    bool stopped_ = false;
};

}  // namespace murvo::memory
