// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's preferences: the colours the preview draws the game's colours in, the usual
// checks that mark entries beside the codes', and the language the spelling is checked in.
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GameTextPreview.h"
#include "QualityChecks.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

struct Preferences {
    widgets::GamePalette palette = widgets::DefaultGamePalette();
    murvo::exchange::QualityCheckSet checks;
    // Empty for no spell checking.
    std::string spellingLanguage;
    // In UTF-8: the words the unchanged check lets stay as in the source (names).
    std::vector<std::string> mayStay;
};

class PreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    // `languages`: those with a dictionary on the system.
    PreferencesDialog(QWidget* parent, const Preferences& preferences, const std::vector<std::string>& languages);

    Preferences Chosen() const { return chosen_; }
    QPushButton* ColourButton(int colour) const { return colourButtons_[static_cast<std::size_t>(colour - 1)]; }
    QCheckBox* CheckBox(murvo::exchange::QualityCheck check) const {
        return checkBoxes_[static_cast<std::size_t>(check)];
    }
    QComboBox* LanguageBox() const { return languageBox_; }
    QPlainTextEdit* MayStayBox() const { return mayStayBox_; }
    // Asks for colour `colour` (1 to 9); tests answer through `choose` instead of a colour dialog.
    void ChooseColour(int colour);
    using ColourChooser = std::function<QColor(const QColor& current, const QString& title)>;
    void SetColourChooser(ColourChooser choose) { choose_ = std::move(choose); }

    void accept() override;

private:
    void ShowColour(int colour);
    void RestoreDefaultColours();

    Preferences chosen_;
    std::array<QPushButton*, 9> colourButtons_{};
    std::array<QCheckBox*, murvo::exchange::kQualityCheckCount> checkBoxes_{};
    QComboBox* languageBox_ = nullptr;
    QPlainTextEdit* mayStayBox_ = nullptr;
    ColourChooser choose_;
};
