// SPDX-License-Identifier: GPL-3.0-or-later
// The Loading window, the About box and the start-up the secondary dialogs share.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "AboutDialog.h"
#include "LoadingDialog.h"
#include "SecondaryDialog.h"
#include "resource.h"

namespace {

// Hidden windows can still be among the top-level widgets, so visibility is checked as well as the
// title.
int VisibleWindowsTitled(const QString& title) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title) ++count;
    return count;
}

}  // namespace

TEST(SecondaryDialogsTest, EveryCreationHasNoCloseButtonAndIgnoresCloseRequests) {
    CDialog owner(ids::kMainDialog);
    ASSERT_TRUE(owner.Create(ids::kMainDialog));
    owner.ShowWindow(SW_SHOW);
    CLoadingDialog loading;
    CSecondaryDialog search(ids::kSearchDialog);
    CSecondaryDialog advanced(ids::kAdvancedEditDialog);
    // The cast gives the list one element type; with a CLoadingDialog pointer among the others it
    // would not be deduced.
    for (CSecondaryDialog* dialog : {static_cast<CSecondaryDialog*>(&loading), &search, &advanced}) {
        // A second round shows that a window created anew from the same dialog object lacks the
        // close button too.
        for (int use = 0; use < 2; ++use) {
            // Puts dialog and round into one number: a template id of 7 would give 70 and 71.
            SCOPED_TRACE(dialog->TemplateId() * 10 + use);
            ASSERT_TRUE(dialog->Create(dialog->TemplateId(), &owner));
            dialog->ShowWindow(SW_SHOW);
            EXPECT_FALSE(dialog->Window()->windowFlags() & Qt::WindowCloseButtonHint);
            // close() returns false when the window refuses the request. DestroyWindow below must
            // still work, as it is how the program takes the window down.
            EXPECT_FALSE(dialog->Window()->close());
            EXPECT_TRUE(dialog->Window()->isVisible());
            EXPECT_TRUE(dialog->DestroyWindow());
        }
    }
    EXPECT_TRUE(loading.m_progress.Bar() == nullptr);
    owner.DestroyWindow();
}

TEST(SecondaryDialogsTest, EachLoadShowsItsOwnLoadingWindowAndLeavesNone) {
    CDialog owner(ids::kMainDialog);
    ASSERT_TRUE(owner.Create(ids::kMainDialog));
    owner.ShowWindow(SW_SHOW);
    CLoadingDialog loading;
    // Kept for comparing addresses alone: the bar it points to goes with its window and must not
    // be dereferenced.
    QProgressBar* previousBar = nullptr;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(loading.Create(ids::kLoadingDialog, &owner));
        loading.ShowWindow(SW_SHOW);
        EXPECT_EQ(VisibleWindowsTitled("Loading..."), 1);
        // Qt::Tool is made of several bits, one of which Qt::Dialog shares. testFlag asks for all
        // of them, where a plain & would accept an ordinary dialog.
        EXPECT_TRUE(loading.Window()->windowFlags().testFlag(Qt::Tool));
        QProgressBar* bar = loading.m_progress.Bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar, loading.GetDlgItem(1013));
        EXPECT_NE(bar, previousBar);
        // The first load left its bar at 9, so a 0 in the second shows that no position is carried
        // over.
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->geometry(), loading.ClientArea()->rect()) << "the bar fills the window";
        loading.m_progress.SetRange32(0, 10);
        loading.m_progress.SetPos(9);
        EXPECT_EQ(bar->value(), 9);
        previousBar = bar;
        loading.DestroyWindow();
        EXPECT_EQ(loading.Window(), nullptr);
        EXPECT_EQ(loading.m_progress.Bar(), nullptr);
        EXPECT_EQ(VisibleWindowsTitled("Loading..."), 0);
    }
    owner.DestroyWindow();
}

TEST(SecondaryDialogsTest, AboutBoxShowsItsTextsAndEndsWithOK) {
    CAboutDialog about;
    QStringList labels;
    QTimer::singleShot(0, [&] {
        QDialog* window = about.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "About Brannox Text Editor");
        for (QLabel* label : window->findChildren<QLabel*>())
            labels << (label->pixmap().isNull() ? label->text() : QStringLiteral("[icon]"));
        qobject_cast<QPushButton*>(about.GetDlgItem(IDOK))->click();
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(labels.join(" | ").toStdString(),
              "[icon] | Brannox Text Editor Version 1.2 | String tables of Brannox, edited byte for byte. | "
              "Free software under the GNU GPL, version 3 or later.");
}

TEST(SecondaryDialogsTest, AWindowGoesWithItsOwnersWindow) {
    CDialog owner(ids::kMainDialog);
    ASSERT_TRUE(owner.Create(ids::kMainDialog));
    CLoadingDialog loading;
    ASSERT_TRUE(loading.Create(ids::kLoadingDialog, &owner));
    ASSERT_NE(loading.m_progress.Bar(), nullptr);
    // Only the owner is destroyed here; the loading window must go with it and leave its dialog
    // object without window, controls or bar.
    owner.DestroyWindow();
    EXPECT_EQ(loading.Window(), nullptr);
    EXPECT_EQ(loading.GetDlgItem(1013), nullptr);
    EXPECT_EQ(loading.m_progress.Bar(), nullptr) << "the bar is unbound as the window goes";
    // Moving the position with no bar bound must do no harm, and DestroyWindow then returns false
    // because no window is left.
    loading.m_progress.SetPos(3);
    EXPECT_FALSE(loading.DestroyWindow());
}
