// SPDX-License-Identifier: GPL-3.0-or-later
// View > Dark Theme: the editor dark over a light desktop, the item checked, the choice kept
// for the next run; chosen back, the editor follows the desktop again.
#include <QAction>
#include <QApplication>

#include "Eventually.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "Theme.h"

namespace {

using widgets::Theme;

class DarkThemeTest : public MainWindowFixture {
protected:
    void TearDown() override {
        widgets::ApplyTheme(Theme::kLight);
        MainWindowFixture::TearDown();
    }
    bool Checked() { return Dlg().MenuItem(ids::kDarkTheme)->isChecked(); }
};

TEST_F(DarkThemeTest, TheChoiceOverTheDesktopIsShownCheckedAndKept) {
    // The test's desktop, offscreen with no portal, is light.
    ASSERT_EQ(widgets::DesktopTheme(), Theme::kLight);
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kLight);
    EXPECT_FALSE(Checked());

    Dlg().MenuItem(ids::kDarkTheme)->trigger();
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kDark);
    ASSERT_EVENTUALLY(Dlg().Window()->palette().color(QPalette::Window).lightness() < 128);
    ASSERT_EVENTUALLY(Dlg().m_list.View()->palette().color(QPalette::Base).lightness() < 128) << "the list follows too";
    EXPECT_TRUE(Checked());
    EXPECT_EQ(settings::ThemeName(), "dark");

    widgets::ApplyTheme(Theme::kLight);  // as the next run starts, before its window
    RestartWindow();
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kDark);
    EXPECT_TRUE(Checked());

    Dlg().MenuItem(ids::kDarkTheme)->trigger();
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kLight);
    EXPECT_FALSE(Checked());
    EXPECT_EQ(settings::ThemeName(), "") << "the desktop's own theme is followed, not kept";
}

}  // namespace
