// SPDX-License-Identifier: GPL-3.0-or-later
// Our PO writer and reader held against gettext's own: msgcat must rewrite what we write byte for
// byte, msgfmt must accept it, and libgettextpo must read every file as our reader does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

#include "ExchangeFile.h"
#include "ExchangeTestSupport.h"
#include "PoFile.h"

namespace murvo::exchange {
namespace {

using test::RunTool;
using test::ShellQuoted;

// Pieces that gettext's line breaking and escaping treat each in its own way.
const char* const kPieces[] = {
    "word",
    "longerword",
    " ",
    " ",
    " ",
    "  ",
    "-",
    "\n",
    "\t",
    "\"",
    "\\",
    "\r",
    "\a",
    "\b\f\v",
    ",",
    ".",
    "!",
    "?",
    "(",
    ")",
    "[x]",
    "{y}",
    "/",
    "%s",
    "%1$d",
    "~1",
    "^",
    "<TextColor2>",
    "1.5",
    "1,000",
    "$",
    "+",
    "'",
    "_",
    "a-b",
    "\xC3\xA9t\xC3\xA9",
    "\xE2\x80\x94",
    "\xE2\x80\x9C",
    "\xE2\x80\xA6",
    "\xC2\xA0",
    "\xE2\x80\x8B",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "\xEF\xBC\x8C",
    "\xCC\x81",
    "\xF0\x9F\x98\x80",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
    "\xC2\x85",
    "\xE2\x80\xA8",
    "\xD9\xA0\xD9\xA1",
    "https://example.org/a?b=c",
    "supercalifragilisticexpialidociousandthensomemorelettersuntilitislong",
};

// Joins random pieces into one text, which may be empty. The generator is the caller's, so that a
// fixed seed gives the same texts on each run.
std::string RandomText(std::mt19937& random, std::size_t most = 80) {
    std::string text;
    // One text in four may be long, up to most - 1 pieces; the others stop at 11. With most = 4,
    // as for IDs, both branches give 0 to 3 pieces.
    const std::size_t pieces = random() % 4 == 0 ? random() % most : random() % std::min<std::size_t>(most, 12);
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
    return text;
}

// Builds a catalog whose IDs, sources and translations hold whatever the pieces bring, with about
// one ID in eight repeated as "SAME" to exercise the occurrence markers.
Catalog RandomCatalog(std::mt19937& random, std::size_t units) {
    Catalog catalog;
    catalog.language = "de";
    catalog.sourceName = "MurvoEnglish.bin";
    // Counts the units named "SAME" so far: the first gets occurrence 0, the next 1, and so on.
    std::size_t sames = 0;
    for (std::size_t i = 0; i < units; ++i) {
        ExchangeUnit unit;
        unit.id = random() % 8 == 0 ? "SAME" : "ID_" + std::to_string(i) + RandomText(random, 4);
        // Each repeat of an ID is its next occurrence, as a table's catalog numbers them.
        if (unit.id == "SAME") unit.occurrence = sames++;
        // A line feed in the msgctxt starts the occurrence marker.
        std::erase(unit.id, '\n');
        unit.source = RandomText(random);
        // About a third of the translations are left empty on purpose, so that untranslated
        // entries turn up in every run.
        unit.target = random() % 3 == 0 ? std::string() : RandomText(random);
        catalog.units.push_back(std::move(unit));
    }
    return catalog;
}

// The part of a unit that the tests compare after a round trip. The occurrence is left out, so a
// repeated ID compares as its plain self.
struct Texts {
    std::string id, source, target;
    bool fuzzy;
    // Lets EXPECT_EQ compare whole vectors of these, in order and field by field.
    bool operator==(const Texts&) const = default;
};

// GoogleTest finds this by its name and argument type and calls it when a comparison fails.
// PrintToString escapes line feeds and control bytes, which the random texts are full of.
void PrintTo(const Texts& texts, std::ostream* out) {
    *out << testing::PrintToString(texts.id) << " " << testing::PrintToString(texts.source) << " "
         << testing::PrintToString(texts.target) << (texts.fuzzy ? " fuzzy" : "");
}

std::vector<Texts> TextsOf(const Catalog& catalog) {
    std::vector<Texts> texts;
    for (const ExchangeUnit& unit : catalog.units) texts.push_back({unit.id, unit.source, unit.target, unit.fuzzy});
    return texts;
}

// What the catalog reads back as: each repeated ID plain again, each translation equal to its
// source untranslated.
std::vector<Texts> ExpectedBack(const Catalog& catalog) {
    // The writer gives a translation equal to its source an empty msgstr, so "OK" for "OK" comes
    // back as "". Such a target has to be cleared here before the comparison.
    std::vector<Texts> texts = TextsOf(catalog);
    for (Texts& each : texts)
        if (each.target == each.source) each.target.clear();
    return texts;
}

class PoFileTest : public testing::Test {
protected:
    // Writes the catalog to memory under the name "out.po". The status is checked with EXPECT
    // because ASSERT returns without a value and so cannot stand in a function that returns a
    // string.
    std::string Written(const Catalog& catalog) {
        std::ostringstream out;
        std::vector<std::string> warnings;
        const Status written = WritePo(out, catalog, false, "out.po", warnings);
        EXPECT_TRUE(written.ok()) << written.message;
        return out.str();
    }

    // Both readers on the same bytes; false when ours left the file to the library.
    bool ReadBoth(const std::string& bytes, Status& ours, Catalog& quick, Status& library, Catalog& slow,
                  std::vector<std::string>& quickWarnings, std::vector<std::string>& slowWarnings) {
        // The library opens a path while our reader takes the bytes, so the same bytes go to a
        // file first. Each reader fills its own catalog and warnings, so neither can hide what the
        // other got wrong. The status of ours is worth reading only when the result is true.
        test::WriteBytes(folder / "in.po", bytes);
        library = ReadPoFileWithLibrary(folder / "in.po", "in.po", slow, slowWarnings);
        return ReadPoTextQuickly(bytes, "in.po", quick, quickWarnings, ours);
    }

    // GoogleTest builds a new fixture for each test, so files such as in.po and out.po are not
    // shared between tests.
    test::TempFolder folder;
};

TEST_F(PoFileTest, WritesWhatMsgcatWritesAndReadsItBack) {
    // Random catalogs for a while: each written, rewritten by msgcat and read by both readers.
    // (msgfmt would ask that a msgid and its msgstr begin and end alike, which random texts do not.)
    std::mt19937 random(20270103);
    // The seed is fixed, so file 0, 1, 2 and so on are the same each time; the clock decides only
    // how many are tried. At least three are, even where one takes longer than the three seconds.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int files = 0;
    while (files < 3 || std::chrono::steady_clock::now() < stop) {
        // Names the file's place in the sequence when a check below fails, which is enough to find
        // the same catalog again.
        SCOPED_TRACE("file " + std::to_string(files));
        const Catalog catalog = RandomCatalog(random, 300);
        const std::string po = Written(catalog);
        test::WriteBytes(folder / "out.po", po);
        const std::string path = ShellQuoted((folder / "out.po").string());
        const test::ToolRun cat =
            RunTool("msgcat --width=79 " + path + " -o " + ShellQuoted((folder / "cat.po").string()), folder.Path());
        // Checked before cat.po is read: had msgcat failed, there would be no output to compare,
        // and its own message says why.
        ASSERT_EQ(cat.exitCode, 0) << cat.output;
        // Any difference in line breaks, escapes or header lines between our writer and msgcat at
        // width 79 shows up here as a byte difference.
        ASSERT_EQ(test::ReadBytes(folder / "cat.po"), po);

        Status ours, library;
        Catalog quick, slow;
        std::vector<std::string> quickWarnings, slowWarnings;
        // Our reader must take whatever our writer makes; leaving such a file to the library
        // counts as a failure.
        ASSERT_TRUE(ReadBoth(po, ours, quick, library, slow, quickWarnings, slowWarnings));
        ASSERT_TRUE(ours.ok()) << ours.message;
        ASSERT_TRUE(library.ok()) << library.message;
        // Both readers are held to the catalog that was written, not only to each other, so a
        // mistake they shared would show as well.
        EXPECT_EQ(TextsOf(quick), ExpectedBack(catalog));
        EXPECT_EQ(TextsOf(slow), ExpectedBack(catalog));
        EXPECT_EQ(quick.language, "de");
        ++files;
    }
}

// An entry whose source holds tags says what each means, once each, in comments gettext keeps
// and the readers leave out; an entry without tags has none.
TEST_F(PoFileTest, AnEntryWithTagsSaysWhatEachMeans) {
    Catalog catalog;
    catalog.sourceName = "MurvoEnglish.bin";
    catalog.units.push_back({});
    catalog.units[0].id = "RED";
    // The colour tag stands here twice but is explained once, and the newline tag's comment comes
    // before it although the colour tag is first in the text.
    catalog.units[0].source = "<TextColor1>Red<ASCIINewline><TextColor1>again";
    catalog.units.push_back({});
    catalog.units[1].id = "PLAIN";
    // Angle brackets alone do not make a tag: "<b>" gets no explanation, so this entry has no
    // comments.
    catalog.units[1].source = "a <b> c";
    const std::string po = Written(catalog);
    EXPECT_NE(po.find("\n#. Keep each tag in the translation:\n"
                      "#. <ASCIINewline> starts a new line (the game's ^)\n"
                      "#. <TextColor1> colours the text after it red, until the next colour tag\n"
                      "msgctxt \"RED\"\n"),
              std::string::npos)
        << po;
    // Comments stand above their msgctxt, so whatever is found after RED's msgctxt would belong to
    // PLAIN.
    EXPECT_EQ(po.find("#.", po.find("msgctxt \"RED\"")), std::string::npos) << po;

    test::WriteBytes(folder / "out.po", po);
    // The compiled catalog is thrown away; only msgfmt's verdict on the text is wanted.
    const test::ToolRun check =
        RunTool("msgfmt --check -o /dev/null " + ShellQuoted((folder / "out.po").string()), folder.Path());
    EXPECT_EQ(check.exitCode, 0) << check.output;
    Status ours, library;
    Catalog quick, slow;
    std::vector<std::string> quickWarnings, slowWarnings;
    ASSERT_TRUE(ReadBoth(po, ours, quick, library, slow, quickWarnings, slowWarnings));
    EXPECT_EQ(TextsOf(quick), ExpectedBack(catalog));
    EXPECT_EQ(TextsOf(slow), ExpectedBack(catalog));
    EXPECT_EQ(quick.units[0].note, "") << "the tags' comments are no note of the translator's";
}

TEST_F(PoFileTest, OurReaderAgreesWithLibgettextpo) {
    // A header with a language and the UTF-8 charset, ending in the blank line that parts it from
    // the first entry. Cases about the header itself leave it out or bring their own.
    const std::string header = "msgid \"\"\nmsgstr \"Language: de\\nContent-Type: text/plain; charset=UTF-8\\n\"\n\n";
    struct Case {
        const char* name;
        std::string text;
        // Whether our reader reads it rather than leave it to the library.
        bool quick;
    };
    // The last field is part of the test. Our reader keeps to plain UTF-8, or ASCII where no
    // header names a charset, and to the simple escapes. Number escapes, another charset, a byte
    // order mark, carriage returns and the syntax errors listed here go to the library. "D" and
    // then "D\n#2" is one ID twice, told apart by the marker, while a bare second "A" is a
    // duplicate.
    const Case cases[] = {
        {"plain", header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", true},
        {"no header, ASCII", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", true},
        {"no header, UTF-8", "msgctxt \"A\"\nmsgid \"\xC3\xA9\"\nmsgstr \"y\"\n", false},
        {"joined strings and blanks",
         header + "  msgctxt  \"A\" \"B\"\n\tmsgid \"\"\n\"x\\n\"\n\"y\"\nmsgstr \"\" \"z\"\n", true},
        {"escapes", header + "msgctxt \"E\"\nmsgid \"\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\"\nmsgstr \"\\\"q\\\"\"\n", true},
        {"octal escape", header + "msgctxt \"E\"\nmsgid \"\\101\"\nmsgstr \"\"\n", false},
        {"hex escape", header + "msgctxt \"E\"\nmsgid \"\\x41\"\nmsgstr \"\"\n", false},
        {"unknown escape", header + "msgctxt \"E\"\nmsgid \"\\q\"\nmsgstr \"\"\n", false},
        {"fuzzy and other flags", header + "#, c-format, fuzzy\nmsgctxt \"F\"\nmsgid \"x\"\nmsgstr \"y\"\n", true},
        {"fuzzy word inside a flag", header + "#, fuzzyish\nmsgctxt \"F\"\nmsgid \"x\"\nmsgstr \"y\"\n", true},
        {"comments of each kind",
         header + "# translator\n#. extracted\n#: file.c:12\n#| msgctxt \"OLD\"\n#| msgid \"old\"\nmsgctxt \"C\"\n"
                  "msgid \"x\"\nmsgstr \"y\"\n",
         true},
        {"obsolete",
         header + "#, fuzzy\n#~ msgctxt \"O\"\n#~ msgid \"x\"\n#~ msgstr \"y\"\n\nmsgctxt \"A\"\nmsgid \"x\"\n"
                  "msgstr \"z\"\n",
         true},
        {"obsolete previous", header + "#~| msgid \"p\"\n#~ msgctxt \"O\"\n#~ msgid \"x\"\n#~ msgstr \"y\"\n", true},
        {"half obsolete", header + "#~ msgctxt \"O\"\nmsgid \"x\"\nmsgstr \"y\"\n", false},
        {"no msgctxt", header + "msgid \"lonely\"\nmsgstr \"y\"\n", true},
        {"repeated ID with markers",
         header + "msgctxt \"D\"\nmsgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"D\\n#2\"\nmsgid \"x\"\n"
                  "msgstr \"2\"\n",
         true},
        {"empty context and msgid", header + "msgctxt \"\"\nmsgid \"\"\nmsgstr \"y\"\n", true},
        {"header that is fuzzy", "#, fuzzy\n" + header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", true},
        {"header in Latin-1",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgctxt \"A\"\nmsgid \"\xE9\"\n"
         "msgstr \"\xE8\"\n",
         false},
        {"template charset",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CHARSET\\n\"\n\nmsgctxt \"A\"\n"
         "msgid \"x\"\nmsgstr \"\"\n",
         false},
        {"byte order mark", "\xEF\xBB\xBF" + header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", false},
        {"carriage returns", "msgctxt \"A\"\r\nmsgid \"x\"\r\nmsgstr \"y\"\r\n", false},
        {"invalid UTF-8", header + "msgctxt \"A\"\nmsgid \"\xC3\"\nmsgstr \"y\"\n", false},
        {"string left open", header + "msgctxt \"A\"\nmsgid \"x\nmsgstr \"y\"\n", false},
        {"keyword unknown", header + "msgctxt \"A\"\nmsgid \"x\"\nmsgtext \"y\"\n", false},
        {"msgstr missing", header + "msgctxt \"A\"\nmsgid \"x\"\n", false},
        {"duplicate", header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"2\"\n",
         false},
        {"same msgid, other context",
         header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"B\"\nmsgid \"x\"\n"
                  "msgstr \"2\"\n",
         true},
        {"context without and with", header + "msgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"\"\nmsgid \"x\"\nmsgstr \"2\"\n",
         true},
        {"control character in a string", header + "msgctxt \"A\"\nmsgid \"a\x01z\"\nmsgstr \"y\"\n", false},
        {"raw tab in a string", header + "msgctxt \"A\"\nmsgid \"a\tz\"\nmsgstr \"y\"\n", true},
        {"domain", header + "domain \"other\"\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", false},
        {"empty file", "", true},
        {"only comments", "# nothing here\n", true},
        {"flags at the end", header + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n#, fuzzy\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status ours, library;
        Catalog quick, slow;
        std::vector<std::string> quickWarnings, slowWarnings;
        const bool read = ReadBoth(c.text, ours, quick, library, slow, quickWarnings, slowWarnings);
        // A wrong answer either way fails: giving up where ours should read costs the quick path,
        // and reading where it should give up risks a result unlike the library's.
        EXPECT_EQ(read, c.quick);
        // A file left to the library has no result of ours to compare.
        if (!read) continue;
        // Only success or failure has to agree; the messages may differ, as they do for plural
        // entries, and are printed for the failure report.
        ASSERT_EQ(ours.ok(), library.ok()) << ours.message << "\n" << library.message;
        EXPECT_EQ(TextsOf(quick), TextsOf(slow));
        EXPECT_EQ(quick.language, slow.language);
        // The warnings must agree in text and order, not just in number.
        EXPECT_EQ(quickWarnings, slowWarnings);
    }
}

// A file of many blocks, read a block at a time from a stream and from its path, reads as the
// library reads it; one that our reader gives up on only at its last message is then read by the
// library alone, whatever ours had given before.
TEST_F(PoFileTest, AFileReadABlockAtATimeReadsAsTheLibraryReadsIt) {
    std::mt19937 random(21);
    Catalog catalog = RandomCatalog(random, 20'000);
    // Longer than any block, and a line feed just past where a block would end.
    catalog.units[7].target = std::string(3 << 20, 'x') + "\n" + RandomText(random);
    const std::string written = Written(catalog);
    // Makes sure that the file is long enough, over 5 MiB, to span many blocks. The 3 MiB
    // translation alone is more than half of that.
    ASSERT_GT(written.size(), std::size_t{5} << 20);
    // The octal escape "\101" is one that our reader leaves to the library. As it stands in the
    // very last message, ours has gone through the whole catalog before it gives up.
    const std::string lastGivesUp = written + "\nmsgctxt \"LAST\"\nmsgid \"\\101\"\nmsgstr \"\"\n";
    // Pointers rather than copies, so that the trace below can tell the two texts apart by
    // address.
    for (const std::string* bytes : {&written, &lastGivesUp}) {
        SCOPED_TRACE(bytes == &written ? "ours reads it" : "the library reads it");
        test::WriteBytes(folder / "in.po", *bytes);
        std::vector<std::string> warnings;
        Catalog library;
        // The library's own reading is the measure for both of the reads that follow.
        ASSERT_TRUE(ReadPoFileWithLibrary(folder / "in.po", "in.po", library, warnings).ok());
        Catalog fromPath;
        ASSERT_TRUE(ReadExchangeFile(folder / "in.po", ExchangeFormat::kPo, fromPath, warnings).ok());
        // For the second text the stream has already been read to its last message when our reader
        // gives up, and still the result must be the whole catalog, with no unit missing or given
        // twice.
        std::istringstream in(*bytes);
        Catalog fromStream;
        ASSERT_TRUE(ReadExchange(in, ExchangeFormat::kPo, "in.po", fromStream, warnings).ok());
        EXPECT_EQ(TextsOf(fromPath), TextsOf(library));
        EXPECT_EQ(TextsOf(fromStream), TextsOf(library));
        EXPECT_EQ(fromStream.language, "de");
    }
}

// The library gives up for want of memory through glibc's error(), which would end the
// process: the read throws std::bad_alloc instead, and standard error is free for every thread.
TEST_F(PoFileTest, TheLibraryOutOfMemoryThrowsAndLeavesTheProcessWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
    // Latin-1, which our reader leaves to the library.
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n";
    // The 200,000 entries come to about 12 MB of text, so that what the library builds from them
    // outgrows the room left below. The letter e is written as \x65 because a plain e after \xE9
    // would be taken as one more hex digit of it.
    for (int i = 0; i < 200'000; ++i)
        po += "\nmsgctxt \"ID_" + std::to_string(i) + "\"\nmsgid \"Caf\xE9 " + std::to_string(i) +
              "\"\nmsgstr \"Kaff\xE9\x65 " + std::to_string(i) + "\"\n";
    test::WriteBytes(folder / "latin1.po", po);
    po = {};
    long pages = 0;
    // The first number in this file is the size of the process's address space in pages, the same
    // measure that RLIMIT_AS limits.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    rlimit tight = before;
    // Leaves 24 MiB above what is in use now. With 50,000 pages that is 204,800,000 + 25,165,824
    // bytes.
    tight.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (std::size_t{24} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // A second thread once run makes glibc lock each stream from then on, as in the editor.
    std::thread([] {}).join();
    Catalog catalog;
    std::vector<std::string> warnings;
    // Noted in a flag and checked later, since a failing check would need memory of its own while
    // the limit is on.
    bool threw = false;
    try {
        (void)ReadPoFileWithLibrary(folder / "latin1.po", "latin1.po", catalog, warnings);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    // Put back before anything is reported, so that the checks, the thread and the second read
    // below have memory again.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_TRUE(threw);
    int lockedElsewhere = -1;
    // The lock has to be tried from another thread: a stream's lock is recursive, so the thread
    // that still held it would get it again and see nothing wrong.
    std::thread([&] {
        lockedElsewhere = ftrylockfile(stderr);
        // A lock that was obtained is given back, or the thread would end still holding it.
        if (lockedElsewhere == 0) funlockfile(stderr);
    }).join();
    EXPECT_EQ(lockedElsewhere, 0) << "standard error is left locked";
    int cancel = -1;
    // Sets the state and hands back the previous one, which must be the default, enabled. A read
    // that had turned cancellation off on its way out would show here.
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &cancel);
    EXPECT_EQ(cancel, PTHREAD_CANCEL_ENABLE);
    // And the library reads the file once there is memory.
    EXPECT_TRUE(ReadPoFileWithLibrary(folder / "latin1.po", "latin1.po", catalog, warnings).ok());
    // The same catalog was given to the read that threw, so the exact count also shows that no
    // unit of that attempt was left in it.
    EXPECT_EQ(catalog.units.size(), 200'000u);
}

// Our reader and the library must both refuse a plural entry with a message that names it.
TEST_F(PoFileTest, PluralEntriesAreRefusedNamed) {
    const std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"ONE\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
        "msgctxt \"APPLES\"\nmsgid \"an apple\"\nmsgid_plural \"%d apples\"\nmsgstr[0] \"ein Apfel\"\n"
        "msgstr[1] \"%d \xC3\x84pfel\"\n";
    Status ours, library;
    Catalog quick, slow;
    std::vector<std::string> quickWarnings, slowWarnings;
    // True, although the read fails: a plural entry is refused by our reader itself and is not
    // left to the library.
    ASSERT_TRUE(ReadBoth(po, ours, quick, library, slow, quickWarnings, slowWarnings));
    EXPECT_EQ(ours.message,
              "Cannot read in.po: entry 2 (ID \"APPLES\") at line 8 has plural forms (msgid_plural), which a game "
              "table cannot hold.");
    EXPECT_EQ(library.message,
              "Cannot read in.po: entry 2 (ID \"APPLES\") has plural forms (msgid_plural), which a game table cannot "
              "hold.");
}

TEST_F(PoFileTest, WhatGettextCannotReadBackIsRefusedOrSpelledOut) {
    Catalog catalog;
    catalog.units.push_back({"A", "fine", "gut", false, 0});
    // gettext joins context and msgid with the byte 0x04 in its compiled files, so a source that
    // holds it could not be told apart there.
    catalog.units.push_back({"B", "end\x04of context", "", false, 0});
    std::ostringstream out;
    std::vector<std::string> warnings;
    EXPECT_EQ(WritePo(out, catalog, false, "out.po", warnings).message,
              "Cannot write out.po: entry 2 (ID \"B\"): its source text holds the byte 0x04, which a PO file cannot "
              "hold; export it as XLIFF, CSV or TSV.");
    // Entry 1 is fine, yet not even the header has been written: the refusal comes before the
    // first byte goes out.
    EXPECT_EQ(out.str(), "");

    // A name and a language that would start header lines of their own, and a name that is not UTF-8.
    catalog.units.pop_back();
    catalog.sourceName = "Murvo\nLanguage: xx\nContent-Type: text/plain; charset=ISO-8859-1\n\xE9.bin";
    catalog.language = "de\r\nX-Other: 1";
    const std::string po = Written(catalog);
    // Each line feed in the name becomes a backslash and an n, and the PO escaping then doubles
    // the backslash. The header keeps its one Project-Id-Version field, and the stray byte 0xE9 is
    // spelled out as text in the same way.
    EXPECT_NE(po.find("\"Project-Id-Version: Murvo\\\\nLanguage: xx\\\\nContent-Type: text/plain; \"\n"
                      "\"charset=ISO-8859-1\\\\n\\\\xE9.bin\\n\"\n"),
              std::string::npos)
        << po;
    test::WriteBytes(folder / "out.po", po);
    const test::ToolRun checked =
        RunTool("msgfmt --check -o /dev/null " + ShellQuoted((folder / "out.po").string()), folder.Path());
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    Catalog back;
    ASSERT_TRUE(ReadPoFileWithLibrary(folder / "out.po", "out.po", back, warnings).ok());
    // The spelled-out form stays when read back: the language now holds backslashes and letters,
    // not the carriage return and line feed it was given.
    EXPECT_EQ(back.language, "de\\r\\nX-Other: 1");
    EXPECT_EQ(TextsOf(back), TextsOf(catalog));
}

TEST_F(PoFileTest, MsgfmtCountsWhatIsTranslated) {
    // Translated, untranslated (empty or as its source) and empty-sourced entries.
    Catalog catalog;
    catalog.units.push_back({"DONE", "Start", "Beginnen", false, 0});
    catalog.units.push_back({"EMPTY", "Quit", "", false, 0});
    catalog.units.push_back({"SAME", "OK", "OK", false, 0});
    // The text is split after \xBC because the c of "ck" would otherwise be read as part of the
    // hex escape.
    catalog.units.push_back({"DONE2", "Back",
                             "Zur\xC3\xBC"
                             "ck",
                             false, 0});
    const std::string po = Written(catalog);
    // A translation equal to its source is written as untranslated.
    EXPECT_NE(po.find("msgctxt \"SAME\"\nmsgid \"OK\"\nmsgstr \"\"\n"), std::string::npos) << po;
    test::WriteBytes(folder / "out.po", po);
    const test::ToolRun statistics =
        RunTool("msgfmt --statistics -o /dev/null " + ShellQuoted((folder / "out.po").string()), folder.Path());
    // DONE and DONE2 are translated, EMPTY and SAME are not; the header is not counted.
    EXPECT_EQ(statistics.output, "2 translated messages, 2 untranslated messages.\n");
}

}  // namespace
}  // namespace murvo::exchange
