// SPDX-License-Identifier: GPL-3.0-or-later
// Export and import of a large table run with the Loading window's progress and its Cancel:
// a cancel keeps the old file and the table as they were, and an end by a signal keeps the
// unsaved changes and ends the editor without waiting for an answer.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "Eventually.h"
#include "MainWindowFixture.h"
#include "Recovery.h"

namespace {

constexpr int kRows = 300000;

std::vector<Row> ManyRows() {
    std::vector<Row> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back({"entry." + std::to_string(i), "The value of entry " + std::to_string(i) + " to translate"});
    return rows;
}

class ExchangeProgressTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Load(ManyRows());
    }
    // Runs `command` and does `act` once its Loading window shows the Cancel button.
    // True when the button was seen before the command ended.
    bool WhileRunning(int command, const std::function<void(QPushButton&)>& act) {
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (seen) return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* cancel = window->findChild<QPushButton*>(CLoadingDialog::kCancelName);
                if (cancel == nullptr || !cancel->isVisible()) continue;
                seen = true;
                act(*cancel);
                return;
            }
        });
        look.start(1);
        Dlg().SendCommand(command);
        return seen;
    }
    std::vector<std::string> NamesInFolder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExchangeProgressTest, ACancelledExportKeepsTheOldFile) {
    const std::string po = PathIn("de.po");
    WriteBytes(po, "the translator's old file");
    const std::vector<std::string> before = NamesInFolder();
    prompts.AnswerFile(po);
    prompts.AnswerFile(std::nullopt);  // a template
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WhileRunning(ids::kExport, [](QPushButton& cancel) {
        if (const char* shots = std::getenv("MURVO_SHOTS"))
            cancel.window()->grab().save(QString(shots) + "/loading-cancel.png");
        QTest::mouseClick(&cancel, Qt::LeftButton);
    })) << "the export ended before its Cancel could be pressed";
    RecordProperty(
        "cancelledExportMs",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    EXPECT_EQ(ReadBytes(po), "the translator's old file");
    EXPECT_EQ(NamesInFolder(), before) << "no temporary file is left";
    EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr);

    // Not cancelled, the same export writes the file, its bar only moving on.
    std::vector<std::uint32_t> positions;
    Dlg().m_loadingDlg.m_progress.SetPositionObserver([&](std::uint32_t at) { positions.push_back(at); });
    prompts.AnswerFile(po);
    prompts.AnswerFile(std::nullopt);
    prompts.AnswerMessage(IDOK);
    WhileRunning(ids::kExport, [](QPushButton&) {});
    Dlg().m_loadingDlg.m_progress.SetPositionObserver({});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text.rfind("Exported " + std::to_string(kRows) + " entries", 0), 0u)
        << prompts.messages[0].text;
    EXPECT_NE(ReadBytes(po).find("msgid \"The value of entry 299999 to translate\""), std::string::npos);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST_F(ExchangeProgressTest, ACancelledImportLeavesTheTable) {
    std::string csv = "id,source,target\n";
    for (int i = 0; i < kRows; ++i) csv += "entry." + std::to_string(i) + ",x,Der Wert " + std::to_string(i) + "\n";
    WriteBytes(PathIn("de.csv"), csv);
    prompts.AnswerFile(PathIn("de.csv"));
    ASSERT_TRUE(WhileRunning(ids::kImportTranslations,
                             [](QPushButton& cancel) { QTest::mouseClick(&cancel, Qt::LeftButton); }));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    EXPECT_EQ(Dlg().Document().Text(kRows - 1, 1), "The value of entry 299999 to translate");
    EXPECT_FALSE(Dlg().Document().IsModified());
}

// SIGTERM in the middle of an export: the unsaved changes go to a recovery copy, the export
// stops without touching its file, and the editor ends without waiting for anyone.
TEST_F(ExchangeProgressTest, AnEndSignalDuringAnExportKeepsTheChangesAndEnds) {
    Dlg().Document().SetItemText(0, 0, "changed");
    Dlg().Document().MarkModified();
    const std::string po = PathIn("de.po");
    WriteBytes(po, "the translator's old file");
    recovery::EndSignalWatch watch([this] { Dlg().Desktop().OnEndRequest(); });
    prompts.AnswerFile(po);
    prompts.AnswerFile(std::nullopt);
    ASSERT_TRUE(WhileRunning(ids::kExport, [](QPushButton&) { std::raise(SIGTERM); }));
    EXPECT_TRUE(Dlg().Window() == nullptr || !Dlg().Window()->isVisible()) << "the window ended";
    EXPECT_TRUE(prompts.messages.empty()) << "nobody is asked: " << prompts.messages.front().text;
    EXPECT_EQ(ReadBytes(po), "the translator's old file");
    ASSERT_EQ(recovery::FindCopies().size(), 1u);
}

}  // namespace
