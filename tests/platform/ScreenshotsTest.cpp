// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the windows for a look by eye: written only when MURVO_SHOTS names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "AboutDialog.h"
#include "KeyboardShortcutsDialog.h"
#include "ListCtrl.h"
#include "LoadingDialog.h"
#include "Prompts.h"
#include "ShotsFolder.h"
#include "resource.h"

namespace {

// Skipping in SetUp keeps the test body from running, so no window is opened without a folder.
// Save renders the widget itself and reports a failed write without ending the test, so the later
// pictures are still taken.
class Shots : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ShotsFolder(folder_)) GTEST_SKIP() << kNoShotsFolder;
    }
    void Save(QWidget* window, const char* name) { EXPECT_TRUE(window->grab().save(folder_.filePath(name))) << name; }
    QDir folder_;
};

class MainLike : public CDialog {
public:
    MainLike() : CDialog(ids::kMainDialog) {}
    ~MainLike() override { DestroyWindow(); }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, 1000, list);
        DDX_Text(pDX, 1008, count);
        DDX_Text(pDX, 1004, id);
        DDX_Text(pDX, 1006, value);
    }
    TableDocument document;
    CListCtrl list{document};
    std::uint32_t count = 0;
    std::string id = "MENU_START";
    std::string value = "Start a new game^~1now";
};

}  // namespace

TEST_F(Shots, Windows) {
    MainLike main;
    ASSERT_TRUE(main.Create(ids::kMainDialog));
    main.list.InsertColumn(0, "ID", 150);
    main.list.InsertColumn(1, "Value", 315);
    main.list.SetExtendedStyle(0x875);
    const char* rows[][2] = {{"MENU_START", "Start a new game^~1now"},
                             {"MENU_LOAD", "Load a saved game"},
                             {"MENU_QUIT", "Leave Brannox"},
                             {"DLG_CAF\xC9", "Caf\xE9 \x80 5 \x93quoted\x94"},
                             {"EMPTY", ""}};
    for (const auto& row : rows) {
        const int at = main.document.InsertItem(main.list.GetItemCount(), row[0]);
        main.document.SetItemText(at, 1, row[1]);
    }
    main.document.SetCheck(2, true);
    for (const int id : {1000, 1001, 1002, 1003, 1004, 1006, 1005}) main.EnableControl(id, TRUE);
    main.count = 5;
    main.UpdateData(FALSE);
    main.ShowWindow(SW_SHOW);
    main.list.SetItemState(1);
    QTableView* view = main.list.View();
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(3, 1)).center());
    QTest::qWait(20);
    Save(main.Window(), "main.png");
    // Grown, as a user drags its frame: the list takes the room, the buttons keep to the right.
    const QSize templateSize = main.Window()->size();
    main.Window()->resize(templateSize + QSize(260, 160));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.ClientArea()->width() > templateSize.width(); }));
    Save(main.Window(), "main-enlarged.png");
    main.Window()->resize(templateSize);

    CLoadingDialog loading;
    ASSERT_TRUE(loading.Create(ids::kLoadingDialog, &main));
    loading.ShowWindow(SW_SHOW);
    loading.m_progress.SetRange32(0, 100);
    loading.m_progress.SetPos(60);
    Save(loading.Window(), "loading.png");
    loading.DestroyWindow();

    for (const int templateId : {ids::kAdvancedEditDialog, ids::kSearchDialog}) {
        CDialog bare(templateId);
        ASSERT_TRUE(bare.Create(templateId, &main));
        bare.ShowWindow(SW_SHOW);
        Save(bare.Window(), templateId == ids::kSearchDialog ? "search.png" : "advanced.png");
        if (templateId == ids::kAdvancedEditDialog) {
            const QSize size = bare.Window()->size();
            bare.Window()->resize(size + QSize(160, 120));
            EXPECT_TRUE(QTest::qWaitFor([&] { return bare.Window()->width() > size.width(); }));
            Save(bare.Window(), "advanced-enlarged.png");
        }
        bare.DestroyWindow();
    }

    KeyboardShortcutsDialog keys(main.Window());
    keys.show();
    Save(&keys, "keyboard-shortcuts.png");
    keys.hide();

    CAboutDialog about;
    QTimer::singleShot(0, [&] {
        Save(about.Window(), "about.png");
        about.EndDialog(IDOK);
    });
    about.DoModal();

    // The real prompts, taken as soon as they are up and closed again.
    auto takeActiveModal = [&](const char* name) {
        QTimer::singleShot(50, [this, name] {
            QWidget* prompt = QApplication::activeModalWidget();
            ASSERT_NE(prompt, nullptr) << name;
            Save(prompt, name);
            if (auto* dialog = qobject_cast<QDialog*>(prompt)) dialog->reject();
        });
    };
    takeActiveModal("prompt-guard.png");
    EXPECT_EQ(main.MessageBox("The string table has changes that have not been saved.\n\nSave them before going on?",
                              {}, MB_YESNOCANCEL | MB_ICONWARNING),
              IDCANCEL);
    takeActiveModal("prompt-open.png");
    platform::FileDialogRequest request;
    request.filter = "Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|";
    request.initialName = folder_.filePath("MurvoEnglish.bin").toStdString();
    EXPECT_EQ(platform::CurrentPrompts().FileDialog(main.Window(), request), std::nullopt);
}
