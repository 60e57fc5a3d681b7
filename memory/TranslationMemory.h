// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translation memory: one SQLite file of the user's own holding every segment (a source,
// its translation, their languages, the project and entry it came from, when), and an index
// of the sources' words kept in the same file, so that the segments alike a text are found
// without reading them all and without building anything at start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MatchText.h"
#include "Status.h"

namespace murvo::memory {

// Texts are UTF-8, the game's control codes as their markup tags.
struct Segment {
    std::string source;
    std::string translation;
    // Language tags as BCP 47 or POSIX write them ("en", "de-DE", "pt_BR").
    std::string sourceLanguage;
    std::string targetLanguage;
    // Where it came from: the project's name, or the file it was imported from.
    std::string project;
    // Its entry's ID there, or empty.
    std::string entry;
    // Seconds since 1970 (UTC).
    std::int64_t changed = 0;

    bool operator==(const Segment&) const = default;
};

// A segment suggested for an entry.
struct MemoryMatch {
    Segment segment;
    // The segment's translation with its numbers changed to the entry's.
    std::string translation;
    // From 0 to 1.
    double score = 0;
    // The segment's source against the entry's.
    std::vector<DiffPiece> sourceDiff;
};

struct MemoryQuery {
    std::string source;
    std::string sourceLanguage;
    // Empty for translations into any language.
    std::string targetLanguage;
    std::size_t limit = 5;
    double leastScore = 0.75;
};

// How a batch of segments changed the memory.
struct AddCounts {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t unchanged = 0;
};

// `~/.local/share/murvoedit/memory.db` (under XDG_DATA_HOME when it is set).
std::string DefaultMemoryPath();

// Two language tags name the same language when their first parts agree, in any case.
bool SameLanguage(std::string_view a, std::string_view b);

class TranslationMemory {
public:
    TranslationMemory();
    ~TranslationMemory();
    TranslationMemory(const TranslationMemory&) = delete;
    TranslationMemory& operator=(const TranslationMemory&) = delete;

    // Opens the memory at `path`, making it (and its folder) when there is none. A file that is
    // not a memory, or one of a later version, is refused, naming the file.
    Status Open(const std::string& path);
    bool IsOpen() const;
    const std::string& Path() const { return path_; }

    // Adds segments in one transaction: a segment is the same as one already held when both
    // name one project, entry and pair of languages, or, without an entry, when both hold the
    // same texts; such a segment is updated when its texts differ. Nothing is kept on failure.
    // `next` fills in each segment in turn: kEnd after the last, kStop to give the batch up.
    enum class Pull { kSegment, kEnd, kStop };
    Status Add(const std::function<Pull(Segment&)>& next, AddCounts& counts);
    Status Add(const std::vector<Segment>& segments, AddCounts& counts);

    // The segments whose sources are alike the query's, the most alike first, each translation
    // once. A failure to read gives none.
    std::vector<MemoryMatch> Suggest(const MemoryQuery& query) const;

    // Hands every segment (of `project` alone when it is not empty) to `take`, oldest first,
    // until it returns false.
    Status ForEach(const std::string& project, const std::function<bool(const Segment&)>& take) const;
    // Hands each source language of the segments (of `project` alone when it is not empty) once.
    Status ForEachSourceLanguage(const std::string& project, const std::function<void(const std::string&)>& take) const;
    std::int64_t Count() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
    std::string path_;
};

}  // namespace murvo::memory
