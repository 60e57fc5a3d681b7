// SPDX-License-Identifier: GPL-3.0-or-later
// The open file as other programs and other editors change it: a save over their change asks
// first, a change seen on returning to the window offers a reload, and an editor opening a
// file another one has open says so.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <functional>

#include "Eventually.h"
#include "FileInUse.h"
#include "MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<Row> kRows = {{"alpha", "first"}, {"beta", "second"}};
const std::vector<Row> kOtherRows = {{"other", "program's"}, {"own", "table"}};

std::string ChangedBy(const char* program) {
    return std::string("doc.txt was changed by ") + program + " since it was opened.";
}

class FileOnDiskTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        doc = PathIn("doc.txt");
        WriteBytes(doc, LinePairBytes(kRows));
    }
    void Open(CStringTableDlg& window) {
        prompts.AnswerFile(doc);
        window.SendCommand(ids::kOpenTxt);
    }
    // Changes entry 0's ID as the user does.
    void Edit(const QString& id) {
        ClickRow(0);
        Type(ids::kIdBox, id);
        Dlg().SendCommand(ids::kApply);
    }
    std::vector<Row> Edited(const std::string& id) {
        std::vector<Row> rows = kRows;
        rows[0].id = id;
        return rows;
    }
    // Makes another top-level window active, so that the main window is returned to later.
    void LeaveWindow(QWidget& other) {
        other.show();
        other.activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), &other);
    }
    // Activates the main window again; what the activation asks, it asks before the window
    // is active once more after a reload's Loading window.
    void ReturnToWindow(std::size_t messagesThen) {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(prompts.messages.size(), messagesThen);
    }

    std::string doc;
};

// What another program may do to the open file.
struct DiskChange {
    const char* name;
    std::function<void(const std::string&)> apply;
    bool deletes;
};

const DiskChange kDiskChanges[] = {
    {"rewritten in place",
     [](const std::string& path) {
         std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
         out << "ANOTHER";
     },
     false},
    {"replaced by a rename",
     [](const std::string& path) {
         std::ofstream(path + ".new", std::ios::binary) << "other\r\ntable\r\n";
         fs::rename(path + ".new", path);
     },
     false},
    {"touched, its bytes the same",
     [](const std::string& path) {
         const fs::file_time_type later = fs::last_write_time(path) + std::chrono::seconds(5);
         fs::last_write_time(path, later);
     },
     false},
    {"deleted", [](const std::string& path) { fs::remove(path); }, true},
};

TEST_F(FileOnDiskTest, ASaveOverAnotherProgramsChangeAsksFirst) {
    for (const DiskChange& change : kDiskChanges) {
        SCOPED_TRACE(change.name);
        prompts.messages.clear();
        WriteBytes(doc, LinePairBytes(kRows));
        Open(Dlg());
        Edit("mine");
        change.apply(doc);
        const bool there = Exists(doc);
        const std::string theirs = there ? ReadBytes(doc) : std::string();
        const std::string asked = std::string("doc.txt was ") + (change.deletes ? "deleted" : "changed") +
                                  " by another program since it was opened.\n\nOverwrite it with this table, save "
                                  "the table under another name, or cancel the save?";

        // Cancel: the other program's file stays, and the table stays unsaved.
        prompts.AnswerMessage(IDCANCEL);
        Dlg().SendCommand(ids::kSaveCurrent);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, asked);
        EXPECT_EQ(prompts.messages[0].type, MB_OVERWRITESAVEASCANCEL | MB_ICONWARNING);
        EXPECT_EQ(Exists(doc), there);
        EXPECT_EQ(there ? ReadBytes(doc) : std::string(), theirs);
        EXPECT_TRUE(Dlg().Document().IsModified());

        // Save As...: the table goes where the user chooses; the other program's file stays.
        prompts.AnswerMessage(IDNO);
        prompts.AnswerFile(PathIn("elsewhere.txt"));
        Dlg().SendCommand(ids::kSaveCurrent);
        EXPECT_EQ(ReadBytes(PathIn("elsewhere.txt")), LinePairBytes(Edited("mine")));
        EXPECT_EQ(there ? ReadBytes(doc) : std::string(), theirs);
        EXPECT_EQ(Dlg().Document().File(), PathIn("elsewhere.txt"));

        // Overwrite, once asked: the next save asks nothing.
        WriteBytes(doc, LinePairBytes(Edited("mine")));
        Open(Dlg());
        ASSERT_EQ(Rows(), Edited("mine"));
        prompts.messages.clear();
        change.apply(doc);
        Edit("again");
        prompts.AnswerMessage(IDYES);
        Dlg().SendCommand(ids::kSaveCurrent);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(ReadBytes(doc), LinePairBytes(Edited("again")));
        Edit("third");
        Dlg().SendCommand(ids::kSaveCurrent);
        EXPECT_EQ(prompts.messages.size(), 1u) << "the file is the one this editor wrote";
        EXPECT_EQ(ReadBytes(doc), LinePairBytes(Edited("third")));
        fs::remove(PathIn("elsewhere.txt"));
    }
}

// Another program writes the file while it is being read: the table may hold neither version
// whole, so a save over the file asks first.
TEST_F(FileOnDiskTest, AFileChangedWhileItWasReadIsAskedAboutBeforeASave) {
    bool changed = false;
    Dlg().m_loadingDlg.m_progress.SetPositionObserver([&](std::uint32_t) {
        if (changed) return;
        changed = true;
        WriteBytes(doc, LinePairBytes(kOtherRows));
    });
    Open(Dlg());
    Dlg().m_loadingDlg.m_progress.SetPositionObserver({});
    ASSERT_TRUE(changed);
    prompts.AnswerMessage(IDCANCEL);
    Dlg().SendCommand(ids::kSaveCurrent);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text.substr(0, prompts.messages[0].text.find('\n')), ChangedBy("another program"));
    EXPECT_EQ(ReadBytes(doc), LinePairBytes(kOtherRows));
}

// Two editors on one file: the one that saves second is asked before it replaces the first
// one's save, and the one that opens second is told the file is open in the other.
TEST_F(FileOnDiskTest, TwoWindowsOnOneFileNeverLoseASaveWithoutAWord) {
    Open(Dlg());
    CStringTableDlg second;
    ASSERT_TRUE(second.Create(102, nullptr));
    second.ShowWindow(SW_SHOW);
    prompts.AnswerMessage(IDOK);
    Open(second);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "doc.txt is open in another MurvoEdit window too. What one of them saves replaces what the other "
              "saved; each asks before saving over a change it did not read.");

    Edit("first window's");
    Dlg().SendCommand(ids::kSaveCurrent);
    EXPECT_EQ(prompts.messages.size(), 1u) << "the first save is over the file as it was read";
    second.Document().SetItemText(1, 0, "second window's");
    second.Document().MarkModified();
    prompts.AnswerMessage(IDCANCEL);
    second.SendCommand(ids::kSaveCurrent);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text.substr(0, prompts.messages[1].text.find('\n')), ChangedBy("another program"));
    EXPECT_EQ(ReadBytes(doc), LinePairBytes(Edited("first window's"))) << "the first window's save is kept";

    // Each save of the same file keeps the one mark: nothing more is said.
    Dlg().SendCommand(ids::kSaveCurrent);
    EXPECT_EQ(prompts.messages.size(), 2u);
    second.DestroyWindow();
}

// Another editor process has the file open: the open says so. Once that editor is killed,
// nothing is said: its mark went with it.
TEST_F(FileOnDiskTest, AnotherEditorsMarkGoesWhenItIsKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        FileInUse mark;
        mark.Take(doc, Folder() + "/murvoedit-open");
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    prompts.AnswerMessage(IDOK);
    Open(Dlg());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("is open in another MurvoEdit window"), std::string::npos);

    ::kill(other, SIGKILL);
    int status = 0;
    ::waitpid(other, &status, 0);
    RestartWindow();
    Open(Dlg());
    EXPECT_EQ(prompts.messages.size(), 1u) << "a killed editor's mark does not count";
    EXPECT_EQ(Rows(), kRows);
}

// Back in the window after another program changed the file: a reload is offered, once for
// each change; a deleted file is told of. While the window is up, the watch sees the change.
TEST_F(FileOnDiskTest, ReturningToTheWindowOffersToReloadAChangedFile) {
    QWidget other;
    Dlg().Window()->activateWindow();
    Open(Dlg());
    LeaveWindow(other);
    WriteBytes(doc, LinePairBytes(kOtherRows));
    prompts.AnswerMessage(IDYES);
    ReturnToWindow(1);
    EXPECT_EQ(prompts.messages[0].text, "doc.txt was changed by another program.\n\nReload it?");
    ASSERT_EVENTUALLY_EQ(Rows(), kOtherRows);

    // Declined: the table and its changes stay, the next return asks nothing, a save asks first.
    Dlg().Window()->activateWindow();
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    Edit("mine");
    LeaveWindow(other);
    WriteBytes(doc, LinePairBytes(kRows));
    prompts.AnswerMessage(IDNO);
    ReturnToWindow(2);
    EXPECT_EQ(prompts.messages[1].text,
              "doc.txt was changed by another program.\n\nReload it? The changes made here would be lost.");
    LeaveWindow(other);
    ReturnToWindow(2);
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    QApplication::processEvents();
    EXPECT_EQ(prompts.messages.size(), 2u) << "one change is asked about once";
    EXPECT_EQ(Rows()[0].id, "mine");
    prompts.AnswerMessage(IDCANCEL);
    Dlg().SendCommand(ids::kSaveCurrent);
    EXPECT_EQ(prompts.messages.size(), 3u);

    // With the window up, the watch sees the file go.
    prompts.AnswerMessage(IDOK);
    fs::remove(doc);
    ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(prompts.messages[3].text,
              "doc.txt was deleted by another program.\n\nThe table stays open here; save it to keep it.");
    EXPECT_EQ(Rows()[0].id, "mine");
}

}  // namespace
