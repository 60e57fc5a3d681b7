// SPDX-License-Identifier: GPL-3.0-or-later
// File > Translation Memory: TMX files into and out of the user's translation memory, and the
// memory's suggestions for Advanced Edit.
#include "MemoryCommands.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QProgressDialog>
#include <QShortcut>
#include <QString>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "MachineTranslation.h"
#include "Markup.h"
#include "MemoryChecks.h"
#include "Project.h"
#include "ProjectFile.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "TmxFile.h"
#include "TranslationMemory.h"
#include "TranslationPane.h"

namespace {

// Joins the window's table document to the user's translation memory. Import, export and approved
// entries get the memory from UserMemory, which opens it on first use and keeps it in m_memory,
// and they stop when it returns null. Suggestions run from the current row's reference source
// through MemorySuggestionsFor into the pane's list, whose items carry the bytes
// TakePaneSuggestion later puts in the translation box. The pane functions do nothing until
// FollowPaneSuggestions has set m_pane. The memory's side holds UTF-8 and the table's side code
// page bytes, so suggestions and approved entries are converted where the two meet.
constexpr const char* kTmxFilter = "Translation memories (*.tmx)|*.tmx|All Files (*.*)|*.*||";
// Import and export pass the same key, so the two dialogs share the last folder kept under it.
constexpr const char* kTmxDialogs = "memory";
// QProgressDialog counts in int while the import reports 64-bit amounts, so progress is scaled to
// this fixed range: 3 done of 12 becomes step 250.
constexpr int kProgressSteps = 1000;

// Counts of 12, 3 and 40 read "12 added, 3 updated, 40 already held"; the caller adds the full
// stop.
std::string CountsText(const murvo::memory::AddCounts& counts) {
    return std::to_string(counts.added) + " added, " + std::to_string(counts.updated) + " updated, " +
           std::to_string(counts.unchanged) + " already held";
}

// The pieces of the matched source as rich text: what only it has struck through, what only
// the entry has underlined.
std::string SourceHtml(const std::vector<murvo::memory::DiffPiece>& pieces) {
    QString html;
    // The pieces are joined in their order, so struck and underlined words stand at their places
    // in the sentence. No pieces give an empty string, which ShowPaneSuggestions takes as having
    // no tooltip to show.
    for (const murvo::memory::DiffPiece& piece : pieces) {
        // Escaped before the tags go round it, so a "<" within the game's text is shown as a
        // character and not read as markup.
        const QString text = QString::fromStdString(piece.text).toHtmlEscaped();
        switch (piece.kind) {
        case murvo::memory::DiffPiece::Kind::kSame: html += text; break;
        case murvo::memory::DiffPiece::Kind::kOnlyInMatch: html += "<s>" + text + "</s>"; break;
        case murvo::memory::DiffPiece::Kind::kOnlyInEntry: html += "<u>" + text + "</u>"; break;
        }
    }
    return html.toStdString();
}

struct MemoryLanguages {
    std::string source;
    std::string target;
};

// The languages the memory is fed and asked in: the open project's where it names them, else
// the user's settings.
MemoryLanguages MemoryLanguagesOf(const murvo::project::Project* project) {
    MemoryLanguages languages{settings::MemorySourceLanguage(), settings::MemoryTargetLanguage()};
    if (project == nullptr) return languages;
    // Each side falls back on its own: with "en" and "fr" in the settings and a project naming
    // only the target "de", the memory is asked for "en" to "de".
    if (!project->Settings().sourceLanguage.empty()) languages.source = project->Settings().sourceLanguage;
    if (!project->Settings().targetLanguage.empty()) languages.target = project->Settings().targetLanguage;
    return languages;
}

}  // namespace

// Both references are kept for the object's whole life, so the window and its document must
// outlive it.
MemoryCommands::MemoryCommands(CStringTableDlg& window) : m_window(window), m_document(window.Document()) {}

// Defined here because the header only forward-declares TranslationMemory, and the unique_ptr
// needs the complete type to delete it.
MemoryCommands::~MemoryCommands() = default;

// The path is worked out anew on each call, so a path changed in the settings takes effect at the
// next use without a restart.
murvo::memory::TranslationMemory* MemoryCommands::UserMemory() {
    std::string path = settings::MemoryPath();
    if (path.empty()) path = murvo::memory::DefaultMemoryPath();
    if (m_memory && m_memory->Path() == path) return m_memory.get();
    // Opened in a local first: when the open fails, m_memory still holds the memory it had before.
    auto memory = std::make_unique<murvo::memory::TranslationMemory>();
    if (murvo::Status opened = memory->Open(path); !opened.ok()) {
        m_window.MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // This destroys the memory held before, and with it what earlier callers were given. Callers
    // must ask UserMemory again each time and not store the pointer.
    m_memory = std::move(memory);
    return m_memory.get();
}

// Takes the source in the table's code page and returns the memory's matches in the order Suggest
// gives them, with at most one machine translation after them. The translations come back as table
// bytes with codes, ready to be stored in a row.
std::vector<CAdvancedEdit::MemorySuggestion> MemoryCommands::MemorySuggestionsFor(const std::string& source) {
    std::vector<CAdvancedEdit::MemorySuggestion> suggestions;
    if (source.empty()) return suggestions;
    const murvo::exchange::CodePage& codePage = m_document.CodePage();
    murvo::memory::MemoryQuery query;
    // FeedApprovedEntry stores sources through the same conversion, so a query and a stored
    // segment are compared in the same form.
    query.source = murvo::memory::MemoryTextOf(source, codePage);
    const MemoryLanguages languages = MemoryLanguagesOf(m_document.Project());
    query.sourceLanguage = languages.source;
    query.targetLanguage = languages.target;
    // The memory is looked in only once it is there: a user who never made one is not asked.
    std::string path = settings::MemoryPath();
    if (path.empty()) path = murvo::memory::DefaultMemoryPath();
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // memory.
    std::error_code ignored;
    // The "or" binds before the "?", so an open memory skips the look at the disk. UserMemory may
    // still return null here, and the loop then runs over an empty list while machine translation
    // is tried all the same.
    const murvo::memory::TranslationMemory* memory =
        m_memory || std::filesystem::exists(path, ignored) ? UserMemory() : nullptr;
    for (const murvo::memory::MemoryMatch& match :
         memory ? memory->Suggest(query) : std::vector<murvo::memory::MemoryMatch>()) {
        std::string bytes;
        std::string problem;
        // A translation the table's code page cannot hold is not offered.
        if (!codePage.FromUtf8(match.translation, bytes, problem)) continue;
        CAdvancedEdit::MemorySuggestion suggestion;
        suggestion.score = match.score;
        // Tags become codes here, and ShowPaneSuggestions and TakePaneSuggestion turn them back
        // for display, so the two directions must stay a pair.
        suggestion.translation = murvo::TagsToCodes(bytes);
        suggestion.origin = match.segment.project;
        // A project "quest" with an entry "greeting" shows as "quest, greeting"; without an entry
        // the project stands alone, with no comma.
        if (!match.segment.entry.empty()) suggestion.origin += ", " + match.segment.entry;
        suggestion.sourceHtml = SourceHtml(match.sourceDiff);
        suggestions.push_back(std::move(suggestion));
    }
    AddMachineTranslation(query, suggestions);
    return suggestions;
}

void MemoryCommands::AddMachineTranslation(const murvo::memory::MemoryQuery& query,
                                           std::vector<CAdvancedEdit::MemorySuggestion>& suggestions) {
    // Apertium is asked for its pairs once per pair of languages.
    static std::map<std::pair<std::string, std::string>, std::string> pairs;
    // Without a target language there is no pair to look for, and nothing is put in the map.
    if (query.targetLanguage.empty()) return;
    const auto languages = std::make_pair(query.sourceLanguage, query.targetLanguage);
    // An empty answer is kept as well, so a missing pair is not looked for at every entry; a pair
    // installed meanwhile is found after a restart.
    if (pairs.count(languages) == 0)
        pairs[languages] = murvo::memory::ApertiumPairFor(query.sourceLanguage, query.targetLanguage);
    const std::string& pair = pairs[languages];
    std::string translated;
    std::string bytes;
    std::string problem;
    // The tests run left to right: the translator is called only with a pair, and its text
    // converted only when it succeeded. Failures stay silent, as this runs whenever the current
    // entry changes and a message box each time would block the work.
    if (pair.empty() || !murvo::memory::MachineTranslate(pair, query.source, translated).ok() ||
        !m_document.CodePage().FromUtf8(translated, bytes, problem))
        return;
    CAdvancedEdit::MemorySuggestion suggestion;
    // No score is set; the flag makes the list show "MT" in place of a percentage.
    suggestion.machine = true;
    suggestion.translation = murvo::TagsToCodes(bytes);
    suggestion.origin = "machine translated (Apertium " + pair + ")";
    suggestions.push_back(std::move(suggestion));
}

void MemoryCommands::OnImportMemory() {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = kTmxFilter;
    request.confirmOverwrite = false;
    const std::optional<std::string> in = m_window.Desktop().ChooseFileInLastFolder(request, kTmxDialogs);
    if (!in) return;
    // Asked for after the file, so that cancelling the file dialog does not open the memory.
    murvo::memory::TranslationMemory* memory = UserMemory();
    if (memory == nullptr) return;
    QProgressDialog progress(QStringLiteral("Importing %1...").arg(QString::fromStdString(*in)),
                             QStringLiteral("Cancel"), 0, kProgressSteps, m_window.Window());
    // The import runs on this thread and handles events as it goes, so the window is blocked
    // meanwhile; otherwise a click could start another command in the middle of it.
    progress.setWindowModality(Qt::WindowModal);
    // Qt holds the dialog back when it expects the work to end within this many milliseconds.
    progress.setMinimumDuration(500);
    murvo::memory::AddCounts counts;
    const murvo::Status imported =
        murvo::memory::ImportTmx(*memory, *in, counts, [&progress](std::uint64_t done, std::uint64_t total) {
            // A total of zero would divide by zero, so it counts as no progress.
            progress.setValue(total == 0 ? 0 : static_cast<int>(done * kProgressSteps / total));
            // Lets the dialog repaint and a click on Cancel arrive; without it the test on the
            // next line would miss the click.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    // Closes the dialog before a message box opens over the window.
    progress.reset();
    if (!imported.ok()) {
        m_window.MessageBox(imported.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_window.MessageBox("Imported " + *in + " into the translation memory: " + CountsText(counts) + ".", {},
                        MB_OK | MB_ICONINFORMATION);
}

void MemoryCommands::OnExportMemory() {
    // Opened before the file is asked for, so a memory that cannot be opened is told before the
    // user picks a name.
    murvo::memory::TranslationMemory* memory = UserMemory();
    if (memory == nullptr) return;
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = kTmxFilter;
    request.initialName = "memory.tmx";
    request.confirmOverwrite = true;
    const std::optional<std::string> out = m_window.Desktop().ChooseFileInLastFolder(request, kTmxDialogs);
    if (!out) return;
    murvo::memory::ExportCounts counts;
    if (murvo::Status exported = murvo::memory::ExportTmx(*memory, *out, {}, counts); !exported.ok()) {
        m_window.MessageBox(exported.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    std::string message =
        "Exported the translation memory to " + *out + ": " + std::to_string(counts.written) + " segments";
    if (counts.leftOut != 0)
        message += ", " + std::to_string(counts.leftOut) + " left out (they hold characters XML cannot)";
    m_window.MessageBox(message + ".", {}, MB_OK | MB_ICONINFORMATION);
}

namespace {

// The source of a table row in the reference, or none.
std::optional<std::string> SourceOf(const TableDocument& document, int row) {
    const murvo::exchange::ReferenceTable* reference = document.Reference();
    // A document without a current row gives a negative number, which ends here as no source.
    if (reference == nullptr || row < 0) return std::nullopt;
    const int referenceRow = reference->ReferenceRowOf(row);
    if (referenceRow < 0) return std::nullopt;
    // Copied into a string of its own, so the caller's text does not depend on the reference
    // staying open.
    return std::string(reference->ValueOf(referenceRow));
}

}  // namespace

// Called by ProjectCommands when it has made the pane. Each call adds its connections anew, so it
// must run once for a pane.
void MemoryCommands::FollowPaneSuggestions(widgets::TranslationPane& pane) {
    m_pane = &pane;
    connect(&m_document, &TableDocument::currentChanged, this, &MemoryCommands::ShowPaneSuggestions);
    connect(&m_document, &TableDocument::entryChanged, this, &MemoryCommands::ShowPaneSuggestions);
    // Another language pair asks the memory for other suggestions.
    connect(&m_document, &TableDocument::glossaryChanged, this, &MemoryCommands::ShowPaneSuggestions);
    QListWidget& list = pane.Suggestions();
    // The list is captured by reference; it is also the sender, so the connection ends when the
    // list is destroyed.
    connect(&list, &QListWidget::itemDoubleClicked, this,
            [this, &list](QListWidgetItem* item) { TakePaneSuggestion(list.row(item)); });
    // Ctrl+1 to Ctrl+9 take the suggestion at that place, while the pane has the focus.
    for (int place = 0; place < 9; ++place) {
        // Qt numbers the digit keys in sequence, so place 0 is Ctrl+1 and place 8 is Ctrl+9. The
        // pane is the parent and deletes the shortcuts with itself.
        auto* take = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + place)), &pane);
        take->setContext(Qt::WidgetWithChildrenShortcut);
        connect(take, &QShortcut::activated, this, [this, place] { TakePaneSuggestion(place); });
    }
    // The signals report later changes only, so the entry that is already current is filled in
    // here.
    ShowPaneSuggestions();
}

void MemoryCommands::ShowPaneSuggestions() {
    if (!m_pane) return;
    QListWidget& list = m_pane->Suggestions();
    // Cleared before the source is looked up, so a row without one shows an empty list and not the
    // last row's suggestions.
    list.clear();
    const std::optional<std::string> source = SourceOf(m_document, m_document.Current());
    if (!source) return;
    for (const CAdvancedEdit::MemorySuggestion& suggestion : MemorySuggestionsFor(*source)) {
        // A score is a fraction of one: 0.876 shows as 88%.
        const QString score =
            suggestion.machine ? QStringLiteral("MT") : QString::number(std::lround(suggestion.score * 100)) + "%";
        // The count is read before the item joins the list, so numbering starts at 1 and matches
        // the Ctrl+digit that takes the item.
        auto* item = new QListWidgetItem(QString::number(list.count() + 1) + ". " + score + "  " +
                                             widgets::BytesToText(murvo::CodesToTags(suggestion.translation)) + "  (" +
                                             QString::fromStdString(suggestion.origin) + ")",
                                         &list);
        // The label is only for reading; the item carries the translation's bytes, so taking it
        // does not depend on how the label is put together.
        item->setData(Qt::UserRole, QByteArray::fromStdString(suggestion.translation));
        if (!suggestion.sourceHtml.empty())
            item->setToolTip(QStringLiteral("Matched source: ") + QString::fromStdString(suggestion.sourceHtml));
    }
}

void MemoryCommands::TakePaneSuggestion(int index) {
    // Ctrl+9 fires with three suggestions in the list too, so a place past the end must do
    // nothing.
    if (!m_pane || index < 0 || index >= m_pane->Suggestions().count()) return;
    const QByteArray bytes = m_pane->Suggestions().item(index)->data(Qt::UserRole).toByteArray();
    widgets::ByteTextEdit& box = m_pane->TranslationBox();
    // Only the box is filled. The table changes when the pane's text is applied, so the user can
    // still edit the suggestion first.
    box.SetText(widgets::BytesToText(murvo::CodesToTags(bytes.toStdString())));
    box.setFocus();
}

// Must run after the entry was applied, since the translation is read back from the document. Rows
// without a source, and tables without a project, are passed over silently.
void MemoryCommands::FeedApprovedEntry(int row) {
    const std::optional<std::string> source = SourceOf(m_document, row);
    murvo::project::Project* project = m_document.Project();
    if (!source || project == nullptr) return;
    murvo::memory::TranslationMemory* memory = UserMemory();
    if (memory == nullptr) return;
    const murvo::exchange::CodePage& codePage = m_document.CodePage();
    murvo::memory::Segment segment;
    segment.source = murvo::memory::MemoryTextOf(*source, codePage);
    segment.translation = murvo::memory::MemoryTextOf(m_document.Text(row, murvo::StringTable::kValueColumn), codePage);
    const MemoryLanguages languages = MemoryLanguagesOf(project);
    segment.sourceLanguage = languages.source;
    segment.targetLanguage = languages.target;
    // The file name without its extension, so "quest.murvoproject" is stored as "quest";
    // MemorySuggestionsFor later shows it as the origin.
    segment.project = project->File().Path().stem().string();
    segment.entry = codePage.ToUtf8(m_document.Text(row, murvo::StringTable::kIdColumn));
    murvo::memory::AddCounts counts;
    // The counts are required by Add but not shown: approving an entry is silent unless it fails.
    if (murvo::Status added = memory->Add({segment}, counts); !added.ok())
        m_window.MessageBox(added.message, {}, MB_OK | MB_ICONERROR);
}
