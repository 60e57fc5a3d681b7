// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Edits a copy of the preferences, chosen_, which Chosen hands back. Colours go into that copy as
// soon as they are picked or restored, while the check boxes, the words and the spelling language
// are read from their widgets only in accept. A caller should therefore take Chosen only after OK,
// as a cancelled dialog may hold changed colours. Colours are numbered 1 to 9 in the methods and
// kept at 0 to 8 in the arrays.
QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(32, 16);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the size given, so 31 by 15 keeps the border
    // inside the 32 by 16 pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent, const Preferences& preferences,
                                     const std::vector<std::string>& languages)
    : QDialog(parent), chosen_(preferences) {
    setWindowTitle(tr("Preferences"));
    auto* column = new QVBoxLayout(this);

    auto* colours = new QGroupBox(tr("Preview &colours"), this);
    auto* colourForm = new QFormLayout(colours);
    for (int colour = 1; colour <= 9; ++colour) {
        auto* button = new QPushButton(colours);
        button->setIconSize(QSize(32, 16));
        // Enter takes the choices, wherever the focus is, rather than asking for a colour again.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, colour] { ChooseColour(colour); });
        // Stored before ShowColour is called below, since that finds the button through this
        // array.
        colourButtons_[static_cast<std::size_t>(colour - 1)] = button;
        // arg fills both places at once: colour 3 is labelled "~3 (<TextColor3>)".
        colourForm->addRow(tr("~%1 (<TextColor%1>)").arg(colour), button);
        ShowColour(colour);
    }
    auto* restore = new QPushButton(tr("&Restore Default Colours"), colours);
    restore->setAutoDefault(false);
    connect(restore, &QPushButton::clicked, this, &PreferencesDialog::RestoreDefaultColours);
    colourForm->addRow(restore);
    column->addWidget(colours);

    auto* checks = new QGroupBox(tr("Checks beside the codes', with a reference open"), this);
    auto* checkColumn = new QVBoxLayout(checks);
    for (const murvo::exchange::QualityCheckInfo& each : murvo::exchange::QualityChecks()) {
        QString summary = QString::fromUtf8(each.summary);
        // Needs a summary that is not empty.
        summary[0] = summary[0].toUpper();
        auto* box = new QCheckBox(summary, checks);
        // A check's value is both its bit in the set and its index in checkBoxes_, and accept
        // relies on this to write the bits back by index. accept also reads each box without a
        // test for null, so QualityChecks has to list every check below kQualityCheckCount.
        box->setChecked(chosen_.checks.test(static_cast<std::size_t>(each.check)));
        checkBoxes_[static_cast<std::size_t>(each.check)] = box;
        checkColumn->addWidget(box);
    }
    auto* mayStayLabel = new QLabel(tr("&Words that may stay as in the source (names), one a line:"), checks);
    mayStayBox_ = new QPlainTextEdit(checks);
    // Tab moves on to the next widget instead of typing a tab into a word.
    mayStayBox_->setTabChangesFocus(true);
    mayStayBox_->setMaximumHeight(mayStayBox_->fontMetrics().lineSpacing() * 5);
    QStringList words;
    for (const std::string& word : chosen_.mayStay) words << QString::fromStdString(word);
    mayStayBox_->setPlainText(words.join(QLatin1Char('\n')));
    mayStayLabel->setBuddy(mayStayBox_);
    checkColumn->addWidget(mayStayLabel);
    checkColumn->addWidget(mayStayBox_);
    column->addWidget(checks);

    auto* spelling = new QFormLayout;
    languageBox_ = new QComboBox(this);
    languageBox_->addItem(tr("No spell checking"), QString());
    for (const std::string& language : languages)
        languageBox_->addItem(QString::fromStdString(language), QString::fromStdString(language));
    const int current = languageBox_->findData(QString::fromStdString(chosen_.spellingLanguage));
    // findData gives -1 for a language that is not among `languages`; the box then shows the first
    // item, no spell checking.
    languageBox_->setCurrentIndex(current < 0 ? 0 : current);
    auto* label = new QLabel(tr("&Spelling language:"), this);
    label->setBuddy(languageBox_);
    spelling->addRow(label, languageBox_);
    if (languages.empty())
        spelling->addRow(new QLabel(tr("No spelling dictionary is installed: install the hunspell package of the "
                                       "translation's language (hunspell-de-de for German)."),
                                    this));
    column->addLayout(spelling);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void PreferencesDialog::ShowColour(int colour) {
    const QColor& shown = chosen_.palette[static_cast<std::size_t>(colour - 1)];
    QPushButton* button = ColourButton(colour);
    button->setIcon(Swatch(shown));
    button->setText(shown.name());
}

void PreferencesDialog::ChooseColour(int colour) {
    const QColor current = chosen_.palette[static_cast<std::size_t>(colour - 1)];
    const QString title = tr("Colour %1").arg(colour);
    // A chooser that was set takes the place of the colour dialog. Either may answer with an
    // invalid colour, as the dialog does when cancelled, and the palette then stays as it was.
    const QColor picked = choose_ ? choose_(current, title) : QColorDialog::getColor(current, this, title);
    if (!picked.isValid()) return;
    chosen_.palette[static_cast<std::size_t>(colour - 1)] = picked;
    ShowColour(colour);
}

void PreferencesDialog::RestoreDefaultColours() {
    chosen_.palette = widgets::DefaultGamePalette();
    for (int colour = 1; colour <= 9; ++colour) ShowColour(colour);
}

void PreferencesDialog::accept() {
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) chosen_.checks.set(i, checkBoxes_[i]->isChecked());
    chosen_.spellingLanguage = languageBox_->currentData().toString().toStdString();
    // The list is built anew from the box: lines are trimmed and blank ones dropped, so "Alpha",
    // an empty line and " Beta " give the two words "Alpha" and "Beta".
    chosen_.mayStay.clear();
    for (const QString& line : mayStayBox_->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) chosen_.mayStay.push_back(line.trimmed().toStdString());
    QDialog::accept();
}
