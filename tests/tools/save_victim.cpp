// SPDX-License-Identifier: GPL-3.0-or-later
// save_victim txt|bin ENTRIES SEED WORK_FOLDER TARGET
// A headless editor whose table holds ENTRIES made-up entries (their texts vary with SEED),
// saved to TARGET through the window's own save command. One byte goes to standard output
// just before the save begins and one when it has ended, so that a test can time the save and
// kill the process at a known moment of it.
// Exit status: 0 saved, 1 the editor reported a failure (its message on standard error),
// 2 wrong arguments.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Prompts.h"
#include "StringTableDlg.h"

namespace {

// Chooses TARGET in the save dialog and answers every question with OK.
class AnsweringPrompts : public platform::Prompts {
public:
    explicit AnsweringPrompts(std::string target) : target_(std::move(target)) {}
    int MessageBox(QWidget*, const std::string& text, const std::string&, UINT) override {
        lastMessage = text;
        return IDOK;
    }
    std::optional<std::string> FileDialog(QWidget*, const platform::FileDialogRequest&) override { return target_; }

    std::string lastMessage;

private:
    std::string target_;
};

void Fill(CStringTableDlg& window, int entries, int seed) {
    char id[64];
    char value[128];
    window.Document().Edit([&](murvo::StringTable& table) {
        table.BeginBatch();
        for (int i = 0; i < entries; ++i) {
            std::snprintf(id, sizeof id, "entry.%d.%d", seed, i);
            std::snprintf(value, sizeof value, "Value %d of table %d%.*s~2^", i * 7919 + seed, seed, i % 60,
                          "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
            table.InsertItem(i, id);
            table.SetItemText(i, 1, value);
        }
        table.EndBatch();
    });
    window.Document().MarkModified();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: save_victim txt|bin ENTRIES SEED WORK_FOLDER TARGET\n");
        return 2;
    }
    const std::string format = argv[1];
    if (format != "txt" && format != "bin") return 2;

    AnsweringPrompts prompts(argv[5]);
    platform::InstallPrompts(&prompts);
    EditorWorkFile::SetFolderForTesting(argv[4]);
    CStringTableDlg window;
    if (!window.Create(102, nullptr)) return 2;
    Fill(window, std::atoi(argv[2]), std::atoi(argv[3]));

    if (::write(STDOUT_FILENO, "s", 1) != 1) return 2;
    window.SendCommand(format == "txt" ? ids::kSaveTxt : ids::kSaveBin);
    const bool saved = !window.Document().IsModified();
    if (::write(STDOUT_FILENO, "e", 1) != 1) return 2;
    if (!saved) std::fprintf(stderr, "%s\n", prompts.lastMessage.c_str());
    window.DestroyWindow();
    platform::InstallPrompts(nullptr);
    return saved ? 0 : 1;
}
