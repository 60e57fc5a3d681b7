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
#include "Project.h"
#include "Pseudo.h"
#include "Settings.h"
#include "SpellingUnderline.h"
#include "StringTableDlg.h"
#include "TableFiles.h"
#include "TranslationPane.h"

namespace exchange = murvo::exchange;

namespace {

// Carries the choice of quality checks, spelling and preview colours between the settings, the
// open project and the document. Preferences are read from the user's settings, overlaid with the
// project's own when one is open, and given to the document by Take, which builds new checkers
// only for a changed choice. SpellingFor wraps the document's checker for the pane and Advanced
// Edit, and words added there go to the live checker first and then to the project or the user's
// word file. The pseudo-translation stands apart: it writes a new table and only reads the open
// one.
constexpr const char* kPseudoFilter = "Murvo*.bin|Murvo*.bin|Txt Files (*.txt)|*.txt|";

std::vector<std::string> ReadWords(const std::string& file) {
    std::vector<std::string> words;
    QFile in(QString::fromStdString(file));
    // A file that cannot be opened, as before the first word is added, gives an empty list and no
    // error.
    if (!in.open(QIODevice::ReadOnly)) return words;
    // Trimming also drops the carriage return of Windows line ends, and blank lines are not taken
    // as words.
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) words.push_back(line.trimmed().toStdString());
    return words;
}

// Keeps the list whole or not at all, as every file the editor writes.
bool WriteWords(const std::string& file, const std::vector<std::string>& words) {
    // The folder may not exist before the first word is kept. The result is not tested, as opening
    // the file fails if the folder is missing.
    QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    QSaveFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (const std::string& word : words) out.write((word + "\n").c_str());
    // QSaveFile writes to a temporary file and replaces the old list only here. A failed write
    // makes commit return false, so the writes above need no test of their own.
    return out.commit();
}

// The checks and spelling of the open project, the colours of the user's preferences.
Preferences ProjectPreferences(const murvo::project::ProjectSettings& project, Preferences preferences) {
    std::string problem;
    exchange::QualityCheckSet checks;
    // A project with no checks stored is parsed as "none", so it does not fall back on the user's
    // checks. A list that cannot be parsed also ends as no checks.
    if (!exchange::ParseQualityChecks(project.checks.empty() ? "none" : project.checks, checks, problem))
        checks.reset();
    preferences.checks = checks;
    preferences.spellingLanguage = project.spellingLanguage;
    preferences.mayStay = project.mayStay;
    return preferences;
}

Preferences SavedPreferences() {
    Preferences preferences;
    const std::vector<std::string> colours = settings::PreviewColours();
    // Bounded by both lists: a shorter stored list, or a colour that cannot be read, leaves the
    // default colour at that place.
    for (std::size_t i = 0; i < colours.size() && i < preferences.palette.size(); ++i)
        if (const QColor colour(QString::fromStdString(colours[i])); colour.isValid()) preferences.palette[i] = colour;
    // Each name is parsed alone, so one that is not known drops out without losing the others.
    for (const std::string& name : settings::UsualChecks()) {
        exchange::QualityCheckSet one;
        std::string problem;
        if (exchange::ParseQualityChecks(name, one, problem)) preferences.checks |= one;
    }
    preferences.spellingLanguage = settings::SpellingLanguage();
    preferences.mayStay = settings::WordsThatMayStay();
    return preferences;
}

void SavePreferences(const Preferences& preferences) {
    std::vector<std::string> colours;
    // Stored by place, so the order of the palette is what SavedPreferences relies on when reading
    // the colours back.
    for (const QColor& colour : preferences.palette) colours.push_back(colour.name().toStdString());
    settings::SetPreviewColours(colours);
    std::vector<std::string> names;
    for (const exchange::QualityCheckInfo& each : exchange::QualityChecks())
        if (preferences.checks.test(static_cast<std::size_t>(each.check))) names.emplace_back(each.name);
    settings::SetUsualChecks(names);
    settings::SetSpellingLanguage(preferences.spellingLanguage);
    settings::SetWordsThatMayStay(preferences.mayStay);
}

// The pane's translation box underlines misspelt words with the spelling chosen now.
void UnderlineInPane(CStringTableDlg& window) {
    widgets::TranslationPane* pane = window.Projects().Pane();
    if (!pane) return;
    QPlainTextEdit& box = pane->TranslationBox();
    // The old underline goes first, so the box has at most one and loses it when spelling is
    // switched off. Deleting null does nothing, which covers the first call.
    delete box.findChild<SpellingUnderline*>(QString(), Qt::FindDirectChildrenOnly);
    // The service comes back empty when the document has no checker, so an unset misspelt function
    // means there is nothing to underline.
    if (SpellingService spelling = SpellingFor(window); spelling.misspelt)
        new SpellingUnderline(&box, std::move(spelling));
}

// Gives the document the checks and spelling of `preferences` (with a project's own words when
// one is open), and the preview its colours; a spelling language that cannot be had is told.
void Take(CStringTableDlg& window, const Preferences& preferences) {
    // Set outside the comparison below, since the colours are no part of the check choice and may
    // change alone.
    widgets::SetGamePalette(preferences.palette);
    CheckChoice choice;
    choice.checks = preferences.checks;
    choice.spellingLanguage = preferences.spellingLanguage;
    choice.mayStay = preferences.mayStay;
    if (const murvo::project::Project* project = window.Document().Project()) {
        choice.dictionaryWords = project->Settings().dictionaryWords;
    } else {
        // The word file is named after the language, so without a language there is no list to
        // read.
        if (!choice.spellingLanguage.empty())
            choice.dictionaryWords = ReadWords(DictionaryWordsFile(choice.spellingLanguage));
    }
    // The same choice again (a project reopened) needs no new checkers.
    if (!(choice == window.Document().Checks())) {
        const murvo::Status taken = window.Document().SetChecks(std::move(choice));
        if (!taken.ok()) window.MessageBox(taken.message, {}, MB_OK | MB_ICONWARNING);
    }
    // Must follow SetChecks, because the underline takes whichever checker the document holds at
    // this moment.
    UnderlineInPane(window);
    // A repaint shows the new colours even when the checks stayed the same.
    if (QWidget* shown = window.Window()) shown->update();
}

// Keeps a word the user added: in the open project, else in the user's own list.
void KeepWord(CStringTableDlg& window, const std::string& utf8) {
    TableDocument& document = window.Document();
    if (murvo::project::Project* project = document.Project()) {
        // Edited as a copy and saved whole, so the project's other settings go through unchanged.
        murvo::project::ProjectSettings settings = project->Settings();
        // A word the project already has ends here without writing the file again.
        if (std::find(settings.dictionaryWords.begin(), settings.dictionaryWords.end(), utf8) !=
            settings.dictionaryWords.end())
            return;
        settings.dictionaryWords.push_back(utf8);
        if (const murvo::Status saved = project->File().SaveSettings(settings); !saved.ok())
            window.MessageBox("The word was taken for now, but cannot be kept: " + saved.message, {},
                              MB_OK | MB_ICONWARNING);
        return;
    }
    // The list belongs to the language the document checks now, so the same word can be kept
    // separately for two languages.
    const std::string file = DictionaryWordsFile(document.Checks().spellingLanguage);
    std::vector<std::string> words = ReadWords(file);
    if (std::find(words.begin(), words.end(), utf8) == words.end()) words.push_back(utf8);
    if (!WriteWords(file, words))
        window.MessageBox("The word was taken for now, but cannot be kept: " + file + " cannot be written.", {},
                          MB_OK | MB_ICONWARNING);
}

}  // namespace

// The language is the file name: "de_DE" gives murvoedit/words/de_DE.txt under the user's data
// folder. The folder is made by WriteWords and not here.
std::string DictionaryWordsFile(const std::string& language) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data + "/murvoedit/words/" + QString::fromStdString(language) + ".txt").toStdString();
}

void OnMakePseudoTranslation(CStringTableDlg& window) {
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = kPseudoFilter;
    request.initialName = "MurvoPseudo.bin";
    const std::optional<std::string> chosen = window.Desktop().ChooseFile(request, ".bin");
    if (!chosen) return;
    const TableDocument& document = window.Document();
    const exchange::PseudoTranslator translator(document.CodePage(), {1.3, true});
    // A table of its own receives the result, so nothing in the open document is changed.
    murvo::StringTable pseudo;
    // IDs are copied as they are and only the values are altered, so each new row still answers to
    // the same ID.
    for (int row = 0; row < static_cast<int>(document.Count()); ++row)
        pseudo.AppendRow(document.Table().PeekItemText(row, murvo::StringTable::kIdColumn),
                         translator.Translate(document.Table().PeekItemText(row, murvo::StringTable::kValueColumn)));
    // A name that does not tell its format is written as a game table.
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
    // With a project open, the checks and the spelling chosen are the project's own.
    murvo::project::Project* project = window.Document().Project();
    // Read even with a project open: it supplies the colours to the dialog, and its checks are
    // written back unchanged further down.
    const Preferences saved = SavedPreferences();
    PreferencesDialog dialog(window.Window(), project ? ProjectPreferences(project->Settings(), saved) : saved,
                             exchange::SpellChecker::AvailableLanguages());
    if (dialog.exec() != QDialog::Accepted) return;
    Preferences chosen = dialog.Chosen();
    if (project) {
        murvo::project::ProjectSettings settings = project->Settings();
        // Rebuilt from nothing as a comma-separated list, with no comma before the first name.
        // With no check chosen it stays empty, which ProjectPreferences reads as "none".
        settings.checks.clear();
        for (const exchange::QualityCheckInfo& each : exchange::QualityChecks())
            if (chosen.checks.test(static_cast<std::size_t>(each.check)))
                settings.checks += (settings.checks.empty() ? "" : ",") + std::string(each.name);
        settings.spellingLanguage = chosen.spellingLanguage;
        settings.mayStay = chosen.mayStay;
        // A failed save is told but does not stop the rest: the choice still applies to the open
        // document.
        if (const murvo::Status saved = project->File().SaveSettings(settings); !saved.ok())
            window.MessageBox(saved.message, {}, MB_OK | MB_ICONERROR);
        // The user's own checks stay as they were for the tables outside the project.
        Preferences user = saved;
        // The colours are the user's and not the project's, so they are the one part taken from
        // the dialog here.
        user.palette = chosen.palette;
        SavePreferences(user);
    } else {
        SavePreferences(chosen);
    }
    // Applied after saving, because Take reads the dictionary words from the project's settings or
    // the user's file.
    Take(window, chosen);
}

// Also serves when a project is closed: without one, the user's saved preferences replace the
// project's.
void TakeProjectChecks(CStringTableDlg& window) {
    const murvo::project::Project* project = window.Document().Project();
    Take(window, project ? ProjectPreferences(project->Settings(), SavedPreferences()) : SavedPreferences());
}

void TakeSavedPreferences(CStringTableDlg& window) {
    const Preferences saved = SavedPreferences();
    // With default colours, no checks and no spelling language there is nothing to apply, so the
    // document and the pane are left untouched.
    if (saved.palette == widgets::DefaultGamePalette() && !saved.checks.any() && saved.spellingLanguage.empty()) return;
    Take(window, saved);
}

SpellingService SpellingFor(CStringTableDlg& window) {
    TableDocument& document = window.Document();
    const std::shared_ptr<exchange::SpellChecker> checker = document.SpellChecker();
    // Callers get a service with no functions set and must test misspelt before using it.
    if (!checker) return {};
    SpellingService spelling;
    // The lambdas share ownership of the checker, so a service already handed out keeps working
    // after the document has taken another one.
    spelling.misspelt = [checker](std::string_view text) {
        std::vector<std::pair<std::size_t, std::size_t>> words;
        // Pairs are start and length, not start and end: a word of 4 bytes at offset 6 is (6, 4).
        for (const exchange::WordSpan& word : checker->Misspelt(text)) words.emplace_back(word.begin, word.size);
        return words;
    };
    spelling.suggest = [checker](std::string_view word) { return checker->Suggest(word); };
    // The window and document are captured by reference and must outlive the service. The word
    // arrives in the table's bytes and goes to the live checker that way, while the kept list
    // holds UTF-8.
    spelling.addWord = [&window, &document](const std::string& word) {
        document.AddSpellingWord(word);
        KeepWord(window, document.CodePage().ToUtf8(word));
    };
    return spelling;
}

void OfferSpelling(CStringTableDlg& window, CAdvancedEdit& dialog) { dialog.SetSpelling(SpellingFor(window)); }
