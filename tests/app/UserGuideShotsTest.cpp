// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the user guide in docs/: the main window on the bundled sample table with an
// entry taken into the boxes, and Advanced Edit on that entry. Written only when MURVO_SHOTS
// names a folder (docs/images for the guide).
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>

#include "MainWindowFixture.h"
#include "ShotsFolder.h"

namespace {

constexpr int kElderWarning = 10;  // "~2Beware~1 the northern pass." and a line feed

class UserGuideShots : public MainWindowFixture {
protected:
    void SetUp() override {
        if (!ShotsFolder(folder_)) GTEST_SKIP() << kNoShotsFolder;
        MainWindowFixture::SetUp();
    }
    // In 256 colours: the pictures go into the repository, and a window needs no more.
    void Save(QWidget* window, const char* name) {
        const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        EXPECT_TRUE(picture.save(folder_.filePath(name))) << name;
    }
    QDir folder_;
};

}  // namespace

TEST_F(UserGuideShots, MainWindowAndAdvancedEdit) {
    prompts.AnswerFile(MURVO_SAMPLE_BIN);
    Dlg().SendCommand(ids::kOpenBin);
    ASSERT_GT(Dlg().m_list.GetItemCount(), kElderWarning);
    Dlg().Document().SetCheck(kElderWarning + 2, true);
    ClickRow(kElderWarning);
    ASSERT_EQ(BoxBytes(ids::kIdBox), "NPC_ELDER_WARNING");
    Save(Dlg().Window(), "main-window.png");

    bool shown = false;
    QTimer::singleShot(0, [&] {
        CAdvancedEdit& edit = Dlg().m_advancedDlg;
        if (edit.Window() == nullptr) {
            ADD_FAILURE() << "no Advanced Edit window open";
            return;
        }
        const auto* valueBox = qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox));
        shown = valueBox != nullptr && valueBox->toPlainText().contains("<TextColor2>");
        Save(edit.Window(), "advanced-edit.png");
        edit.EndDialog(IDCANCEL);
    });
    Dlg().SendCommand(ids::kAdvanced);
    EXPECT_TRUE(shown) << "Advanced Edit showed the Value without its tags";
}
