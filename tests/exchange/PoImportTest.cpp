// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "ExchangeFile.h"
#include "ExchangeTestSupport.h"
#include "TableCatalog.h"

namespace murvo::exchange {
namespace {

using test::RunTool;
using test::ShellQuoted;

// Longer than one line at either width used, so it is split into joined strings. The codes in it
// must come through the wrapping unchanged.
const std::string kLongText =
    "A text long enough that msgcat and msgmerge wrap it over several lines of the PO file, "
    "with ~1colour~2 and a^break in it, and more words after that.";

// A game update as a translator meets it: the old template translated, the new template
// merged into it by msgmerge (a changed source becomes fuzzy, a removed one obsolete, a new
// one untranslated), then rewritten by msgcat.
class PoImportTest : public testing::Test {
protected:
    // Writes a table as a PO file in the test's folder. With a source table, its texts become the
    // msgids and the translation's the msgstrs. With none, as for new.pot, the table's own texts
    // are the msgids that msgmerge matches against.
    test::fs::path Write(const StringTable& translation, const StringTable* source, const std::string& name) {
        std::vector<std::string> warnings;
        Catalog catalog = CatalogOfTables(translation, source, CodePage(), warnings);
        catalog.language = "de";
        const test::fs::path file = folder / name;
        // The format is given outright, so the extension in the name does not decide it.
        const Status written = WriteExchangeFile(file, catalog, ExchangeFormat::kPo, warnings);
        EXPECT_TRUE(written.ok()) << written.message;
        return file;
    }
    // Quoted for the shell, as the tools get the path in a command line.
    std::string Path(const std::string& name) { return ShellQuoted((folder / name).string()); }

    test::TempFolder folder;
};

TEST_F(PoImportTest, ReadsWhatMsgmergeAndMsgcatWrite) {
    // Each ID has one fate in the merge: KEPT is the same in both sources, CHANGED gains an
    // exclamation mark, GONE has no place in the new source, and NEW is found only there.
    const StringTable oldSource = test::TableOf({{"KEPT", kLongText}, {"CHANGED", "Goodbye"}, {"GONE", "Removed"}});
    const StringTable oldGerman =
        test::TableOf({{"KEPT", "Ein Text, " + kLongText}, {"CHANGED", "Auf Wiedersehen"}, {"GONE", "Entfernt"}});
    const StringTable newSource = test::TableOf({{"NEW", "Brand new"}, {"KEPT", kLongText}, {"CHANGED", "Goodbye!"}});
    Write(oldGerman, &oldSource, "old-de.po");
    Write(newSource, nullptr, "new.pot");
    // A translator's comment, which msgmerge keeps.
    test::WriteBytes(folder / "old-de.po", "# Checked by the team.\n" + test::ReadBytes(folder / "old-de.po"));
    // Joined by && so that a failure of either tool shows in the exit code. Width 40 breaks the
    // lines elsewhere than our own writer does, so the reader cannot lean on its own layout.
    const test::ToolRun merged =
        RunTool("msgmerge --quiet " + Path("old-de.po") + " " + Path("new.pot") + " -o " + Path("merged.po") +
                    " && msgcat --width=40 " + Path("merged.po") + " -o " + Path("de.po"),
                folder.Path());
    ASSERT_EQ(merged.exitCode, 0) << merged.output;
    const std::string po = test::ReadBytes(folder / "de.po");
    // These make sure that the tools really produced a fuzzy entry, an obsolete one and the
    // comment; without them the checks further down would prove nothing.
    ASSERT_NE(po.find("#, fuzzy"), std::string::npos) << po;
    ASSERT_NE(po.find("#~ msgctxt \"GONE\""), std::string::npos) << po;
    ASSERT_NE(po.find("# Checked by the team."), std::string::npos) << po;

    Catalog catalog;
    std::vector<std::string> warnings;
    const Status read = ReadExchangeFile(folder / "de.po", ExchangeFormat::kPo, catalog, warnings);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(catalog.language, "de");

    struct Case {
        bool takeFuzzy;
        test::Entries expected;
        std::size_t fuzzy;
    };
    // The two cases differ in CHANGED alone. Without takeFuzzy the table keeps its own "Goodbye!",
    // and with it the old "Auf Wiedersehen" is taken. NEW has no translation and keeps its text in
    // both.
    const Case cases[] = {
        {false, {{"NEW", "Brand new"}, {"KEPT", "Ein Text, " + kLongText}, {"CHANGED", "Goodbye!"}}, 1},
        {true, {{"NEW", "Brand new"}, {"KEPT", "Ein Text, " + kLongText}, {"CHANGED", "Auf Wiedersehen"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takeFuzzy);
        // The import changes the table, so each case starts from a new copy of the source.
        StringTable table = test::TableOf(test::EntriesOf(newSource));
        ImportOptions options;
        options.intoTable = true;
        options.takeFuzzy = c.takeFuzzy;
        ImportCounts counts;
        const Status imported = ImportCatalog(catalog, CodePage(), options, "de.po", table, counts);
        ASSERT_TRUE(imported.ok()) << imported.message;
        EXPECT_EQ(test::EntriesOf(table), c.expected);
        // KEPT is the one translated, NEW the one untranslated. CHANGED is counted as fuzzy in
        // both cases, even where its text is taken.
        EXPECT_EQ(counts.translated, 1u);
        EXPECT_EQ(counts.untranslated, 1u);
        EXPECT_EQ(counts.fuzzy, c.fuzzy);
        // The reader leaves obsolete entries out, so GONE never reaches the import and is not
        // reported as unknown.
        EXPECT_EQ(counts.unknownIds, std::vector<std::string>{});
    }
}

TEST_F(PoImportTest, APoFileInAnotherCharsetIsReadAsUtf8) {
    test::WriteBytes(folder / "utf8.po",
                     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"GREETING\"\nmsgid \"Hello\"\nmsgstr \"Gr\xC3\xBC\xC3\x9F dich\"\n");
    // msgconv changes both the bytes and the charset named in the header.
    const test::ToolRun converted =
        RunTool("msgconv --to-code=ISO-8859-1 " + Path("utf8.po") + " -o " + Path("latin1.po"), folder.Path());
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    Catalog catalog;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReadExchangeFile(folder / "latin1.po", ExchangeFormat::kPo, catalog, warnings).ok());
    ASSERT_EQ(catalog.units.size(), 1u);
    // In the Latin-1 file each of the two special letters is a single byte; the catalog must hold
    // the two-byte UTF-8 forms again.
    EXPECT_EQ(catalog.units[0].target, "Gr\xC3\xBC\xC3\x9F dich");
}

TEST_F(PoImportTest, ASyntaxErrorNamesTheFileAndTheLine) {
    test::WriteBytes(folder / "broken.po",
                     "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n\nmsgctxt \"B\"\nmsgid unquoted\n");
    Catalog catalog;
    // A mark to show that a failed read leaves the caller's catalog as it was.
    catalog.language = "kept";
    std::vector<std::string> warnings;
    const Status read = ReadExchangeFile(folder / "broken.po", ExchangeFormat::kPo, catalog, warnings);
    EXPECT_FALSE(read.ok());
    const std::string name = (folder / "broken.po").string();
    EXPECT_EQ(read.message.rfind("Cannot read " + name + ":\n" + name + ": line 6: ", 0), 0u) << read.message;
    EXPECT_EQ(catalog.language, "kept");
}

}  // namespace
}  // namespace murvo::exchange
