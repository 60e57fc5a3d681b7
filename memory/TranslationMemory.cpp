// SPDX-License-Identifier: GPL-3.0-or-later
#include "TranslationMemory.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "Sqlite.h"
#include "TranslationMemoryIndex.h"

namespace murvo::memory {

namespace {

// "MRM1": tells a memory from any other SQLite file.
constexpr std::int64_t kApplicationId = 0x4D524D31;
// Open refuses a file whose stored number is higher than this one, so raising it makes builds with
// the lower number turn away files made afterwards.
constexpr std::int64_t kSchemaVersion = 1;
// What one query may read: postings of the rarest keys first, then the segments sharing most.
constexpr std::size_t kMostPostings = 150000;
// Bounds the costly part of a query: Suggest reads and scores at most this many rows, however many
// segments share a key with the text.
constexpr std::size_t kMostCandidates = 200;

// The UNIQUE on segments.key is what Add's ON CONFLICT(key) relies on to recognise a segment
// already held. The words_token index carries count beside token and chunk, so Suggest can sum a
// token's counts from the index without loading the postings blobs, and can walk a token's chunks
// in descending order.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS languages(id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS projects(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS segments(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL UNIQUE,
    source_language INTEGER NOT NULL,
    target_language INTEGER NOT NULL,
    project INTEGER NOT NULL,
    entry TEXT NOT NULL,
    changed INTEGER NOT NULL,
    source TEXT NOT NULL,
    translation TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS words(
    id INTEGER PRIMARY KEY,
    token INTEGER NOT NULL,
    chunk INTEGER NOT NULL,
    count INTEGER NOT NULL,
    last INTEGER NOT NULL,
    postings BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS words_token ON words(token, chunk, count);
)";

// Brings tags to one spelling, so that "pt_BR" and "pt-BR" both become "pt-br" and share one row
// in languages. Letters outside A to Z pass through unchanged.
std::string Normalized(std::string_view language) {
    std::string code(language);
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    return code;
}

// Cuts the tag at its first separator: "pt_BR" gives "pt", and "de.UTF-8" gives "de". A tag
// without one is kept whole, since find_first_of then returns npos and substr takes everything. An
// empty tag stays empty and so agrees with another empty one.
std::string PrimaryOf(std::string_view language) {
    const std::string code = Normalized(language);
    return code.substr(0, code.find_first_of("-@."));
}

// FNV-1a in 64 bits, run over the fields in order. The closing byte keeps field borders in the
// hash: {"ab", "c"} feeds a b FF c FF while {"a", "bc"} feeds a FF b c FF, so they differ although
// the joined text is the same. The results are stored in segments.key, so changing the constants
// or the field order would stop Add from recognising the segments already in a file.
std::uint64_t HashOf(std::initializer_list<std::string_view> fields) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string_view field : fields) {
        for (const char c : field) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        hash = (hash ^ 0xFFu) * 1099511628211ull;  // a byte no UTF-8 text holds ends each field
    }
    return hash;
}

// The segment's identity: its project and entry, or without an entry its texts.
std::int64_t KeyOf(const Segment& segment, const std::string& source, const std::string& target) {
    // With an entry, the texts stay out of the key, so a new translation of that entry finds the
    // old row and updates it. Without one, the texts are the key, so a changed text becomes
    // another segment, and the same texts from a second project meet the row already held. The
    // leading word keeps the two kinds of key apart. The languages come in normalized, so "en_US"
    // and "en-us" give one key.
    const std::uint64_t hash = segment.entry.empty()
                                   ? HashOf({"texts", source, target, segment.source, segment.translation})
                                   : HashOf({"entry", source, target, segment.project, segment.entry});
    // SQLite integers are signed, so the same 64 bits are stored as a signed value; about half of
    // the keys are negative.
    return static_cast<std::int64_t>(hash);
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

std::string DefaultMemoryPath() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset. With neither XDG_DATA_HOME nor HOME, the
    // path falls under the current folder and so depends on where the program was started.
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) data = fs::path(home) / ".local" / "share";
    else data = fs::current_path();
    return (data / "murvoedit" / "memory.db").string();
}

bool SameLanguage(std::string_view a, std::string_view b) { return PrimaryOf(a) == PrimaryOf(b); }

// The open database with its name caches. The caches are mutable because reading methods, const
// themselves, may have to load names that were added to the file after Open.
struct TranslationMemory::Store {
    sql::Database db;
    // The small tables, held whole: a name's id, an id's name.
    mutable std::unordered_map<std::string, std::int64_t> languageIds;
    mutable std::unordered_map<std::int64_t, std::string> languages;
    mutable std::unordered_map<std::string, std::int64_t> projectIds;
    mutable std::unordered_map<std::int64_t, std::string> projects;

    // Adds to the two maps or overwrites in them, without clearing them first, so it can be run
    // again at any time to pick up new rows. The table name goes into the SQL text as it stands
    // and must therefore be one of the fixed names, not input.
    void LoadNames(const char* table, std::unordered_map<std::string, std::int64_t>& ids,
                   std::unordered_map<std::int64_t, std::string>& names) const {
        sql::Statement select(
            db, (std::string("SELECT id, ") + (table == std::string("languages") ? "code" : "name") + " FROM " + table)
                    .c_str());
        while (select.Step()) {
            ids[std::string(select.Text(1))] = select.Integer(0);
            names[select.Integer(0)] = std::string(select.Text(1));
        }
    }

    // Gives the id of a name, inserting a row the first time it is met. The new id is cached at
    // once, before the caller's transaction commits, which is why Add copies the id maps
    // beforehand and puts them back when a batch fails.
    std::int64_t IdOf(const char* insert, const std::string& name, std::unordered_map<std::string, std::int64_t>& ids,
                      std::unordered_map<std::int64_t, std::string>& names) {
        if (const auto found = ids.find(name); found != ids.end()) return found->second;
        sql::Statement add(db, insert);
        add.Bind(1, name).Run();
        const std::int64_t id = db.LastInsertRowId();
        ids[name] = id;
        names[id] = name;
        return id;
    }

    // The name of `id`, read again when another editor added it since the memory was opened.
    const std::string& NameOf(const std::unordered_map<std::int64_t, std::string>& names, const char* table,
                              std::int64_t id) const {
        if (const auto found = names.find(id); found != names.end()) return found->second;
        if (std::string(table) == "languages") LoadNames(table, languageIds, languages);
        else LoadNames(table, projectIds, projects);
        // An id without a row gives this empty name. It is static because the method returns a
        // reference, which must outlive the call.
        static const std::string unknown;
        // The second lookup sees the loaded rows because `names` is the very map that LoadNames
        // has just filled; a caller must pass the map belonging to `table`.
        const auto found = names.find(id);
        return found != names.end() ? found->second : unknown;
    }

    // Reads columns by position, so a SELECT handed to it must list source_language,
    // target_language, project, entry, changed, source, translation in that order, as those in
    // Suggest and ForEach do. The row must still be current: call it before the statement is reset
    // or stepped.
    Segment SegmentOf(const sql::Statement& row) const {
        Segment segment;
        segment.sourceLanguage = NameOf(languages, "languages", row.Integer(0));
        segment.targetLanguage = NameOf(languages, "languages", row.Integer(1));
        segment.project = NameOf(projects, "projects", row.Integer(2));
        segment.entry = row.Text(3);
        segment.changed = row.Integer(4);
        segment.source = row.Text(5);
        segment.translation = row.Text(6);
        return segment;
    }
};

TranslationMemory::TranslationMemory() = default;
TranslationMemory::~TranslationMemory() = default;

bool TranslationMemory::IsOpen() const { return store_ != nullptr; }

// Works on a local store and moves it into store_ as the last step, so a refusal or an error on
// the way leaves the memory closed, including one that was open before the call. path_ is set
// first so that later messages can name the file even then.
Status TranslationMemory::Open(const std::string& path) {
    store_.reset();
    path_ = path;
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A failure here is not reported by itself: without the folder, opening the database below
    // fails and gives the message.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    auto store = std::make_unique<Store>();
    try {
        store->db.Open(path, true);
        sql::Statement header(store->db, "PRAGMA application_id");
        header.Step();
        const std::int64_t application = header.Integer(0);
        sql::Statement version(store->db, "PRAGMA user_version");
        version.Step();
        const std::int64_t schema = version.Integer(0);
        sql::Statement tables(store->db, "SELECT count(*) FROM sqlite_schema");
        tables.Step();
        // A new file has no tables, and its application_id is 0 like that of many other databases,
        // so the number alone can't tell a fresh file from a foreign one. An empty database is
        // taken over as a new memory; one with tables must carry the number.
        const bool empty = tables.Integer(0) == 0;
        if (!empty && application != kApplicationId)
            return Status::Fail(path + ": this is not a translation memory (another program's database).");
        if (schema > kSchemaVersion)
            return Status::Fail(path + ": this translation memory was made by a later version of MurvoEdit.");
        if (empty) {
            // Tables and both header numbers are committed together. Were they written apart, an
            // interruption could leave tables without the application id, and the next Open would
            // refuse the file as another program's.
            sql::Transaction transaction(store->db);
            store->db.Execute(kSchema);
            store->db.Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
            store->db.Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            transaction.Commit();
        }
        store->LoadNames("languages", store->languageIds, store->languages);
        store->LoadNames("projects", store->projectIds, store->projects);
    } catch (const sql::Error& error) {
        return Status::Fail(path + ": " + error.what());
    }
    store_ = std::move(store);
    return Status::Ok();
}

namespace {

// How many keys of a query each segment holds: an open-addressed table of segment ids, each
// counted once per key even when a key's postings name it twice.
class SharedKeys {
public:
    // The slot count starts at 4096 and doubles, so it stays a power of two, which SlotOf needs
    // for its mask.
    SharedKeys() : slots_(kFirstSlots) {}

    // Keys must be counted one after another, not interleaved, because a slot remembers just the
    // last key that touched it. If key 3 names segment 7 twice, the second time finds lastKey 3
    // and adds nothing; key 4 then raises the count to 2.
    void Count(std::int64_t id, std::uint32_t key) {
        // Growing comes before the lookup because it replaces the slots, which would leave a
        // reference from SlotOf dangling. With 4096 slots the table doubles once 2048 are used, so
        // at least half stay empty.
        if (used_ * 2 >= slots_.size()) Grow();
        Slot& slot = SlotOf(id);
        if (slot.id == kEmpty) {
            slot = {id, 1, key};
            ++used_;
        } else if (slot.lastKey != key) {
            ++slot.count;
            slot.lastKey = key;
        }
    }

    template <typename Take>
    void ForEach(Take take) const {
        for (const Slot& slot : slots_)
            if (slot.id != kEmpty) take(slot.id, slot.count);
    }

private:
    // Marks a free slot. SQLite numbers these rows from 1 upwards, so no segment id clashes with
    // it.
    static constexpr std::int64_t kEmpty = -1;
    static constexpr std::size_t kFirstSlots = 1 << 12;
    struct Slot {
        std::int64_t id = kEmpty;
        std::uint32_t count = 0;
        std::uint32_t lastKey = 0;
    };

    // Finds the slot of `id`, or the free one where it belongs, stepping on from a hashed start
    // and wrapping at the end. The search ends because Count keeps free slots in the table. The
    // multiplication spreads ids that follow one another, and the shift takes the better mixed
    // higher bits.
    Slot& SlotOf(std::int64_t id) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = (static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 20 & mask;
        while (slots_[at].id != kEmpty && slots_[at].id != id) at = (at + 1) & mask;
        return slots_[at];
    }

    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        // After the swap `old` holds the filled slots and slots_ the larger empty table. Entries
        // are placed anew because their position depends on the mask; used_ stays as it was.
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.id != kEmpty) SlotOf(slot.id) = slot;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace

// Tries to insert each segment and lets the unique key tell whether it is held, so new segments
// cost no lookup beforehand. Changes to the word index gather in `index` and are written once at
// the end, in the same transaction as the rows.
Status TranslationMemory::Add(const std::function<Pull(Segment&)>& next, AddCounts& counts) {
    if (!store_) return Status::Fail(path_ + ": the translation memory is not open.");
    counts = {};
    // Counted apart and copied to `counts` after the commit, so a batch that fails or is stopped
    // reports zeros.
    AddCounts made;
    Store& store = *store_;
    // Names added in a batch that is given up must not stay in the caches.
    const auto languageIds = store.languageIds;
    const auto projectIds = store.projectIds;
    try {
        // A batch's key index and pages are kept in memory until its commit, not spilled halfway;
        // after it, the cache is SQLite's usual 2 MB again, so that suggesting stays small.
        store.db.Execute("PRAGMA cache_size = -65536");
        // Declared before the transaction and so destroyed after it: the cache shrinks once the
        // batch is committed or given up, on the error paths too. The error is caught because an
        // exception leaving a destructor while another is in flight would end the program.
        struct UsualCache {
            sql::Database& db;
            ~UsualCache() {
                try {
                    db.Execute("PRAGMA cache_size = -2000");
                } catch (const sql::Error&) {
                    // The cache stays larger; nothing is lost.
                }
            }
        } usualCache{store.db};
        sql::Transaction transaction(store.db);
        // New segments are inserted; one already held is updated only when its texts differ.
        sql::Statement insert(store.db, R"(
INSERT INTO segments(key, source_language, target_language, project, entry, changed, source, translation)
VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(key) DO NOTHING)");
        sql::Statement held(store.db, "SELECT id, source, translation FROM segments WHERE key = ?1");
        sql::Statement update(store.db, R"(
UPDATE segments SET source_language = ?2, target_language = ?3, changed = ?6, source = ?7, translation = ?8
WHERE key = ?1)");
        PendingIndex index;
        Segment segment;
        // The languages of the segment before, which the next one most often shares.
        std::string sourceSeen = "\xFF";
        // The byte FF occurs in no UTF-8 text, so the first segment differs from it and gets its
        // ids looked up, even when its language or project is empty.
        std::string targetSeen = "\xFF";
        std::string source;
        std::string target;
        std::string primary;
        std::int64_t sourceId = 0;
        std::int64_t targetId = 0;
        std::string projectSeen = "\xFF";
        std::int64_t projectId = 0;
        for (;;) {
            const Pull pulled = next(segment);
            if (pulled == Pull::kEnd) break;
            if (pulled == Pull::kStop) {
                store.languageIds = languageIds;
                store.projectIds = projectIds;
                return Status::Fail(path_ + ": stopped; nothing was added to the translation memory.");
            }
            if (segment.sourceLanguage != sourceSeen) {
                sourceSeen = segment.sourceLanguage;
                source = Normalized(sourceSeen);
                primary = PrimaryOf(source);
                sourceId =
                    store.IdOf("INSERT INTO languages(code) VALUES(?1)", source, store.languageIds, store.languages);
            }
            if (segment.targetLanguage != targetSeen) {
                targetSeen = segment.targetLanguage;
                target = Normalized(targetSeen);
                targetId =
                    store.IdOf("INSERT INTO languages(code) VALUES(?1)", target, store.languageIds, store.languages);
            }
            if (segment.project != projectSeen) {
                projectSeen = segment.project;
                projectId =
                    store.IdOf("INSERT INTO projects(name) VALUES(?1)", projectSeen, store.projectIds, store.projects);
            }
            // Zero stands for an unknown time and becomes the present one, so the segment doesn't
            // sort as the oldest in Suggest.
            const std::int64_t changed = segment.changed ? segment.changed : Now();
            // Serves both statements, whose parameters are numbered alike. The update leaves ?4
            // and ?5 unused: with an entry, the key already fixes project and entry, and without
            // one the row keeps the project it was first added from.
            const auto bind = [&](sql::Statement& statement) {
                statement.Bind(1, KeyOf(segment, source, target))
                    .Bind(2, sourceId)
                    .Bind(3, targetId)
                    .Bind(4, projectId)
                    .BindStatic(5, segment.entry)
                    .Bind(6, changed)
                    .BindStatic(7, segment.source)
                    .BindStatic(8, segment.translation);
            };
            bind(insert);
            insert.Run();
            // An insert that met a held key changes no row, so Changes() gives 0. LastInsertRowId
            // must be read here, before another insert moves it on.
            if (store.db.Changes() == 1) {
                ++made.added;
                index.Change(store.db.LastInsertRowId(), primary, segment.source, std::nullopt);
                continue;
            }
            // The segment is held: its texts as they were tell whether it changed, and which
            // keys its old source leaves behind.
            held.Bind(1, KeyOf(segment, source, target));
            if (!held.Step()) throw sql::Error("a segment held is missing");
            const std::int64_t id = held.Integer(0);
            const bool sameSource = held.Text(1) == segment.source;
            const bool sameTranslation = held.Text(2) == segment.translation;
            std::optional<std::string> replacedSource;
            // Copied because the column's text is valid only until the statement is reset, and the
            // index needs the old source after that.
            if (!sameSource) replacedSource = std::string(held.Text(1));
            held.Reset();
            // The row isn't touched at all here, so it keeps its earlier time even if the segment
            // came with a newer one.
            if (sameSource && sameTranslation) {
                ++made.unchanged;
                continue;
            }
            bind(update);
            update.Run();
            ++made.updated;
            // The index covers sources, so a new translation alone leaves it as it is.
            if (replacedSource) index.Change(id, primary, segment.source, *replacedSource);
        }
        // Must come before the commit; otherwise rows could be stored that no query finds through
        // the index.
        index.Write(store.db);
        transaction.Commit();
    } catch (const sql::Error& error) {
        store.languageIds = languageIds;
        store.projectIds = projectIds;
        return Status::Fail(path_ + ": " + error.what());
    }
    counts = made;
    return Status::Ok();
}

Status TranslationMemory::Add(const std::vector<Segment>& segments, AddCounts& counts) {
    std::size_t at = 0;
    return Add(
        [&](Segment& segment) {
            if (at == segments.size()) return Pull::kEnd;
            segment = segments[at++];
            return Pull::kSegment;
        },
        counts);
}

// Narrows in steps of rising cost: the index tells which segments share keys with the text, the
// best of those are read and filtered by language and length, and MatchScore runs on the rest.
// Numbers are adapted and differences computed just for matches up to the limit.
std::vector<MemoryMatch> TranslationMemory::Suggest(const MemoryQuery& query) const {
    std::vector<MemoryMatch> matches;
    if (!store_ || query.source.empty() || query.limit == 0) return matches;
    const Store& store = *store_;
    try {
        // Add indexes under the primary language too, so a query in "en-US" looks among the same
        // keys as a segment stored as "en-gb".
        const std::string primary = PrimaryOf(query.sourceLanguage);
        // Each key of the query with how many segments hold it, the rarest first.
        struct Key {
            std::int64_t token;
            std::int64_t count;
        };
        std::vector<Key> keys;
        std::vector<std::uint64_t> hashes;
        IndexKeyHashes(query.source, primary, hashes);
        // sum() over no rows is NULL, which coalesce turns into 0; such keys are dropped, as no
        // segment holds them.
        sql::Statement counted(store.db, "SELECT coalesce(sum(count), 0) FROM words WHERE token = ?1");
        for (const std::uint64_t hash : hashes) {
            const auto token = static_cast<std::int64_t>(hash);
            counted.Bind(1, token);
            counted.Step();
            if (const std::int64_t count = counted.Integer(0); count > 0) keys.push_back({token, count});
            counted.Reset();
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.count < b.count; });
        // How many of the keys each segment holds, the rarest keys' postings first, the newest
        // chunks of each first.
        SharedKeys shared;
        sql::Statement chunks(store.db, "SELECT postings FROM words WHERE token = ?1 ORDER BY chunk DESC");
        std::size_t read = 0;
        // The budget is tested between chunks, so the chunk that crosses it is still read to its
        // end. With keys held by 12, 900 and 200000 segments, the first two are read whole and the
        // third gives its newest chunks until about 150000 postings are reached. `index` also
        // serves as the key number for SharedKeys.
        for (std::uint32_t index = 0; index < keys.size() && read < kMostPostings; ++index) {
            chunks.Bind(1, keys[index].token);
            while (read < kMostPostings && chunks.Step())
                ForEachPosting(chunks.Blob(0), [&](std::int64_t id) {
                    shared.Count(id, index);
                    ++read;
                });
            chunks.Reset();
        }
        // The candidates sharing the most keys, the newest first among equals.
        struct Candidate {
            std::int64_t id;
            std::size_t shared;
        };
        std::vector<Candidate> candidates;
        shared.ForEach([&](std::int64_t id, std::uint32_t count) { candidates.push_back({id, count}); });
        const auto better = [](const Candidate& a, const Candidate& b) {
            return a.shared != b.shared ? a.shared > b.shared : a.id > b.id;
        };
        if (candidates.size() > kMostCandidates) {
            // Moves the best 200 to the front without ordering the others, so a large candidate
            // list needn't be sorted in full.
            std::nth_element(candidates.begin(), candidates.begin() + kMostCandidates, candidates.end(), better);
            candidates.resize(kMostCandidates);
        }
        std::sort(candidates.begin(), candidates.end(), better);
        sql::Statement row(store.db,
                           "SELECT source_language, target_language, project, entry, changed, source, translation "
                           "FROM segments WHERE id = ?1");
        const std::string withoutNumbers = WithoutNumbers(query.source);
        for (const Candidate& candidate : candidates) {
            row.Bind(1, candidate.id);
            // An index entry whose segment has no row is passed over.
            if (!row.Step()) {
                row.Reset();
                continue;
            }
            // A view into the current row, so scoring and SegmentOf must come before row.Reset().
            const std::string_view source = row.Text(5);
            // A score of at least `least` needs lengths within that ratio (numbers aside, nearly).
            const double shorter = static_cast<double>(std::min(source.size(), query.source.size()));
            const double longer = static_cast<double>(std::max(source.size(), query.source.size()));
            const bool sameLanguages =
                SameLanguage(store.NameOf(store.languages, "languages", row.Integer(0)), query.sourceLanguage) &&
                (query.targetLanguage.empty() ||
                 SameLanguage(store.NameOf(store.languages, "languages", row.Integer(1)), query.targetLanguage));
            // Lengths are in bytes, and the 16 leaves room for numbers of different length. With a
            // least score of 0.75 and a longer text of 100 bytes, a shorter one of 59 passes (75
            // is not below 75) while one of 58 is skipped (74 is).
            if (!sameLanguages || shorter + 16 < longer * query.leastScore) {
                row.Reset();
                continue;
            }
            const double score = MatchScore(query.source, source);
            if (score >= query.leastScore) {
                MemoryMatch match;
                match.segment = store.SegmentOf(row);
                match.score = score;
                matches.push_back(std::move(match));
            }
            row.Reset();
        }
    } catch (const sql::Error&) {
        return {};
    }
    // Equal scores go to the later change. The stable sort leaves remaining ties in candidate
    // order: more shared keys first, then the higher id.
    std::stable_sort(matches.begin(), matches.end(), [](const MemoryMatch& a, const MemoryMatch& b) {
        return a.score != b.score ? a.score > b.score : a.segment.changed > b.segment.changed;
    });
    std::vector<MemoryMatch> kept;
    for (MemoryMatch& match : matches) {
        match.translation = AdaptNumbers(query.source, match.segment.source, match.segment.translation);
        // Compared after the numbers are adapted, since translations that differ in a number alone
        // may then read the same. The list is sorted, so the one kept is the best scored.
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const MemoryMatch& each) { return each.translation == match.translation; });
        if (known) continue;
        match.sourceDiff = DiffAgainst(query.source, match.segment.source);
        kept.push_back(std::move(match));
        if (kept.size() == query.limit) break;
    }
    return kept;
}

// Reads row by row in id order; an updated segment keeps its id and so its place. Stopping through
// `take` still returns Ok, so a caller that stops early must remember that itself.
Status TranslationMemory::ForEach(const std::string& project, const std::function<bool(const Segment&)>& take) const {
    if (!store_) return Status::Fail(path_ + ": the translation memory is not open.");
    const Store& store = *store_;
    try {
        // Loaded again so that a project another editor has added since Open is found. A name
        // still unknown then has no segments, which is a success with nothing handed over.
        store.LoadNames("projects", store.projectIds, store.projects);
        std::string select =
            "SELECT source_language, target_language, project, entry, changed, source, translation FROM segments";
        const auto projectId = store.projectIds.find(project);
        if (!project.empty()) {
            if (projectId == store.projectIds.end()) return Status::Ok();
            select += " WHERE project = ?1";
        }
        select += " ORDER BY id";
        sql::Statement rows(store.db, select.c_str());
        if (!project.empty()) rows.Bind(1, projectId->second);
        while (rows.Step())
            if (!take(store.SegmentOf(rows))) break;
    } catch (const sql::Error& error) {
        return Status::Fail(path_ + ": " + error.what());
    }
    return Status::Ok();
}

// Hands over normalized codes as stored, so "en" and "en-us" come separately although SameLanguage
// treats them as one.
Status TranslationMemory::ForEachSourceLanguage(const std::string& project,
                                                const std::function<void(const std::string&)>& take) const {
    if (!store_) return Status::Fail(path_ + ": the translation memory is not open.");
    const Store& store = *store_;
    try {
        store.LoadNames("projects", store.projectIds, store.projects);
        const auto projectId = store.projectIds.find(project);
        if (!project.empty() && projectId == store.projectIds.end()) return Status::Ok();
        sql::Statement languages(store.db, project.empty()
                                               ? "SELECT DISTINCT source_language FROM segments"
                                               : "SELECT DISTINCT source_language FROM segments WHERE project = ?1");
        if (!project.empty()) languages.Bind(1, projectId->second);
        while (languages.Step()) take(store.NameOf(store.languages, "languages", languages.Integer(0)));
    } catch (const sql::Error& error) {
        return Status::Fail(path_ + ": " + error.what());
    }
    return Status::Ok();
}

// Gives 0 for a closed memory and for a failed read as well as for an empty one; use IsOpen to
// tell the first apart.
std::int64_t TranslationMemory::Count() const {
    if (!store_) return 0;
    try {
        sql::Statement count(store_->db, "SELECT count(*) FROM segments");
        count.Step();
        return count.Integer(0);
    } catch (const sql::Error&) {
        return 0;
    }
}

}  // namespace murvo::memory
