// SPDX-License-Identifier: GPL-3.0-or-later
// The translators' commands in the editor: export and import through the File menu's items,
// and the check against a source table in a window of its own.
#include <QLabel>
#include <QTreeWidget>

#include <sys/stat.h>

#include "MainWindowFixture.h"

namespace {

// Drives the translators' commands through the real command handlers, with the file dialogs and
// message boxes answered by a script. A test queues its answers on `prompts` in the order the
// command will ask for them, runs the command, then compares the recorded messages, the table's
// rows, the modified state or the written file with exact expectations. Recorded messages pile up
// within a test until it clears them, so the index checked depends on what ran before. A second,
// parameterised fixture at the end checks which folder a command's dialog starts in after an
// earlier command has chosen one.
class ExchangeCommandsTest : public MainWindowFixture {};

// The rows are picked for their edge cases: MENU_START carries a colour code, GREETING is plain
// text, and QUIT is empty, so it counts as untranslated.
const std::vector<Row> kGerman = {{"MENU_START", "~1Neues Spiel"}, {"GREETING", "Hallo"}, {"QUIT", ""}};

TEST_F(ExchangeCommandsTest, TheCheckListsEachProblemAndALineActivatedMakesItsEntryCurrent) {
    Load(kGerman);
    const std::string english = PathIn("MurvoEnglish.txt");
    // Three of the four pairs provoke a problem: MENU_START lacks the table's ~1, QUIT has text
    // where the table is empty, and CREDITS has no row in the table. GREETING is filled on both
    // sides and must stay out of the list.
    WriteBytes(
        english,
        LinePairBytes({{"MENU_START", "New game"}, {"GREETING", "Hello"}, {"QUIT", "Quit"}, {"CREDITS", "Credits"}}));
    prompts.AnswerFile(english);
    Dlg().OnCommand(ids::kCheckAgainstSource);

    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_TRUE(Dlg().Exchange().CheckResults());
    CheckResultsWindow& results = *Dlg().Exchange().CheckResults();
    EXPECT_TRUE(results.isVisible());
    QStringList lines;
    for (int i = 0; i < results.Problems()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = results.Problems()->topLevelItem(i);
        lines << item->text(0) + " " + item->text(1) + ": " + item->text(2);
    }
    EXPECT_EQ(lines.join("\n").toStdString(),
              "Error MENU_START: colour codes differ: none in the source, ~1 in the translation\n"
              "Error QUIT: empty translation of a non-empty source\n"
              "Error CREDITS: missing from the translation");
    EXPECT_EQ(results.Summary()->text().toStdString(), "3 errors, 0 warnings against " + english + ".");

    results.Problems()->setFocus();
    // Problem 1 in the list is QUIT, which is row 2 of the table counting from 0. The two indexes
    // differ because GREETING has no problem, so a jump that used the list index as the row would
    // land on GREETING and fail here.
    results.Problems()->setCurrentItem(results.Problems()->topLevelItem(1));
    QTest::keyClick(results.Problems(), Qt::Key_Return);
    EXPECT_EQ(Dlg().Document().Current(), 2);
    EXPECT_EQ(BoxBytes(ids::kIdBox), "QUIT");
    EXPECT_TRUE(Enabled(ids::kAdvanced));
}

TEST_F(ExchangeCommandsTest, ExportedTranslationsComeBackThroughImportAsAChange) {
    Load(kGerman);
    const std::string po = PathIn("de.po");
    prompts.AnswerFile(po);
    // The second file answer goes to the dialog for the source table, which comes after the one
    // for the output file. Swapping the two answers would cancel the export's own target.
    prompts.AnswerFile(std::nullopt);  // no source table: a template
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kExport);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Exported 3 entries to " + po + " as a template.");
    std::string text = ReadBytes(po);
    // In a template the table's own text stands as the msgid and the msgstr is empty. Filling in
    // this one msgstr plays the translator's part, and the other two entries stay untranslated.
    const std::string greeting = "msgid \"Hallo\"\nmsgstr \"\"";
    ASSERT_NE(text.find(greeting), std::string::npos) << text;
    text.replace(text.find(greeting), greeting.size(), "msgid \"Hallo\"\nmsgstr \"Servus<ASCIINewline>!\"");
    WriteBytes(po, text);
    // Exporting must not mark the document as modified, otherwise the check after the import would
    // prove nothing.
    EXPECT_FALSE(Dlg().Document().IsModified());
    const std::vector<Row> beforeImport = Rows();

    prompts.AnswerFile(po);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kImportTranslations);
    // The export's message is still recorded at index 0, so the import's is the second.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              "Imported " + po + ": 1 translated, 2 untranslated, 0 fuzzy (left out), 0 unknown to the open table.");
    // The `<ASCIINewline>` in the PO text comes back as ^ in the table. MENU_START was imported
    // with an empty msgstr and keeps its old text, so an untranslated entry does not blank its
    // row.
    const std::vector<Row> imported{{"MENU_START", "~1Neues Spiel"}, {"GREETING", "Servus^!"}, {"QUIT", ""}};
    EXPECT_EQ(Rows(), imported);
    EXPECT_TRUE(Dlg().Document().IsModified());

    // The import is one undo step, back to the table as it was loaded.
    Dlg().OnCommand(ids::kUndo);
    EXPECT_EQ(Rows(), beforeImport);
    EXPECT_FALSE(Dlg().Document().IsModified());
    Dlg().OnCommand(ids::kRedo);
    EXPECT_EQ(Rows(), imported);
    EXPECT_TRUE(Dlg().Document().IsModified());
}

TEST_F(ExchangeCommandsTest, ExportAsksForTheSourceInWordsAndNamesTheProjectAsTheCommandLineDoes) {
    const std::string table = PathIn("MurvoGerman.txt");
    WriteBytes(table, LinePairBytes(kGerman));
    // The table is opened from a named file because that name is what the template's header is
    // expected to carry.
    Dlg().OpenFileAtStart(table);
    const std::string english = PathIn("MurvoEnglish.txt");
    WriteBytes(english, LinePairBytes({{"MENU_START", "New game"}, {"GREETING", "Hello"}, {"QUIT", "Quit"}}));
    struct Case {
        std::optional<std::string> source;
        std::string projectName;
    };
    // Without a source the project is named after the open table, and with one after the source
    // table. Both rounds export to the same path, so the second also relies on the first round's
    // file being replaced.
    for (const Case& c : {Case{std::nullopt, "MurvoGerman.txt"}, Case{english, "MurvoEnglish.txt"}}) {
        const std::string po = PathIn("de.po");
        prompts.AnswerFile(po);
        prompts.AnswerFile(c.source);
        prompts.AnswerMessage(IDOK);
        Dlg().OnCommand(ids::kExport);
        ASSERT_GE(prompts.fileDialogs.size(), 2u);
        // The source dialog is the last one shown by the export, so `back()` is its request.
        EXPECT_EQ(prompts.fileDialogs.back().request.title, "Choose the Source Table (or Cancel for a Template)");
        EXPECT_NE(ReadBytes(po).find("\"Project-Id-Version: " + c.projectName + "\\n\""), std::string::npos)
            << ReadBytes(po);
    }
}

// Each repeated ID's translation lands on its own row by its occurrence marker, whatever order
// the file is in; an occurrence the table lacks is named as unknown.
TEST_F(ExchangeCommandsTest, ImportPutsEachRepeatedIdOnItsOwnRow) {
    Load({{"DUP", "zeta"}, {"DUP", "alpha"}, {"DUP", "mid"}});
    const std::string csv = PathIn("de.csv");
    // The marker sits inside the quoted ID field after a line break, and a bare DUP means the
    // first occurrence. The records run #3, #4, first: MITTE goes to the third row and ZETA to the
    // first, while alpha stays because no record names #2. With three DUP rows, #4 has nowhere to
    // go.
    WriteBytes(csv, "ID,Source,Target\r\n\"DUP\n#3\",mid,MITTE\r\n\"DUP\n#4\",more,MEHR\r\nDUP,zeta,ZETA\r\n");
    prompts.AnswerFile(csv);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kImportTranslations);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"DUP", "ZETA"}, {"DUP", "alpha"}, {"DUP", "MITTE"}}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("1 unknown to the open table.\n\nUnknown IDs:\n\"DUP\" #4"),
              std::string::npos)
        << prompts.messages[0].text;
}

// With a reference open, a translation made for a source that changed since is named and taken
// only when the user says so; a file that matches nothing says so.
TEST_F(ExchangeCommandsTest, ImportAsksBeforeTakingTranslationsWhoseSourceChanged) {
    const std::string po = PathIn("de.po");
    WriteBytes(po,
               "msgctxt \"MENU_START\"\nmsgid \"New game\"\nmsgstr \"Neues Spiel\"\n\n"
               "msgctxt \"GREETING\"\nmsgid \"Hello there\"\nmsgstr \"Servus\"\n");
    const std::string english = PathIn("MurvoEnglish.txt");
    WriteBytes(english, LinePairBytes({{"MENU_START", "New game"}, {"GREETING", "Hello"}, {"QUIT", "Quit"}}));
    struct Case {
        int answer;
        std::vector<Row> rows;
        const char* summary;
    };
    // MENU_START is imported under both No and Yes, since only GREETING is in doubt. Cancel drops
    // the whole import, including the entry that matched, and a null summary stands for no second
    // message.
    const Case cases[] = {
        {IDNO, {{"MENU_START", "Neues Spiel"}, {"GREETING", "Hallo"}, {"QUIT", ""}}, "1 source changed (left out)"},
        {IDYES, {{"MENU_START", "Neues Spiel"}, {"GREETING", "Servus"}, {"QUIT", ""}}, "1 source changed (taken)"},
        {IDCANCEL, kGerman, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each round starts from the original rows, so that a translation taken in one cannot show
        // up in the next.
        Load(kGerman);
        prompts.AnswerFile(english);
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_NE(Dlg().Document().Reference(), nullptr);
        // Cleared after the reference is opened, so that index 0 is the import's question.
        prompts.messages.clear();
        prompts.AnswerFile(po);
        prompts.AnswerMessage(c.answer);
        if (c.summary != nullptr) prompts.AnswerMessage(IDOK);
        Dlg().OnCommand(ids::kImportTranslations);
        ASSERT_EQ(prompts.messages.size(), c.summary != nullptr ? 2u : 1u);
        EXPECT_EQ(prompts.messages[0].text, "1 entry of " + po +
                                                " has a source text that is not the reference table's:\nentry 2 "
                                                "(ID \"GREETING\") at line 5\n\nImport their translations anyway? No "
                                                "leaves them untranslated.");
        EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(Rows(), c.rows);
        if (c.summary != nullptr) {
            EXPECT_NE(prompts.messages[1].text.find(c.summary), std::string::npos) << prompts.messages[1].text;
        }
    }

    const std::string other = PathIn("other.po");
    WriteBytes(other, "msgctxt \"CREDITS\"\nmsgid \"Credits\"\nmsgstr \"Abspann\"\n");
    prompts.messages.clear();
    prompts.AnswerFile(other);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kImportTranslations);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // `rfind` with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(prompts.messages[0].text.rfind("Nothing in " + other + " matched an entry of the open table.\n\n", 0), 0u)
        << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONWARNING);
}

TEST_F(ExchangeCommandsTest, ALastLineOfTheSourceLeftOutIsToldByTheCheckAndTheExport) {
    Load(kGerman);
    const std::string english = PathIn("english.txt");
    // The file alternates ID and text lines, so a lone QUIT at the end is an ID without its text.
    // The source's MENU_START has ~1 here, as the table does, which leaves QUIT as the only
    // finding.
    WriteBytes(english, LinePairBytes({{"MENU_START", "~1New game"}, {"GREETING", "Hello"}}) + "QUIT\r\n");
    prompts.AnswerFile(english);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kCheckAgainstSource);
    ASSERT_TRUE(Dlg().Exchange().CheckResults());
    EXPECT_TRUE(Dlg().Exchange().CheckResults()->isVisible());
    // QUIT, whose ID was the line left out, is not in the source.
    EXPECT_EQ(Dlg().Exchange().CheckResults()->Summary()->text().toStdString(),
              "0 errors, 1 warning against " + english + ".");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              english + " was checked against, but the last line of " + english + " has no pair, so it was left out.");
    EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONWARNING);

    const std::string po = PathIn("out.po");
    prompts.AnswerFile(po);
    prompts.AnswerFile(english);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kExport);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_NE(prompts.messages[1].text.find("Warnings:\nIn the source table, the last line of " + english +
                                            " has no pair, so it was left out."),
              std::string::npos)
        << prompts.messages[1].text;
    EXPECT_EQ(prompts.messages[1].type, MB_OK | MB_ICONWARNING);
}

// A FIFO chosen as the source to check against or the file to import is refused with a
// message: its read would wait for a writer and hang the window.
TEST_F(ExchangeCommandsTest, AFifoChosenToCheckOrImportIsRefused) {
    Load(kGerman);
    // Each command gets a FIFO under its own name, because `mkfifo` fails on a path that already
    // exists.
    for (const auto& [name, command] :
         {std::pair{"MurvoEnglish.bin", ids::kCheckAgainstSource}, std::pair{"de.po", ids::kImportTranslations}}) {
        const std::string fifo = PathIn(name);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        prompts.messages.clear();
        prompts.AnswerFile(fifo);
        prompts.AnswerMessage(IDOK);
        Dlg().OnCommand(command);
        ASSERT_EQ(prompts.messages.size(), 1u) << name;
        EXPECT_EQ(prompts.messages[0].text,
                  "Cannot open " + fifo + ": it is a FIFO, not a regular file, so it is not read.");
        EXPECT_EQ(Rows(), kGerman);
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
}

// The output path is chosen before the source, yet nothing may be written to it when the source
// fails: the message names the missing source and de.po must not exist afterwards.
TEST_F(ExchangeCommandsTest, ASourceThatCannotBeReadStopsTheExport) {
    Load(kGerman);
    const std::string po = PathIn("de.po");
    const std::string missing = PathIn("MurvoMissing.bin");
    prompts.AnswerFile(po);
    prompts.AnswerFile(missing);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(ids::kExport);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(missing), std::string::npos) << prompts.messages[0].text;
    EXPECT_FALSE(Exists(po));
}

struct FolderCase {
    const char* name;
    int command;
    const char* file;                                    // chosen in a folder of the case's own; it need not exist
    std::vector<std::optional<std::string>> laterFiles;  // the command's other dialogs
    int next;                                            // whose dialog starts in that folder
};

class RememberedFolderTest : public MainWindowFixture, public testing::WithParamInterface<FolderCase> {};

// Exported and imported files share their folder; the tables checked against and opened as the
// reference share theirs.
const FolderCase kFolderCases[] = {
    {"ExportThenImport", ids::kExport, "de.po", {std::nullopt}, ids::kImportTranslations},
    {"ImportThenExport", ids::kImportTranslations, "de.po", {}, ids::kExport},
    {"CheckThenReference", ids::kCheckAgainstSource, "MurvoEnglish.bin", {}, ids::kOpenReference},
    {"ReferenceThenCheck", ids::kOpenReference, "MurvoEnglish.bin", {}, ids::kCheckAgainstSource},
};

TEST_P(RememberedFolderTest, TheNextDialogStartsInTheFolderChosen) {
    const FolderCase& c = GetParam();
    Load(kGerman);
    // The folder carries the case's name, and nothing here creates it. The command's choice of
    // path is enough for the folder to be remembered.
    const std::string folder = PathIn(c.name);
    prompts.AnswerFile(folder + "/" + c.file);
    for (const std::optional<std::string>& file : c.laterFiles) prompts.AnswerFile(file);
    prompts.AnswerMessage(IDOK);
    Dlg().OnCommand(c.command);

    // The second command runs in a restarted window, so the folder has to outlast the window it
    // was chosen in.
    RestartWindow();
    // Cancelling is enough, since only the starting point of the dialog matters.
    prompts.AnswerFile(std::nullopt);
    Dlg().OnCommand(c.next);
    ASSERT_FALSE(prompts.fileDialogs.empty());
    // The trailing slash with nothing after it means the dialog is given the folder but no file
    // name.
    EXPECT_EQ(prompts.fileDialogs.back().request.initialName, folder + "/");
}

// The case's name becomes the last part of the test's name, so GoogleTest needs it to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, RememberedFolderTest, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
