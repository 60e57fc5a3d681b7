// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <cstdlib>

#include "Eventually.h"
#include "GameTextPreview.h"
#include "Keyboard.h"
#include "PreferencesDialog.h"

namespace {

using murvo::exchange::QualityCheck;

// Drives PreferencesDialog with no main window behind it: a Preferences value goes in through the
// constructor, the controls are worked, and Chosen() is read once the dialog is accepted. The last
// test leaves the dialog out and follows the palette from SetGamePalette into the HTML of
// GameTextHtml. That palette is shared state, so the test puts the default back.
TEST(PreferencesDialogTest, KeysChooseColoursChecksAndTheSpellingLanguage) {
    Preferences start;
    // One check starts on, so a single Space on each of two boxes covers both directions:
    // kEndPunctuation goes on, kNumbers goes off.
    start.checks.set(static_cast<std::size_t>(QualityCheck::kNumbers));
    PreferencesDialog dialog(nullptr, start, {"de_DE", "en_US"});
    dialog.SetColourChooser([](const QColor&, const QString&) { return QColor(0x12, 0x34, 0x56); });
    dialog.show();
    dialog.activateWindow();
    ASSERT_EVENTUALLY(QApplication::activeWindow() == &dialog);
    if (const char* shot = std::getenv("MURVO_SHOT")) dialog.grab().save(QString::fromUtf8(shot));

    // Buttons count from 1 and the palette from 0, so button 3 sets palette[2].
    dialog.ColourButton(3)->setFocus();
    PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(dialog.ColourButton(3)->text(), QStringLiteral("#123456"));
    dialog.CheckBox(QualityCheck::kEndPunctuation)->setFocus();
    PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    dialog.CheckBox(QualityCheck::kNumbers)->setFocus();
    PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    PressKey(Qt::Key_S, Qt::AltModifier);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == dialog.LanguageBox());
    // No language is set at the start, so one step down reaches de_DE, the first of the two
    // offered.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Return);
    ASSERT_EVENTUALLY(dialog.result() == QDialog::Accepted);

    const Preferences chosen = dialog.Chosen();
    EXPECT_EQ(chosen.palette[2], QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(chosen.palette[0], widgets::DefaultGamePalette()[0]);
    EXPECT_TRUE(chosen.checks.test(static_cast<std::size_t>(QualityCheck::kEndPunctuation)));
    EXPECT_FALSE(chosen.checks.test(static_cast<std::size_t>(QualityCheck::kNumbers)));
    EXPECT_EQ(chosen.spellingLanguage, "de_DE");
}

TEST(PreferencesDialogTest, RestoringTheDefaultsBringsTodaysPaletteBack) {
    Preferences start;
    start.palette.fill(Qt::black);
    PreferencesDialog dialog(nullptr, start, {});
    // The button is found by its caption; if that changes, nothing is clicked and the palette
    // stays black.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Restore Default Colours")) button->click();
    dialog.accept();
    EXPECT_EQ(dialog.Chosen().palette, widgets::DefaultGamePalette());
    EXPECT_EQ(dialog.Chosen().spellingLanguage, "");
}

TEST(PreferencesDialogTest, ThePreviewDrawsInThePaletteSet) {
    widgets::GamePalette palette = widgets::DefaultGamePalette();
    palette[1] = QColor(0x01, 0x02, 0x03);
    widgets::SetGamePalette(palette);
    // The code ~2 draws in palette[1], here #010203.
    EXPECT_TRUE(widgets::GameTextHtml("~2red", 100).contains(QStringLiteral("#010203")));
    widgets::SetGamePalette(widgets::DefaultGamePalette());
    EXPECT_FALSE(widgets::GameTextHtml("~2red", 100).contains(QStringLiteral("#010203")));
}

}  // namespace
