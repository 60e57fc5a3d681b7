// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory's index of its sources' words, in the `words` table: for each key (a word's first
// bytes with its language, hashed) the ids of the segments holding it, in chunks of varint
// differences. A batch's changes to it are gathered, on a thread of their own once the batch is
// large, and written at the batch's end, so that inserting segments never waits for them.
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BatchHandOver.h"
#include "Sqlite.h"

namespace murvo::memory {

// Hands each segment id of a chunk of postings to `take`, in order.
template <typename Take>
void ForEachPosting(std::string_view bytes, Take take) {
    std::int64_t id = 0;
    std::uint64_t value = 0;
    int shift = 0;
    for (const char byte : bytes) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(byte) & 0x7F) << shift;
        if (static_cast<unsigned char>(byte) & 0x80) {
            shift += 7;
            continue;
        }
        // Each difference is zigzag coded: its sign in the lowest bit.
        id += static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
        take(id);
        value = 0;
        shift = 0;
    }
}

class PendingIndex {
public:
    PendingIndex();
    // A batch given up: its changes are dropped.
    ~PendingIndex();
    PendingIndex(const PendingIndex&) = delete;
    PendingIndex& operator=(const PendingIndex&) = delete;

    // Segment `id`'s source (in `language`, the first part of its tag: keys are of one language)
    // is new, or replaces `replacedSource`, whose keys it no longer holds.
    void Change(std::int64_t id, std::string_view language, std::string_view source,
                std::optional<std::string_view> replacedSource);
    // Writes every change into `db`'s index, within the caller's transaction.
    void Write(sql::Database& db);

private:
    // The postings to add and to remove, by key, until they are written.
    class Postings {
    public:
        void Add(std::int64_t token, std::int64_t id);
        void Remove(std::int64_t token, std::int64_t id);
        void Write(sql::Database& db);

    private:
        void RemoveStored(sql::Database& db, std::int64_t token, const std::unordered_set<std::int64_t>& ids);
        struct Pending {
            std::int64_t last = 0;
            std::string deltas;
        };
        std::unordered_map<std::int64_t, Pending> added_;
        std::unordered_map<std::int64_t, std::unordered_set<std::int64_t>> removed_;
    };

    // Changes with their texts in one buffer, so that a batch is allocated once, not for each.
    struct SourceChange {
        std::int64_t id = 0;
        std::string language;
        std::size_t sourceAt = 0;
        std::size_t sourceSize = 0;
        bool replaced = false;
        std::size_t replacedAt = 0;
        std::size_t replacedSize = 0;
    };
    struct Batch {
        std::vector<SourceChange> changes;
        std::string texts;
        void clear() {
            changes.clear();
            texts.clear();
        }
    };

    void Apply(const Batch& batch);
    void Hand();
    void Work();

    Postings postings_;
    Batch gathering_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint64_t> replacedKeys_;

    // The thread that applies handed changes, started once a batch fills; what stopped it.
    BatchHandOver<Batch> handOver_;
    std::thread worker_;
    std::exception_ptr failure_;
    // Batches the worker applied, for the next to fill again.
    std::mutex sparesMutex_;
    std::vector<Batch> spares_;
};

}  // namespace murvo::memory
