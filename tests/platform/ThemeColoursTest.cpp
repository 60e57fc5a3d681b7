// SPDX-License-Identifier: GPL-3.0-or-later
// The game's colours stay readable in both themes: each has a contrast of at least 4.5 to the
// background of the text boxes and tooltips it is drawn on, as the window's own text has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "GameTextPreview.h"
#include "Theme.h"

namespace {

using widgets::Theme;

constexpr double kReadable = 4.5;

TEST(ThemeColoursTest, ContrastIsTheRatioOfTheLuminances) {
    EXPECT_NEAR(widgets::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(widgets::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(widgets::ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
    EXPECT_NEAR(widgets::ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

TEST(ThemeColoursTest, EveryGameColourIsReadableOnItsThemesBackgrounds) {
    struct Case {
        Theme theme;
        QPalette palette;
    };
    for (const Case& c :
         {Case{Theme::kLight, QApplication::style()->standardPalette()}, Case{Theme::kDark, widgets::DarkPalette()}}) {
        const widgets::GamePalette colours = widgets::DefaultGamePalette(c.theme);
        for (const QPalette::ColorRole background : {QPalette::Base, QPalette::ToolTipBase}) {
            const QColor behind = c.palette.color(background);
            const QPalette::ColorRole textRole = background == QPalette::Base ? QPalette::Text : QPalette::ToolTipText;
            EXPECT_GE(widgets::ContrastRatio(c.palette.color(textRole), behind), kReadable);
            for (std::size_t i = 0; i < colours.size(); ++i)
                EXPECT_GE(widgets::ContrastRatio(colours[i], behind), kReadable)
                    << (c.theme == Theme::kDark ? "dark" : "light") << " colour " << i + 1 << " "
                    << colours[i].name().toStdString() << " on " << behind.name().toStdString();
        }
    }
}

TEST(ThemeColoursTest, ThePreviewDrawsInTheColoursOfTheThemeShown) {
    widgets::ApplyTheme(Theme::kDark);
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kDark);
    EXPECT_EQ(widgets::GameColour(1), widgets::DefaultGamePalette(Theme::kDark)[0]);
    EXPECT_NE(widgets::GameTextHtml("~3blue", 100).indexOf(widgets::DefaultGamePalette(Theme::kDark)[2].name()), -1);
    widgets::ApplyTheme(Theme::kLight);
    EXPECT_EQ(widgets::CurrentTheme(), Theme::kLight);
    EXPECT_EQ(widgets::GameColour(1), widgets::DefaultGamePalette(Theme::kLight)[0]);
}

}  // namespace
