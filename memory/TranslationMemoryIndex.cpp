// SPDX-License-Identifier: GPL-3.0-or-later
#include "TranslationMemoryIndex.h"

#include <algorithm>
#include <iterator>

#include "MatchText.h"

namespace murvo::memory {

namespace {

// A chunk of postings stays within one database page.
constexpr std::size_t kChunkBytes = 3000;
// Changes gathered before they go to the worker; a smaller batch is applied where it was made.
constexpr std::size_t kHandedChanges = 4096;
// The same limit caps the emptied batches kept in `spares_`: 8 of 4096 changes, so buffers for at
// most 32768 changes stay allocated for reuse.
constexpr std::size_t kMostHandedWaiting = 8;

// Seven bits a byte, lowest first, with the high bit set while more follow. 300 becomes AC 02: the
// cast keeps its low byte 2C with the high bit set, then 300 >> 7 leaves 2. Zero still takes one
// byte.
void AppendVarint(std::string& bytes, std::uint64_t value) {
    while (value >= 0x80) {
        bytes += static_cast<char>(value | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
}

// A signed difference as an unsigned number with its sign in the lowest bit.
std::uint64_t ZigZag(std::int64_t value) {
    // The right shift gives all ones for a negative value and zero otherwise, so 5 becomes 10 and
    // -5 becomes 9. Small steps backwards stay short too, and ids need not ascend.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// The ids as one chunk's postings, the first from 0.
std::string EncodedChunk(const std::vector<std::int64_t>& ids) {
    // Ids 100, 103, 101 differ by 100, 3, -2, zigzag to 200, 6, 3 and take four bytes: C8 01 06
    // 03.
    std::string bytes;
    std::int64_t last = 0;
    for (const std::int64_t id : ids) {
        AppendVarint(bytes, ZigZag(id - last));
        last = id;
    }
    return bytes;
}

}  // namespace

void PendingIndex::Postings::Add(std::int64_t token, std::int64_t id) {
    // A key removed earlier in the batch and held again is still there: nothing to add.
    if (!removed_.empty()) {
        // The erased set may stay behind empty; `Write` skips such a key.
        const auto removed = removed_.find(token);
        if (removed != removed_.end() && removed->second.erase(id) != 0) return;
    }
    // Each key's differences start from 0 and use the stored coding, so `ForEachPosting` can
    // replay them in `Write`.
    Pending& pending = added_[token];
    AppendVarint(pending.deltas, ZigZag(id - pending.last));
    pending.last = id;
}

// Only notes the pair. An id added earlier in the same batch stays in `added_`, and `Write` leaves
// it out when it replays the differences.
void PendingIndex::Postings::Remove(std::int64_t token, std::int64_t id) { removed_[token].insert(id); }

void PendingIndex::Postings::RemoveStored(sql::Database& db, std::int64_t token,
                                          const std::unordered_set<std::int64_t>& ids) {
    struct Chunk {
        std::int64_t rowId;
        std::string bytes;
    };
    // All chunks are read before any is changed, so no row is updated or deleted while the SELECT
    // still steps through them.
    std::vector<Chunk> chunks;
    {
        sql::Statement select(db, "SELECT id, postings FROM words WHERE token = ?1 ORDER BY chunk");
        select.Bind(1, token);
        while (select.Step()) chunks.push_back({select.Integer(0), std::string(select.Blob(1))});
    }
    sql::Statement update(db, "UPDATE words SET count = ?2, last = ?3, postings = ?4 WHERE id = ?1");
    sql::Statement remove(db, "DELETE FROM words WHERE id = ?1");
    std::vector<std::int64_t> kept;
    for (const Chunk& chunk : chunks) {
        kept.clear();
        bool removedAny = false;
        ForEachPosting(chunk.bytes, [&](std::int64_t id) {
            if (ids.count(id) != 0) removedAny = true;
            else kept.push_back(id);
        });
        // A chunk without a removed id is not rewritten. The others are encoded anew, since the id
        // after a removed one needs a new difference: 10, 12, 15 without 12 goes from 10, 2, 3 to
        // 10, 5.
        if (!removedAny) continue;
        // An emptied chunk's row goes, which also keeps `kept.back()` below from running on an
        // empty vector. The remaining chunks keep their numbers; gaps do no harm, as chunks are
        // only read in order.
        if (kept.empty()) remove.Bind(1, chunk.rowId).Run();
        else
            update.Bind(1, chunk.rowId)
                .Bind(2, static_cast<std::int64_t>(kept.size()))
                .Bind(3, kept.back())
                .BindBlob(4, EncodedChunk(kept))
                .Run();
    }
}

// Takes the removed postings out of the stored chunks, then appends each key's added postings
// to its last chunk, in new chunks when that one is full.
void PendingIndex::Postings::Write(sql::Database& db) {
    static const std::unordered_set<std::int64_t> kNone;
    // Removals go first, because they may rewrite or delete the very chunk that `lastChunk` finds
    // below.
    for (const auto& [token, ids] : removed_)
        if (!ids.empty()) RemoveStored(db, token, ids);
    sql::Statement lastChunk(db,
                             "SELECT id, chunk, count, last, postings FROM words WHERE token = ?1 "
                             "ORDER BY chunk DESC LIMIT 1");
    sql::Statement update(db, "UPDATE words SET count = ?2, last = ?3, postings = ?4 WHERE id = ?1");
    sql::Statement insert(db, "INSERT INTO words(token, chunk, count, last, postings) VALUES(?1, ?2, ?3, ?4, ?5)");
    for (const auto& [token, pending] : added_) {
        const auto removed = removed_.find(token);
        const std::unordered_set<std::int64_t>& dropped = removed == removed_.end() ? kNone : removed->second;
        // These defaults describe a key with nothing stored: no row, chunk 0, and a first id coded
        // from 0.
        std::optional<std::int64_t> rowId;
        std::int64_t chunk = 0;
        std::int64_t count = 0;
        std::int64_t last = 0;
        std::string bytes;
        lastChunk.Bind(1, token);
        if (lastChunk.Step()) {
            rowId = lastChunk.Integer(0);
            chunk = lastChunk.Integer(1);
            count = lastChunk.Integer(2);
            last = lastChunk.Integer(3);
            bytes = lastChunk.Blob(4);
        }
        // SQLite takes new bindings only on a reset statement, and the next key binds this one
        // again.
        lastChunk.Reset();
        const auto writeChunk = [&] {
            if (rowId) update.Bind(1, *rowId).Bind(2, count).Bind(3, last).BindBlob(4, bytes).Run();
            else insert.Bind(1, token).Bind(2, chunk).Bind(3, count).Bind(4, last).BindBlob(5, bytes).Run();
        };
        bool appended = false;
        std::string encoded;
        // Differences are taken anew from the stored chunk's last id. With 500 stored last and
        // 510, 512 pending, the pending 510, 2 is appended as 10, 2.
        ForEachPosting(pending.deltas, [&](std::int64_t id) {
            if (!dropped.empty() && dropped.count(id) != 0) return;
            appended = true;
            encoded.clear();
            AppendVarint(encoded, ZigZag(id - last));
            // At 2998 bytes a two-byte difference still fits; at 2999 it starts a new chunk. The
            // check for empty bytes keeps an empty chunk from being written.
            if (bytes.size() + encoded.size() > kChunkBytes && !bytes.empty()) {
                // Must come before the resets below; `last` still holds the full chunk's final id
                // here. Clearing `rowId` then turns later writes into inserts.
                writeChunk();
                rowId.reset();
                ++chunk;
                count = 0;
                bytes.clear();
                encoded.clear();
                // Coded again from 0, since each chunk is decoded on its own.
                AppendVarint(encoded, ZigZag(id));
            }
            bytes += encoded;
            last = id;
            ++count;
        });
        // The loop writes only chunks that filled up; the one still open is written here. A key
        // whose added ids were all dropped writes nothing.
        if (appended) writeChunk();
    }
    added_.clear();
    removed_.clear();
}

PendingIndex::PendingIndex() : handOver_(kMostHandedWaiting) {}

PendingIndex::~PendingIndex() {
    // Without a worker there is nothing to end. With one, the join is required: destroying a
    // joinable `std::thread` terminates the program.
    if (!worker_.joinable()) return;
    handOver_.Stop();
    worker_.join();
}

void PendingIndex::Change(std::int64_t id, std::string_view language, std::string_view source,
                          std::optional<std::string_view> replacedSource) {
    if (gathering_.changes.empty()) gathering_.changes.reserve(kHandedChanges);
    SourceChange& change = gathering_.changes.emplace_back();
    change.id = id;
    change.language = language;
    // Offsets, not views, because `texts` may move as it grows. A source of 3 bytes replacing one
    // of 4 in an empty batch lies at 0 and the old one at 3.
    change.sourceAt = gathering_.texts.size();
    change.sourceSize = source.size();
    gathering_.texts += source;
    if (replacedSource) {
        // A flag of its own, so that an empty replaced source differs from none.
        change.replaced = true;
        change.replacedAt = gathering_.texts.size();
        change.replacedSize = replacedSource->size();
        gathering_.texts += *replacedSource;
    }
    if (gathering_.changes.size() == kHandedChanges) Hand();
}

void PendingIndex::Write(sql::Database& db) {
    // Once a worker runs, the rest must go through it too, to be applied after the batches before
    // it. After the join `postings_` and `failure_` belong to this thread alone; a failure is
    // rethrown before anything is written to the database.
    if (worker_.joinable()) {
        Hand();
        handOver_.Finish();
        worker_.join();
        if (failure_) std::rethrow_exception(failure_);
    } else {
        Apply(gathering_);
        gathering_.clear();
    }
    postings_.Write(db);
}

// Runs on the worker or, in a batch that never started one, on the caller's thread, never on both
// at once. That is why `postings_` and the key buffers need no lock.
void PendingIndex::Apply(const Batch& batch) {
    const std::string_view texts = batch.texts;
    for (const SourceChange& change : batch.changes) {
        IndexKeyHashes(texts.substr(change.sourceAt, change.sourceSize), change.language, keys_);
        if (!change.replaced) {
            for (const std::uint64_t key : keys_) postings_.Add(static_cast<std::int64_t>(key), change.id);
            continue;
        }
        // A replaced segment keeps the keys its sources share, loses those only the old one held.
        IndexKeyHashes(texts.substr(change.replacedAt, change.replacedSize), change.language, replacedKeys_);
        std::vector<std::uint64_t> differing;
        // Both key lists must be sorted alike for `set_difference`. With old keys 3, 5, 9 and new
        // keys 5, 9, 12, key 12 is added, 3 is removed, and 5 and 9 are left alone.
        std::set_difference(keys_.begin(), keys_.end(), replacedKeys_.begin(), replacedKeys_.end(),
                            std::back_inserter(differing));
        for (const std::uint64_t key : differing) postings_.Add(static_cast<std::int64_t>(key), change.id);
        differing.clear();
        std::set_difference(replacedKeys_.begin(), replacedKeys_.end(), keys_.begin(), keys_.end(),
                            std::back_inserter(differing));
        for (const std::uint64_t key : differing) postings_.Remove(static_cast<std::int64_t>(key), change.id);
    }
}

void PendingIndex::Hand() {
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    // `Write` may come right after a full batch went over, with nothing gathered since.
    if (gathering_.changes.empty()) return;
    handOver_.Give(gathering_);
    // The worker puts batches into `spares_` while this thread takes them out.
    std::lock_guard lock(sparesMutex_);
    if (!spares_.empty()) {
        gathering_ = std::move(spares_.back());
        spares_.pop_back();
    }
}

void PendingIndex::Work() {
    Batch batch;
    while (handOver_.Take(batch)) {
        try {
            Apply(batch);
        } catch (...) {
            // Seen by Write after the join; the giver is let go on.
            failure_ = std::current_exception();
            handOver_.Stop();
            return;
        }
        batch.clear();
        std::lock_guard lock(sparesMutex_);
        if (spares_.size() < kMostHandedWaiting) spares_.push_back(std::move(batch));
        // A moved-from batch has no specified content, so the next `Take` gets a fresh one. When
        // the spares are full, this frees the old buffers instead.
        batch = Batch();
    }
}

}  // namespace murvo::memory
