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

#include "StringTableModel.h"
#include "TranslationPane.h"

#include "FileMessages.h"
#include "Prompts.h"
#include "StringTableDlg.h"
#include "Suggestions.h"
#include "TableFiles.h"
#include "TableProblems.h"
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

void CStringTableDlg::OnOpenReference() {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = kReferenceFilter;
    request.confirmOverwrite = false;
    const std::optional<std::string> chosen = ChooseFile(request, {});
    if (chosen) OpenReference(*chosen);
}

void CStringTableDlg::OpenReference(const std::string& path) {
    m_loadingDlg.Create(ids::kLoadingDialog, this);
    m_loadingDlg.ShowWindow(SW_SHOW);
    CProgressCtrl& progress = m_loadingDlg.m_progress;
    progress.SetRange32(0, kOpenSteps);
    // Drawn at once: the read that follows keeps the thread from the event loop.
    progress.SetPos(0);
    std::unique_ptr<exchange::ReferenceTable> reference;
    murvo::Status opened;
    bool linesLeftOut = false;
    try {
        murvo::StringTable rows;
        opened = exchange::LoadChosenTable(path, rows, &linesLeftOut);
        if (opened.ok()) {
            progress.SetPos(1);
            reference = std::make_unique<exchange::ReferenceTable>(std::move(rows), path);
            reference->SetCheckOptions(m_document.CheckOptions());
            progress.SetPos(2);
            m_list.ShowReference(reference.get(), kReferenceHeading);
            progress.SetPos(kOpenSteps);
        }
    } catch (const std::bad_alloc&) {
        opened = murvo::Status::Fail(murvo::NotEnoughMemoryMessage("load", path));
        // The list may have taken the new reference before running out: it goes back to the old.
        if (reference && m_list.Model()->Reference() == reference.get())
            m_list.ShowReference(m_document.Reference(), m_document.Reference() ? kReferenceHeading : nullptr);
    }
    m_loadingDlg.DestroyWindow();
    if (!opened.ok()) {
        MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The list has let go of the reference before, which goes now with its suggestions' index.
    m_document.TakeReference(std::move(reference));
    if (linesLeftOut)
        MessageBox(path + " was opened as the reference, but " + murvo::LinesLeftOutProblem(path), {},
                   MB_OK | MB_ICONWARNING);
}

void CStringTableDlg::OnCloseReference() {
    if (!m_document.Reference()) return;
    m_list.ShowReference(nullptr, nullptr);
    m_document.CloseReference();
}

void CStringTableDlg::ShowReferenceState() {
    const bool open = m_document.Reference() != nullptr;
    for (const int item : {ids::kCloseReference, ids::kNextProblem, ids::kPreviousProblem})
        EnableMenuItem(item, open ? TRUE : FALSE);
    if (m_filterBar) m_filterBar->SetStateBoxesShown(open);
    if (Window() && open && !m_progressLine) m_progressLine = MakeProgressLine(*Window());
    ShowTranslationProgress();
    if (m_progressLine) widgets::SetStripShown(m_progressLine, open);
    ShowTranslationPane();
    UpdateTitle();
}

void CStringTableDlg::ShowTranslationProgress() {
    const murvo::exchange::ReferenceTable* reference = m_document.Reference();
    if (!m_progressLine || !reference) return;
    QString line = tr("%1 of %2 translated").arg(reference->TranslatedCount()).arg(reference->EntryCount());
    if (const murvo::project::Project* project = m_document.Project())
        line += QStringLiteral("; ") + QString::fromStdString(murvo::project::ProgressLine(project->Counts()));
    m_progressLine->setText(line);
}

void CStringTableDlg::OnNextProblem() { GoToProblem(true); }

void CStringTableDlg::OnPreviousProblem() { GoToProblem(false); }

void CStringTableDlg::GoToProblem(bool forward) {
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
    if (GoToRowWhere(forward, hasProblem)) return;
    MessageBox(m_list.FilteredRows() == nullptr ? "No entry has a problem." : "No entry shown has a problem.", {},
               MB_OK | MB_ICONINFORMATION);
}

bool CStringTableDlg::GoToRowWhere(bool forward, const std::function<bool(int)>& wanted) {
    // The rows the list shows, in order: the filter's, or every row.
    const std::vector<int>* filtered = m_list.FilteredRows();
    const int count = filtered ? static_cast<int>(filtered->size()) : m_list.GetItemCount();
    const auto rowAt = [filtered](int position) {
        return filtered ? (*filtered)[static_cast<std::size_t>(position)] : position;
    };
    // Where the walk starts: the current entry's place, or just before the first row (after the
    // last, going back); a current entry the filter hides stands between its shown neighbours.
    int position = forward ? -1 : count;
    if (const int current = m_document.Current(); current >= 0) {
        position = current;
        if (filtered) {
            const auto at = std::lower_bound(filtered->begin(), filtered->end(), current);
            position = static_cast<int>(at - filtered->begin());
            if (forward && (at == filtered->end() || *at != current)) --position;
        }
    }
    for (int step = 1; step <= count; ++step) {
        const int next = ((position + (forward ? step : -step)) % count + count) % count;
        if (wanted(rowAt(next))) {
            MakeCurrent(rowAt(next));
            return true;
        }
    }
    return false;
}
