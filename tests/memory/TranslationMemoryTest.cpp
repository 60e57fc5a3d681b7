// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "FileTestSupport.h"
#include "MatchText.h"
#include "TranslationMemory.h"
#include "TranslationMemoryIndex.h"

namespace murvo::memory {
namespace {

// Exercises TranslationMemory through its own calls and, for the word index, by reading the SQLite
// file behind its back. The tests build English segments, add them through the fixture's memory or
// a second one, and look at the counts, suggestions and stored rows. ReadIndex decodes the
// postings in the file and computes the keys anew from the stored sources; when the two multisets
// are equal, no key is missing, stale or doubled. Other tests cover opening foreign files and the
// default path, which depends on environment variables.
Segment SegmentOf(std::string source, std::string translation, std::string project = "Brannox 1.0",
                  std::string entry = {}) {
    Segment segment;
    segment.source = std::move(source);
    segment.translation = std::move(translation);
    segment.sourceLanguage = "en";
    segment.targetLanguage = "de";
    segment.project = std::move(project);
    segment.entry = std::move(entry);
    segment.changed = 1700000000;
    return segment;
}

// The (key, segment id) pairs the index holds, and those it should: the keys of each segment's
// source as it is now. Each chunk's count and last id are checked against its postings.
struct IndexPostings {
    // Multisets keep duplicates, so a posting written twice makes the two sides differ where plain
    // sets would hide it.
    std::multiset<std::pair<std::int64_t, std::int64_t>> held;
    std::multiset<std::pair<std::int64_t, std::int64_t>> wanted;
};

// Reads over a connection of its own, so it sees what has been committed to the file, not what a
// memory object still holds back.
IndexPostings ReadIndex(const std::string& path) {
    IndexPostings postings;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* chunks = nullptr;
    sqlite3_prepare_v2(db, "SELECT token, count, last, postings FROM words", -1, &chunks, nullptr);
    while (sqlite3_step(chunks) == SQLITE_ROW) {
        const std::int64_t token = sqlite3_column_int64(chunks, 0);
        // The view points into SQLite's own buffer, which lasts until the statement is stepped or
        // finalized, so the postings are decoded within this round of the loop.
        const std::string_view bytes(static_cast<const char*>(sqlite3_column_blob(chunks, 3)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(chunks, 3)));
        std::int64_t count = 0;
        std::int64_t last = 0;
        ForEachPosting(bytes, [&](std::int64_t id) {
            postings.held.insert({token, id});
            ++count;
            last = id;
        });
        EXPECT_EQ(sqlite3_column_int64(chunks, 1), count);
        EXPECT_EQ(sqlite3_column_int64(chunks, 2), last);
    }
    sqlite3_finalize(chunks);
    sqlite3_stmt* segments = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, source FROM segments", -1, &segments, nullptr);
    std::vector<std::uint64_t> keys;
    while (sqlite3_step(segments) == SQLITE_ROW) {
        // The language must be the one the segments were added with, or the keys computed here
        // could differ from those in the index. The segments read through here come from
        // SegmentOf, which sets "en".
        IndexKeyHashes(reinterpret_cast<const char*>(sqlite3_column_text(segments, 1)), "en", keys);
        // Hashes are unsigned 64-bit numbers while SQLite integers are signed. The cast keeps the
        // bits, so a hash of 2^64 - 1 compares as -1, the form in which a token is read above.
        for (const std::uint64_t key : keys)
            postings.wanted.insert({static_cast<std::int64_t>(key), sqlite3_column_int64(segments, 0)});
    }
    sqlite3_finalize(segments);
    sqlite3_close(db);
    return postings;
}

class TranslationMemoryTest : public testing::Test {
protected:
    // The fixture does not make the folders data and murvoedit itself; Open is given the path as
    // it is.
    void SetUp() override { ASSERT_TRUE(memory.Open(path).ok()); }
    // Uses EXPECT because an ASSERT can stand only in a function that returns void; after a
    // failure the counts are still returned.
    AddCounts Add(const std::vector<Segment>& segments) {
        AddCounts counts;
        const Status added = memory.Add(segments, counts);
        EXPECT_TRUE(added.ok()) << added.message;
        return counts;
    }
    std::vector<MemoryMatch> Suggest(const std::string& source, const std::string& target = "de") const {
        MemoryQuery query;
        query.source = source;
        query.sourceLanguage = "en";
        query.targetLanguage = target;
        return memory.Suggest(query);
    }

    // The order matters: path is built from folder, and memory, declared last, is destroyed before
    // the folder is.
    test::TempFolder folder;
    std::string path = (folder / "data" / "murvoedit" / "memory.db").string();
    TranslationMemory memory;
};

TEST_F(TranslationMemoryTest, SuggestsTheAlikeSegmentsWithNumbersAdaptedMostAlikeFirst) {
    // The query below differs from the first source in its number alone and from the second in its
    // ending. The third has too little in common to be suggested.
    Add({SegmentOf("The Ember Crown costs 300 gold.", "Die Glutkrone kostet 300 Gold.", "Brannox 1.0", "ITEM_CROWN"),
         SegmentOf("The Ember Crown costs a fortune.", "Die Glutkrone kostet ein Vermögen."),
         SegmentOf("Bring 5 pelts to the smith.", "Bring 5 Felle zum Schmied.")});
    const std::vector<MemoryMatch> matches = Suggest("The Ember Crown costs 250 gold.");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[1].translation, "Die Glutkrone kostet ein Vermögen.");
    EXPECT_LT(matches[1].score, 0.9);
    // The match's own translation has 300 changed to the query's 250, while its segment keeps the
    // text as stored.
    EXPECT_EQ(matches[0].translation, "Die Glutkrone kostet 250 Gold.");
    EXPECT_EQ(matches[0].segment.translation, "Die Glutkrone kostet 300 Gold.");
    // A match that needed its number adapted stays just below the 1.0 of an exact one.
    EXPECT_DOUBLE_EQ(matches[0].score, 0.99);
    EXPECT_EQ(matches[0].segment.project, "Brannox 1.0");
    EXPECT_EQ(matches[0].segment.entry, "ITEM_CROWN");
    EXPECT_EQ(matches[0].sourceDiff.size(), 4u);
}

// The part before "-" or "_" decides, whatever its case: "de_DE" and "de-AT" both find the segment
// held as "de", and "FR" the one held as "fr".
TEST_F(TranslationMemoryTest, FindsOnlyTheQuerysLanguagePairByItsFirstPart) {
    Segment french = SegmentOf("Open the gate", "Ouvrez la porte");
    french.targetLanguage = "fr";
    Add({SegmentOf("Open the gate", "Öffne das Tor"), french});
    ASSERT_EQ(Suggest("Open the gate", "de_DE").size(), 1u);
    EXPECT_EQ(Suggest("Open the gate", "de-AT")[0].translation, "Öffne das Tor");
    EXPECT_EQ(Suggest("Open the gate", "FR")[0].translation, "Ouvrez la porte");
    EXPECT_TRUE(Suggest("Open the gate", "es").empty());
}

// Project and entry together identify a segment, so GATE's new text overwrites the old one and
// counts as updated. A segment without an entry is recognized by its texts, so the second Sword
// counts as unchanged.
TEST_F(TranslationMemoryTest, AnEntryIsUpdatedInPlaceAndTextsWithoutOneAreHeldOnce) {
    EXPECT_EQ(Add({SegmentOf("Open the gate", "Öffne das Tor", "P", "GATE"), SegmentOf("Sword", "Schwert")}).added, 2u);
    const AddCounts again =
        Add({SegmentOf("Open the gate!", "Öffne das Tor!", "P", "GATE"), SegmentOf("Sword", "Schwert")});
    EXPECT_EQ(again.added, 0u);
    EXPECT_EQ(again.updated, 1u);
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_EQ(memory.Count(), 2);
    const std::vector<MemoryMatch> matches = Suggest("Open the gate!");
    // One match shows that the old source is gone; it would be alike enough to appear beside the
    // new one.
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].translation, "Öffne das Tor!");
    EXPECT_DOUBLE_EQ(matches[0].score, 1.0);
}

TEST_F(TranslationMemoryTest, AReplacedSourceLeavesNoKeysBehindInTheIndex) {
    // gate, torch and retranslated share project P and entry GATE, so adding one replaces
    // whichever of them is held. other has an entry of its own and must come through untouched.
    const Segment gate = SegmentOf("Open the gate", "Öffne das Tor", "P", "GATE");
    const Segment torch = SegmentOf("Light the torch", "Entzünde die Fackel", "P", "GATE");
    Segment retranslated = torch;
    retranslated.translation = "Zünde die Fackel an";
    const Segment other = SegmentOf("Open the chest", "Öffne die Truhe", "P", "CHEST");
    // Each case: the batches added in turn, and the source the entry holds at the end.
    const struct {
        const char* name;
        // Each inner vector is one call of Add. In the third case the second batch takes GATE from
        // gate to torch and back, so gate's keys must be held exactly once and those that only
        // torch has not at all.
        std::vector<std::vector<Segment>> batches;
        std::string source;
    } cases[] = {
        {"replaced in a later batch", {{gate, other}, {torch}}, torch.source},
        {"replaced in the same batch", {{gate, other, torch}}, torch.source},
        {"replaced and back in one batch", {{gate, other}, {torch, other, gate}}, gate.source},
        {"its translation alone replaced", {{torch, other}, {retranslated}}, torch.source},
        {"replaced twice in the same batch", {{gate, torch, other, retranslated, gate}}, gate.source},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets a database of its own, so the postings read back come from its batches
        // alone.
        const std::string casePath = (folder / (std::string(each.name) + ".db")).string();
        TranslationMemory fresh;
        ASSERT_TRUE(fresh.Open(casePath).ok());
        for (const std::vector<Segment>& batch : each.batches) {
            AddCounts counts;
            ASSERT_TRUE(fresh.Add(batch, counts).ok());
        }
        // However often GATE is replaced, two segments remain: GATE and CHEST.
        EXPECT_EQ(fresh.Count(), 2);
        const IndexPostings postings = ReadIndex(casePath);
        EXPECT_EQ(postings.held, postings.wanted);
        const std::vector<MemoryMatch> matches = fresh.Suggest({each.source, "en", "de"});
        ASSERT_FALSE(matches.empty());
        EXPECT_EQ(matches[0].segment.source, each.source);
    }
}

TEST_F(TranslationMemoryTest, ALargeBatchReplacingSourcesKeepsTheIndexExact) {
    // More segments than one hand-over to the index's thread, replaced across hand-overs.
    const auto batch = [](int count, const std::string& word) {
        std::vector<Segment> segments;
        for (int i = 0; i < count; ++i)
            segments.push_back(SegmentOf(
                word + " number " + std::to_string(i) + " w" + std::to_string(i % 97) + " v" + std::to_string(i % 13),
                "Text " + std::to_string(i), "Big", "ID_" + std::to_string(i % 6000)));
        return segments;
    };
    // The ids repeat after 6000: items 0 to 5999 are added, and items 6000 to 8999 replace the
    // entries ID_0 to ID_2999.
    EXPECT_EQ(Add(batch(9000, "Crown")).updated, 3000u);
    // All 6000 ids exist by now, so nothing is added. Items 6000 to 6999 replace ID_0 to ID_999 a
    // second time within this batch, which makes 7000 updates.
    const AddCounts replaced = Add(batch(7000, "Sword"));
    EXPECT_EQ(replaced.added, 0u);
    EXPECT_EQ(replaced.updated, 7000u);
    EXPECT_EQ(memory.Count(), 6000);
    const IndexPostings postings = ReadIndex(path);
    // On a mismatch this prints the two sizes; the line below prints no more than that the
    // comparison was false, not thousands of pairs.
    EXPECT_EQ(postings.held.size(), postings.wanted.size());
    EXPECT_TRUE(postings.held == postings.wanted);
}

TEST_F(TranslationMemoryTest, TheIndexIsKeptInTheFileAndFoundAgainAfterReopening) {
    Add({SegmentOf("The dragon sleeps in the north", "Der Drache schläft im Norden")});
    TranslationMemory reopened;
    // The fixture's memory still has the file open, so this is a second connection to a database
    // in use.
    ASSERT_TRUE(reopened.Open(path).ok());
    MemoryQuery query{"The dragon sleeps in the south", "en", "de"};
    ASSERT_EQ(reopened.Suggest(query).size(), 1u);
    // The index lives in the file: its rows are there before any query.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM words", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // The source has six words, five of them distinct when "The" and "the" count as one, which
    // agrees with one row for each word.
    EXPECT_EQ(sqlite3_column_int(count, 0), 5);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// Both memories are open before the segment is added, so the first has to notice the other's
// change without being opened again.
TEST_F(TranslationMemoryTest, ASecondEditorsNewSegmentsAreSuggestedToTheFirst) {
    TranslationMemory other;
    ASSERT_TRUE(other.Open(path).ok());
    AddCounts counts;
    Segment segment = SegmentOf("Light the torch", "Entzünde die Fackel", "Other project", "TORCH");
    ASSERT_TRUE(other.Add({segment}, counts).ok());
    const std::vector<MemoryMatch> matches = Suggest("Light the torch");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].segment.project, "Other project");
}

TEST_F(TranslationMemoryTest, ABatchGivenUpAddsNothing) {
    // Given up early, and after the index's thread took batches of it.
    for (const int stopAt : {3, 10000}) {
        SCOPED_TRACE(stopAt);
        int handed = 0;
        AddCounts counts;
        const Status stopped = memory.Add(
            [&](Segment& segment) {
                // The count is compared before it goes up: with stopAt 3 the segments "Text 1" to
                // "Text 3" are handed over and the fourth call stops the batch.
                if (handed++ == stopAt) return TranslationMemory::Pull::kStop;
                segment = SegmentOf("Text " + std::to_string(handed), "Text", "New project");
                return TranslationMemory::Pull::kSegment;
            },
            counts);
        EXPECT_FALSE(stopped.ok());
        EXPECT_EQ(memory.Count(), 0);
        const IndexPostings postings = ReadIndex(path);
        EXPECT_TRUE(postings.held.empty());
    }
    // The names the batch made are gone with it.
    Add({SegmentOf("Text 1", "Text", "New project")});
    EXPECT_EQ(Suggest("Text 1")[0].segment.project, "New project");
}

TEST_F(TranslationMemoryTest, RefusesAnotherProgramsDatabaseAndALaterVersion) {
    const std::string foreign = (folder / "foreign.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    // One table is enough to make this a real SQLite database that is not a translation memory.
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    TranslationMemory other;
    const Status refused = other.Open(foreign);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message, foreign + ": this is not a translation memory (another program's database).");

    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite keeps user_version in the file and gives it no meaning of its own. The fixture has
    // already made this file a valid memory, so the number alone causes the refusal.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_NE(other.Open(path).message.find("later version"), std::string::npos);

    const std::string text = (folder / "notes.txt").string();
    test::WriteBytes(text, "not a database at all, but long enough to be read as one's header....");
    // SQLite reads a file no sooner than the first statement needs it, so opening a text file
    // succeeds at first and the error comes from a later step inside Open. The object was refused
    // twice before and must still report this file properly.
    const Status notDatabase = other.Open(text);
    EXPECT_FALSE(notDatabase.ok());
    EXPECT_EQ(notDatabase.message.rfind(text + ": ", 0), 0u) << notDatabase.message;
}

TEST_F(TranslationMemoryTest, ExportsOneProjectOrAll) {
    Add({SegmentOf("One", "Eins", "A"), SegmentOf("Two", "Zwei", "B"), SegmentOf("Three", "Drei", "A")});
    std::vector<std::string> sources;
    ASSERT_TRUE(memory
                    .ForEach("A",
                             [&](const Segment& segment) {
                                 sources.push_back(segment.source);
                                 return true;
                             })
                    .ok());
    // Project B is passed over, and A's segments come in the order they were added.
    EXPECT_EQ(sources, (std::vector<std::string>{"One", "Three"}));
    std::size_t all = 0;
    // Returning false would end the walk, so the limit of 100 stops a walk that does not end by
    // itself.
    ASSERT_TRUE(memory.ForEach({}, [&](const Segment&) { return ++all < 100; }).ok());
    EXPECT_EQ(all, 3u);
}

TEST(DefaultMemoryPathTest, IsInTheUsersDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because getenv's pointer may no longer be valid once the variable is
    // changed. Afterwards saved is used only to tell whether the variable was set.
    const std::string kept = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/home/someone/.data", 1);
    EXPECT_EQ(DefaultMemoryPath(), "/home/someone/.data/murvoedit/memory.db");
    // Without XDG_DATA_HOME the path falls back to .local/share in the home folder.
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(DefaultMemoryPath(), std::string(home) + "/.local/share/murvoedit/memory.db");
    }
    // The environment belongs to the whole process, so later tests need the old value back. If
    // there was none, the variable is already unset.
    if (saved) setenv("XDG_DATA_HOME", kept.c_str(), 1);
}

}  // namespace
}  // namespace murvo::memory
