// SPDX-License-Identifier: GPL-3.0-or-later
#include "QualityCommands.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "AdvancedEdit.h"
#include "GameTextPreview.h"
#include "PreferencesDialog.h"
#include "Pseudo.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "TableFiles.h"

namespace exchange = murvo::exchange;

namespace {

constexpr const char* kPseudoFilter = "Murvo*.bin|Murvo*.bin|Txt Files (*.txt)|*.txt|";

std::vector<std::string> ReadWords(const std::string& file) {
    std::vector<std::string> words;
    QFile in(QString::fromStdString(file));
    if (!in.open(QIODevice::ReadOnly)) return words;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) words.push_back(line.trimmed().toStdString());
    return words;
}

// Keeps the list whole or not at all, as every file the editor writes.
bool WriteWords(const std::string& file, const std::vector<std::string>& words) {
    QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    QSaveFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (const std::string& word : words) out.write((word + "\n").c_str());
    return out.commit();
}

Preferences SavedPreferences() {
    Preferences preferences;
    const std::vector<std::string> colours = settings::PreviewColours();
    for (std::size_t i = 0; i < colours.size() && i < preferences.palette.size(); ++i)
        if (const QColor colour(QString::fromStdString(colours[i])); colour.isValid()) preferences.palette[i] = colour;
    for (const std::string& name : settings::UsualChecks()) {
        exchange::QualityCheckSet one;
        std::string problem;
        if (exchange::ParseQualityChecks(name, one, problem)) preferences.checks |= one;
    }
    preferences.spellingLanguage = settings::SpellingLanguage();
    return preferences;
}

void SavePreferences(const Preferences& preferences) {
    std::vector<std::string> colours;
    for (const QColor& colour : preferences.palette) colours.push_back(colour.name().toStdString());
    settings::SetPreviewColours(colours);
    std::vector<std::string> names;
    for (const exchange::QualityCheckInfo& each : exchange::QualityChecks())
        if (preferences.checks.test(static_cast<std::size_t>(each.check))) names.emplace_back(each.name);
    settings::SetUsualChecks(names);
    settings::SetSpellingLanguage(preferences.spellingLanguage);
}

// Gives the document the checks and spelling of `preferences`, and the preview its colours;
// a spelling language that cannot be had is told.
void Take(CStringTableDlg& window, const Preferences& preferences) {
    platform::SetGamePalette(preferences.palette);
    CheckChoice choice;
    choice.checks = preferences.checks;
    choice.mayStay = settings::WordsThatMayStay();
    choice.spellingLanguage = preferences.spellingLanguage;
    if (!choice.spellingLanguage.empty())
        choice.dictionaryWords = ReadWords(DictionaryWordsFile(choice.spellingLanguage));
    const murvo::Status taken = window.Document().SetChecks(std::move(choice));
    if (!taken.ok()) window.MessageBox(taken.message, {}, MB_OK | MB_ICONWARNING);
    if (QWidget* shown = window.Window()) shown->update();
}

}  // namespace

std::string DictionaryWordsFile(const std::string& language) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data + "/murvoedit/words/" + QString::fromStdString(language) + ".txt").toStdString();
}

void OnMakePseudoTranslation(CStringTableDlg& window) {
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = kPseudoFilter;
    request.initialName = "MurvoPseudo.bin";
    const std::optional<std::string> chosen = window.ChooseFile(request, ".bin");
    if (!chosen) return;
    const TableDocument& document = window.Document();
    const exchange::PseudoTranslator translator(document.CodePage(), {1.3, true});
    murvo::StringTable pseudo;
    for (int row = 0; row < static_cast<int>(document.Count()); ++row)
        pseudo.AppendRow(document.Table().PeekItemText(row, murvo::StringTable::kIdColumn),
                         translator.Translate(document.Table().PeekItemText(row, murvo::StringTable::kValueColumn)));
    const murvo::FileFormat format = murvo::FileFormatOfName(*chosen).value_or(murvo::FileFormat::kGame);
    const murvo::Status saved = exchange::SaveTable(*chosen, format, pseudo);
    if (!saved.ok()) {
        window.MessageBox(saved.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    window.MessageBox("Wrote a pseudo-translation of " + std::to_string(pseudo.GetItemCount()) + " entries to " +
                          *chosen + ". The open table is as it was.",
                      {}, MB_OK | MB_ICONINFORMATION);
}

void OnPreferences(CStringTableDlg& window) {
    PreferencesDialog dialog(window.Window(), SavedPreferences(), exchange::SpellChecker::AvailableLanguages());
    if (dialog.exec() != QDialog::Accepted) return;
    SavePreferences(dialog.Chosen());
    Take(window, dialog.Chosen());
}

void TakeSavedPreferences(CStringTableDlg& window) {
    const Preferences saved = SavedPreferences();
    if (saved.palette == platform::DefaultGamePalette() && !saved.checks.any() && saved.spellingLanguage.empty())
        return;
    Take(window, saved);
}

SpellingService SpellingFor(CStringTableDlg& window) {
    TableDocument& document = window.Document();
    const std::shared_ptr<exchange::SpellChecker> checker = document.SpellChecker();
    if (!checker) return {};
    SpellingService spelling;
    spelling.misspelt = [checker](std::string_view text) {
        std::vector<std::pair<std::size_t, std::size_t>> words;
        for (const exchange::WordSpan& word : checker->Misspelt(text)) words.emplace_back(word.begin, word.size);
        return words;
    };
    spelling.suggest = [checker](std::string_view word) { return checker->Suggest(word); };
    spelling.addWord = [&window, &document](const std::string& word) {
        document.AddSpellingWord(word);
        const std::string file = DictionaryWordsFile(document.Checks().spellingLanguage);
        std::vector<std::string> words = ReadWords(file);
        const std::string utf8 = document.CodePage().ToUtf8(word);
        if (std::find(words.begin(), words.end(), utf8) == words.end()) words.push_back(utf8);
        if (!WriteWords(file, words))
            window.MessageBox("The word was taken for now, but cannot be kept: " + file + " cannot be written.", {},
                              MB_OK | MB_ICONWARNING);
    };
    return spelling;
}

void OfferSpelling(CStringTableDlg& window, CAdvancedEdit& dialog) { dialog.SetSpelling(SpellingFor(window)); }
