// SPDX-License-Identifier: GPL-3.0-or-later
// The project file: what it keeps, how it pairs with tables that changed, which files it
// refuses, and that a second process or a kill never costs a state.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "Project.h"

namespace murvo::project {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using Access = ProjectFile::Access;

StringTable TableOf(const std::vector<std::pair<std::string, std::string>>& rows) {
    StringTable table;
    for (const auto& [id, value] : rows) table.AppendRow(id, value);
    return table;
}

StringTable NumberedTable(int count) {
    StringTable table;
    for (int i = 0; i < count; ++i) table.AppendRow("E" + std::to_string(i), "text " + std::to_string(i));
    return table;
}

// A project open over two tables, paired as the editor and the tool pair them.
struct OpenProject {
    std::unique_ptr<Project> project;
    std::unique_ptr<exchange::RowsById> sourceRows;
    std::vector<int> pairing;
    ReconcileReport report;
    Status status;

    OpenProject(const fs::path& file, const StringTable& source, const StringTable& translation,
                Access access = Access::kReadWrite) {
        status = Project::Open(file, access, project);
        if (!status.ok()) return;
        sourceRows = std::make_unique<exchange::RowsById>(source);
        pairing = exchange::PairRows(source, *sourceRows, exchange::RowsById(translation));
        status = project->Reconcile(source, *sourceRows, translation, pairing, report);
    }
};

ProjectSettings SomeSettings() {
    ProjectSettings settings;
    settings.sourceTable = "MurvoEnglish.bin";
    settings.translationTable = "/elsewhere/MurvoGerman.bin";
    settings.codePage = "windows-1250";
    settings.sourceLanguage = "en-GB";
    settings.targetLanguage = "de";
    settings.maxGrowth = 1.5;
    settings.limits = {{"MENU_*", 32, 2, std::nullopt, "", 0},
                       {"HUD_?", std::nullopt, std::nullopt, 200, "DejaVu Sans", 10.5}};
    return settings;
}

class ProjectFileTest : public testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "German.murvoproject";
};

TEST_F(ProjectFileTest, KeepsItsSettingsAndResolvesTablesFromItsFolder) {
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    std::unique_ptr<Project> project;
    ASSERT_TRUE(Project::Open(file, Access::kReadOnly, project).ok());
    EXPECT_EQ(project->Settings(), SomeSettings());
    EXPECT_EQ(project->SourcePath(), folder.Path() / "MurvoEnglish.bin");
    EXPECT_EQ(project->TranslationPath(), fs::path("/elsewhere/MurvoGerman.bin"));
    EXPECT_EQ(StoredTablePath(file, folder / "tables" / "a.bin"), "tables/a.bin");
    EXPECT_EQ(StoredTablePath(file, "/other/a.bin"), "/other/a.bin");

    ProjectSettings changed = SomeSettings();
    changed.maxGrowth.reset();
    changed.limits.pop_back();
    std::unique_ptr<Project> writable;
    project.reset();
    ASSERT_TRUE(Project::Open(file, Access::kReadWrite, writable).ok());
    ASSERT_TRUE(writable->File().SaveSettings(changed).ok());
    writable.reset();
    ASSERT_TRUE(Project::Open(file, Access::kReadOnly, project).ok());
    EXPECT_EQ(project->Settings(), changed);
    // Nothing but the project is left in the folder once it is closed.
    project.reset();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"German.murvoproject"});
}

TEST_F(ProjectFileTest, StatesAndNotesComeBackAfterReopening) {
    const StringTable source = TableOf({{"A", "Apple"}, {"B", "Hollowmere"}, {"C", "Cat"}, {"D", "Dog"}});
    const StringTable translation = TableOf({{"A", "Apfel"}, {"B", "Hollowmere"}, {"C", ""}, {"D", "Hund"}});
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    {
        OpenProject open(file, source, translation);
        ASSERT_TRUE(open.status.ok()) << open.status.message;
        // Before anything is stored, the texts tell: translated ones are drafts.
        EXPECT_EQ(open.project->State(0), ReviewState::kDraft);
        EXPECT_EQ(open.project->State(1), ReviewState::kUntranslated);
        EXPECT_EQ(open.project->State(2), ReviewState::kUntranslated);
        const Status approved = open.project->SetState(1, ReviewState::kApproved, "Hollowmere");
        ASSERT_TRUE(approved.ok()) << approved.message;
        ASSERT_TRUE(open.project->SetState(3, ReviewState::kNeedsReview, "Hund").ok());
        ASSERT_TRUE(open.project->SetNote(3, "Is it a dog or a hound?\nAsk the writer.").ok());
        ASSERT_TRUE(open.project->SetNote(1, "A place name: keep it.").ok());
        EXPECT_EQ(ProgressLine(open.project->Counts()), "1 of 4 approved, 1 needs review, 1 draft, 1 untranslated");
    }
    OpenProject open(file, source, translation);
    ASSERT_TRUE(open.status.ok()) << open.status.message;
    EXPECT_EQ(open.project->State(1), ReviewState::kApproved);  // a note keeps the approval
    EXPECT_EQ(open.project->State(3), ReviewState::kNeedsReview);
    EXPECT_EQ(open.project->Note(3), "Is it a dog or a hound?\nAsk the writer.");
    EXPECT_EQ(open.project->Note(0), "");
    EXPECT_EQ(open.report.sourceChanged + open.report.translationChanged + open.report.removed.size(), 0u);
    EXPECT_EQ(ProgressLine(open.project->Counts()), "1 of 4 approved, 1 needs review, 1 draft, 1 untranslated");
}

// The hashes of approved texts are kept in files, so they stay what the first builds wrote.
TEST(TextHashTest, StaysTheSameOnEveryBuild) {
    const std::pair<std::string_view, std::uint64_t> kCases[] = {
        {"", 0x1006cc9a3fec0d7eull},
        {"a", 0x8aca55fc531c82daull},
        {"Hollowe!", 0xc414df1ffa839642ull},
        {"Die Br\xfc"
         "cke von Hollowmere^",
         0xc7fde7dda794f18cull},
        {std::string_view("\xff\x00\x80 bytes", 9), 0xd0b8d8859b2c5c83ull},
    };
    for (const auto& [text, hash] : kCases) EXPECT_EQ(TextHash(text), hash) << text;
}

TEST_F(ProjectFileTest, TablesChangedOutsideAreReconciledById) {
    // Two entries share the ID DUP: each is its own entry by occurrence.
    const StringTable source =
        TableOf({{"A", "Apple"}, {"DUP", "one"}, {"DUP", "two"}, {"B", "Bee"}, {"GONE", "Gone"}, {"C", "Cat"}});
    const StringTable translation =
        TableOf({{"A", "Apfel"}, {"DUP", "eins"}, {"DUP", "zwei"}, {"B", "Biene"}, {"GONE", "Weg"}, {"C", "Katze"}});
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    {
        OpenProject open(file, source, translation);
        ASSERT_TRUE(open.status.ok());
        for (int row = 0; row < 6; ++row)
            ASSERT_TRUE(
                open.project
                    ->SetState(row, ReviewState::kApproved, translation.PeekItemText(row, StringTable::kValueColumn))
                    .ok());
        ASSERT_TRUE(open.project->SetNote(4, "about to go").ok());
    }
    // Outside: A's source changed, the second DUP's translation changed, GONE left the
    // source, NEW came in, and the rows moved.
    const StringTable newSource =
        TableOf({{"NEW", "New"}, {"C", "Cat"}, {"DUP", "one"}, {"DUP", "two"}, {"B", "Bee"}, {"A", "An apple"}});
    const StringTable newTranslation =
        TableOf({{"A", "Apfel"}, {"DUP", "eins"}, {"DUP", "ZWEI"}, {"B", "Biene"}, {"C", "Katze"}});
    {
        OpenProject open(file, newSource, newTranslation);
        ASSERT_TRUE(open.status.ok()) << open.status.message;
        const std::vector<ReviewState> expected = {ReviewState::kUntranslated, ReviewState::kApproved,
                                                   ReviewState::kApproved,     ReviewState::kDraft,
                                                   ReviewState::kApproved,     ReviewState::kNeedsReview};
        for (int row = 0; row < 6; ++row) EXPECT_EQ(open.project->State(row), expected[row]) << "row " << row;
        EXPECT_EQ(open.report.sourceChanged, 1u);
        EXPECT_EQ(open.report.translationChanged, 1u);
        ASSERT_EQ(open.report.removed.size(), 1u);
        EXPECT_EQ(open.report.removed[0], std::make_pair(std::string("GONE"), 0u));
    }
    // What opening found is written: the removed entry is listed once, the review stays.
    OpenProject open(file, newSource, newTranslation);
    ASSERT_TRUE(open.status.ok());
    EXPECT_TRUE(open.report.removed.empty());
    EXPECT_EQ(open.report.sourceChanged, 0u);
    EXPECT_EQ(open.project->State(5), ReviewState::kNeedsReview);
    EXPECT_EQ(open.project->State(3), ReviewState::kDraft);
}

TEST_F(ProjectFileTest, ALargeProjectIsReadInPartsSideBySide) {
    // Enough entries for the opening to read its parts on threads of their own.
    constexpr int kEntries = 70000;
    const StringTable table = NumberedTable(kEntries);
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    {
        OpenProject open(file, table, table);
        ASSERT_TRUE(open.status.ok());
        std::vector<Project::Change> changes(kEntries);
        for (int row = 0; row < kEntries; ++row) {
            changes[static_cast<std::size_t>(row)] = {row, ReviewState::kApproved,
                                                      table.PeekItemText(row, StringTable::kValueColumn), std::nullopt};
            if (row % 1000 == 0) changes[static_cast<std::size_t>(row)].note = "note " + std::to_string(row);
        }
        ASSERT_TRUE(open.project->Apply(changes).ok());
    }
    // Every tenth source text changed, the last hundred entries gone.
    StringTable changed;
    for (int row = 0; row < kEntries - 100; ++row)
        changed.AppendRow("E" + std::to_string(row), (row % 10 == 0 ? "new " : "text ") + std::to_string(row));
    OpenProject open(file, changed, table);
    ASSERT_TRUE(open.status.ok()) << open.status.message;
    EXPECT_EQ(open.report.sourceChanged, static_cast<std::size_t>((kEntries - 100) / 10));
    EXPECT_EQ(open.report.removed.size(), 100u);
    EXPECT_EQ(open.project->Counts()[ReviewState::kNeedsReview], static_cast<std::size_t>((kEntries - 100) / 10));
    EXPECT_EQ(open.project->Counts()[ReviewState::kApproved],
              static_cast<std::size_t>(kEntries - 100 - (kEntries - 100) / 10));
    EXPECT_EQ(open.project->Note(69001), "");
    EXPECT_EQ(open.project->Note(68000), "note 68000");
    EXPECT_EQ(open.project->State(10), ReviewState::kNeedsReview);
    EXPECT_EQ(open.project->State(11), ReviewState::kApproved);
}

// A file in the place of a project, made by `make`.
struct RefusedFile {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;
};

void MakeProjectCutShort(const fs::path& file) {
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    const std::string whole = test::ReadBytes(file);
    test::WriteBytes(file, whole.substr(0, whole.size() / 2));
}

void MakeProjectHeaderOnly(const fs::path& file) {
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    test::WriteBytes(file, test::ReadBytes(file).substr(0, 40));
}

void MakeOtherDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE notes(x); PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void MakeNewerSchema(const fs::path& file) {
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 7;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const RefusedFile kRefusedFiles[] = {
    {"CutShort", MakeProjectCutShort, "is cut short"},
    {"HeaderOnly", MakeProjectHeaderOnly, "is cut short"},
    {"Empty", [](const fs::path& file) { test::WriteBytes(file, ""); }, "is not a MurvoEdit project file"},
    {"Text", [](const fs::path& file) { test::WriteBytes(file, "MENU_START\r\nStart\r\n"); },
     "is not a MurvoEdit project file"},
    {"OtherDatabase", MakeOtherDatabase, "is not a MurvoEdit project file"},
    {"NewerSchema", MakeNewerSchema, "was made by a newer MurvoEdit (project schema 7"},
    {"Folder", [](const fs::path& file) { fs::create_directory(file); }, "is not a MurvoEdit project file"},
    {"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
     "is not a MurvoEdit project file"},
    {"Missing", [](const fs::path&) {}, "Cannot open"},
};

class RefusedProjectTest : public testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedProjectTest, IsRefusedWithTheFileNamed) {
    TempFolder folder;
    const fs::path file = folder / "Broken.murvoproject";
    GetParam().make(file);
    for (const Access access : {Access::kReadOnly, Access::kReadWrite}) {
        std::unique_ptr<Project> project;
        StringTable source = NumberedTable(10);
        OpenProject open(file, source, source, access);
        ASSERT_FALSE(open.status.ok());
        EXPECT_NE(open.status.message.find(file.string()), std::string::npos) << open.status.message;
        EXPECT_NE(open.status.message.find(GetParam().reason), std::string::npos) << open.status.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedProjectTest, testing::ValuesIn(kRefusedFiles),
                         [](const testing::TestParamInfo<RefusedFile>& info) { return info.param.name; });

// The helper process, its standard input and output as pipes.
struct Helper {
    pid_t pid = -1;
    FILE* out = nullptr;
    int in = -1;

    Helper(const std::vector<std::string>& words) {
        int toChild[2];
        int fromChild[2];
        EXPECT_EQ(::pipe(toChild), 0);
        EXPECT_EQ(::pipe(fromChild), 0);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::vector<char*> argv;
            for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in = toChild[1];
        out = ::fdopen(fromChild[0], "r");
    }
    std::string Line() {
        char line[512];
        if (std::fgets(line, sizeof line, out) == nullptr) return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    int Wait() {
        if (in >= 0) ::close(in);
        in = -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    ~Helper() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (out != nullptr) std::fclose(out);
    }
};

TEST_F(ProjectFileTest, OneProcessAtATimeWritesIt) {
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    Helper holder({MURVO_STATE_WRITER, "hold", file.string()});
    ASSERT_EQ(holder.Line(), "open");

    std::unique_ptr<Project> second;
    const Status refused = Project::Open(file, Access::kReadWrite, second);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message, file.string() + " is open in another MurvoEdit or murvo: close it there first.");
    // Replacing it with a new project is refused too; reading it is not.
    EXPECT_FALSE(ProjectFile::Create(file, SomeSettings()).ok());
    EXPECT_TRUE(Project::Open(file, Access::kReadOnly, second).ok());
    second.reset();

    // A second helper is refused as this process was.
    Helper third({MURVO_STATE_WRITER, "hold", file.string()});
    EXPECT_EQ(third.Line(), "failed: " + refused.message);
    third.Wait();

    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_TRUE(Project::Open(file, Access::kReadWrite, second).ok());
}

TEST_F(ProjectFileTest, AKillDuringABurstOfStatesLosesNoStateThatWasShown) {
    constexpr int kEntries = 400;
    const StringTable table = NumberedTable(kEntries);
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    std::set<int> shown;
    // Kills at different points of the burst, each into the log the last one left.
    for (int kill = 0; kill < 6; ++kill) {
        Helper burst({MURVO_STATE_WRITER, "burst", file.string(), std::to_string(kEntries)});
        const int before = 5 + kill * 23;
        for (int i = 0; i < before; ++i) {
            const std::string line = burst.Line();
            ASSERT_FALSE(line.empty() || line.starts_with("failed")) << line;
            shown.insert(std::stoi(line));
        }
        ::kill(burst.pid, SIGKILL);
        // Whatever it printed before it died was shown too.
        for (std::string line = burst.Line(); !line.empty(); line = burst.Line()) shown.insert(std::stoi(line));
        burst.Wait();
        ASSERT_TRUE(fs::exists(file.string() + "-wal")) << "the kill came after the helper closed the project";
        OpenProject open(file, table, table, Access::kReadOnly);
        ASSERT_TRUE(open.status.ok()) << open.status.message;
        for (const int row : shown) ASSERT_EQ(open.project->State(row), ReviewState::kApproved) << "row " << row;
    }
    EXPECT_GT(shown.size(), 100u);
}

TEST_F(ProjectFileTest, ANewProjectTakesNothingOfTheOneItReplaces) {
    const StringTable table = NumberedTable(10);
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    {
        Helper burst({MURVO_STATE_WRITER, "burst", file.string(), "10"});
        ASSERT_EQ(burst.Line(), "0");
        ::kill(burst.pid, SIGKILL);
    }
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    OpenProject open(file, table, table);
    ASSERT_TRUE(open.status.ok()) << open.status.message;
    EXPECT_EQ(open.project->Settings(), SomeSettings());
    EXPECT_EQ(open.project->State(0), ReviewState::kUntranslated);
}

std::int64_t SchemaOf(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr);
    sqlite3_step(query);
    const std::int64_t version = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return version;
}

// A project as the first schema made it: no glossary.
void MakeFirstSchema(const fs::path& file, const StringTable& table) {
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    {
        OpenProject open(file, table, table);
        ASSERT_TRUE(open.status.ok());
        ASSERT_TRUE(open.project->SetNote(1, "kept").ok());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE glossary; PRAGMA user_version = 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

memory::Glossary GermanGlossary() {
    memory::Glossary glossary;
    glossary.sourceLanguage = "en-GB";
    glossary.targetLanguage = "de";
    glossary.terms = {{"Ember Crown", "Glutkrone", "the queen's", false, false},
                      {"Brannox", "", "", true, true},
                      {"ash", "Asche", "", false, false}};
    return glossary;
}

TEST_F(ProjectFileTest, KeepsAGlossaryForEachLanguagePair) {
    ASSERT_TRUE(ProjectFile::Create(file, SomeSettings()).ok());
    std::unique_ptr<Project> project;
    ASSERT_TRUE(Project::Open(file, Access::kReadWrite, project).ok());
    memory::Glossary french = GermanGlossary();
    french.targetLanguage = "fr";
    french.terms.resize(1);
    french.terms[0].translation = "Couronne de braise";
    ASSERT_TRUE(project->File().SaveGlossary(GermanGlossary()).ok());
    ASSERT_TRUE(project->File().SaveGlossary(french).ok());
    // Saving a pair again replaces its terms.
    memory::Glossary shorter = GermanGlossary();
    shorter.terms.pop_back();
    ASSERT_TRUE(project->File().SaveGlossary(shorter).ok());
    project.reset();

    ASSERT_TRUE(Project::Open(file, Access::kReadOnly, project).ok());
    memory::Glossary read;
    ASSERT_TRUE(project->File().ReadGlossary("en-GB", "de", read).ok());
    EXPECT_EQ(read.terms, shorter.terms);
    EXPECT_EQ(read.targetLanguage, "de");
    ASSERT_TRUE(project->File().ReadGlossary("en-GB", "fr", read).ok());
    EXPECT_EQ(read.terms, french.terms);
    ASSERT_TRUE(project->File().ReadGlossary("en-GB", "es", read).ok());
    EXPECT_TRUE(read.terms.empty());
    const Status refused = project->File().SaveGlossary(french);
    EXPECT_EQ(refused.message, "Cannot write " + file.string() + ": it is open for reading only.");
}

TEST_F(ProjectFileTest, AFileOfTheFirstSchemaIsBroughtUpWhenOpenedForWriting) {
    const StringTable table = NumberedTable(3);
    MakeFirstSchema(file, table);
    {
        // Read only, it stays as it is and has no glossary.
        OpenProject open(file, table, table, Access::kReadOnly);
        ASSERT_TRUE(open.status.ok()) << open.status.message;
        memory::Glossary glossary;
        ASSERT_TRUE(open.project->File().ReadGlossary("en-GB", "de", glossary).ok());
        EXPECT_TRUE(glossary.terms.empty());
    }
    EXPECT_EQ(SchemaOf(file), 1);
    {
        OpenProject open(file, table, table);
        ASSERT_TRUE(open.status.ok()) << open.status.message;
        EXPECT_EQ(SchemaOf(file), kSchemaVersion);
        ASSERT_TRUE(open.project->File().SaveGlossary(GermanGlossary()).ok());
    }
    OpenProject open(file, table, table, Access::kReadOnly);
    ASSERT_TRUE(open.status.ok());
    EXPECT_EQ(open.project->Settings(), SomeSettings());
    EXPECT_EQ(open.project->Note(1), "kept");
    memory::Glossary glossary;
    ASSERT_TRUE(open.project->File().ReadGlossary("en-GB", "de", glossary).ok());
    EXPECT_EQ(glossary.terms, GermanGlossary().terms);
}

TEST_F(ProjectFileTest, AReadOnlyProjectIsNotWritten) {
    const StringTable table = NumberedTable(3);
    ASSERT_TRUE(ProjectFile::Create(file, {}).ok());
    OpenProject open(file, table, table, Access::kReadOnly);
    ASSERT_TRUE(open.status.ok());
    const Status refused = open.project->SetState(0, ReviewState::kApproved, "text 0");
    EXPECT_EQ(refused.message, "Cannot write " + file.string() + ": it is open for reading only.");
    EXPECT_EQ(open.project->State(0), ReviewState::kUntranslated);
}

}  // namespace
}  // namespace murvo::project
