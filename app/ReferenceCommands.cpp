// SPDX-License-Identifier: GPL-3.0-or-later
// The reference table: a table of the source language opened beside the one being translated,
// read only; the count of what is translated below the list, and F8 through the rows with
// problems.
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ReferenceCommands.h"

#include "FileMessages.h"
#include "Prompts.h"
#include "StringTableDlg.h"
#include "StringTableModel.h"
#include "Suggestions.h"
#include "TableFiles.h"
#include "TableProblems.h"
#include "TranslationPane.h"
#include "resource.h"

namespace exchange = murvo::exchange;

namespace {

constexpr const char* kReferenceFilter =
    "Brannox Text Files (Murvo*.bin)|Murvo*.bin|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr const char* kReferenceHeading = "Reference";
// The steps of an open that the Loading window's bar shows: read, indexed by ID, paired.
constexpr std::uint32_t kOpenSteps = 3;

// The line below the list that tells how much is translated, hidden until shown.
QLabel* MakeProgressLine(QDialog& window) {
    auto* line = new QLabel(&window);
    line->setObjectName(QStringLiteral("translationProgress"));
    line->setFrameShape(QFrame::StyledPanel);
    line->setContentsMargins(6, 2, 6, 2);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->hide();
    if (auto* column = qobject_cast<QBoxLayout*>(window.layout())) column->addWidget(line);
    return line;
}

}  // namespace

ReferenceCommands::ReferenceCommands(CStringTableDlg& window) : m_window(window), m_document(window.Document()) {
    connect(&m_document, &TableDocument::referenceChanged, this, &ReferenceCommands::ShowReferenceState);
    connect(&m_document, &TableDocument::reviewChanged, this, &ReferenceCommands::ShowTranslationProgress);
    connect(window.m_list.Model(), &StringTableModel::TranslationChanged, this,
            &ReferenceCommands::ShowTranslationProgress);
}

void ReferenceCommands::OnOpenReference() {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = kReferenceFilter;
    request.confirmOverwrite = false;
    const std::optional<std::string> chosen = m_window.Desktop().ChooseFile(request, {});
    if (chosen) OpenReference(*chosen);
}

void ReferenceCommands::OpenReference(const std::string& path) {
    m_window.m_loadingDlg.Create(ids::kLoadingDialog, &m_window);
    m_window.m_loadingDlg.ShowWindow(SW_SHOW);
    CProgressCtrl& progress = m_window.m_loadingDlg.m_progress;
    progress.SetRange32(0, kOpenSteps);
    // Drawn at once: the read that follows keeps the thread from the event loop.
    progress.SetPos(0);
    murvo::Status opened;
    bool linesLeftOut = false;
    try {
        murvo::StringTable rows;
        opened = exchange::LoadChosenTable(path, rows, &linesLeftOut);
        if (opened.ok()) {
            progress.SetPos(1);
            auto reference = std::make_unique<exchange::ReferenceTable>(std::move(rows), path);
            progress.SetPos(2);
            // Paired by the document, which the list follows; the one open goes with its index.
            m_document.TakeReference(std::move(reference));
            progress.SetPos(kOpenSteps);
        }
    } catch (const std::bad_alloc&) {
        // The document keeps the reference it had.
        opened = murvo::Status::Fail(murvo::NotEnoughMemoryMessage("load", path));
    }
    m_window.m_loadingDlg.DestroyWindow();
    if (!opened.ok()) {
        m_window.MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (linesLeftOut)
        m_window.MessageBox(path + " was opened as the reference, but " + murvo::LinesLeftOutProblem(path), {},
                            MB_OK | MB_ICONWARNING);
}

void ReferenceCommands::OnCloseReference() {
    if (!m_document.Reference()) return;
    m_document.CloseReference();
}

void ReferenceCommands::ShowReferenceState() {
    const bool open = m_document.Reference() != nullptr;
    m_window.m_list.ShowReference(m_document.Reference(), open ? kReferenceHeading : nullptr);
    for (const int item : {ids::kCloseReference, ids::kNextProblem, ids::kPreviousProblem})
        m_window.EnableMenuItem(item, open ? TRUE : FALSE);
    if (m_window.Window() && open && !m_progressLine) m_progressLine = MakeProgressLine(*m_window.Window());
    ShowTranslationProgress();
    if (m_progressLine) widgets::SetStripShown(m_progressLine, open);
}

void ReferenceCommands::HideProgressLine() {
    if (m_progressLine) widgets::SetStripShown(m_progressLine, false);
}

void ReferenceCommands::ShowTranslationProgress() {
    const murvo::exchange::ReferenceTable* reference = m_document.Reference();
    if (!m_progressLine || !reference) return;
    QString line = QObject::tr("%1 of %2 translated").arg(reference->TranslatedCount()).arg(reference->EntryCount());
    if (const murvo::project::Project* project = m_document.Project())
        line += QStringLiteral("; ") + QString::fromStdString(murvo::project::ProgressLine(project->Counts()));
    m_progressLine->setText(line);
}

void ReferenceCommands::OnNextProblem() { GoToProblem(true); }

void ReferenceCommands::OnPreviousProblem() { GoToProblem(false); }

void ReferenceCommands::GoToProblem(bool forward) {
    const murvo::exchange::ReferenceTable* reference = m_document.Reference();
    if (!reference) return;
    // A translation over one of the project's limits is a problem too.
    const widgets::ToolkitWidth width;
    const auto hasProblem = [&](int row) {
        if (reference->HasProblems(row)) return true;
        const std::vector<murvo::project::LimitFigure> limits =
            m_document.LimitsOf(row, m_document.Table().PeekItemText(row, murvo::StringTable::kValueColumn), &width);
        return std::any_of(limits.begin(), limits.end(),
                           [](const murvo::project::LimitFigure& figure) { return figure.Exceeded(); });
    };
    if (m_window.GoToRowWhere(forward, hasProblem)) return;
    m_window.MessageBox(
        m_window.m_list.FilteredRows() == nullptr ? "No entry has a problem." : "No entry shown has a problem.", {},
        MB_OK | MB_ICONINFORMATION);
}
