// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckResultsWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ByteText.h"

namespace {

// Lists the problems of a check in a tree and reports the translation row of the one the user
// activates. ShowResult replaces the whole list and stores each problem's row under this role in
// column 0; the handler connected in the constructor reads it back and passes it to onActivated_.
constexpr int kRowRole = Qt::UserRole;

QString Plural(std::size_t count, const char* one, const char* many) {
    return QString::number(count) + " " + (count == 1 ? one : many);
}

}  // namespace

CheckResultsWindow::CheckResultsWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), summary_(new QLabel(this)), problems_(new QTreeWidget(this)) {
    setWindowTitle("Check Against Source");
    problems_->setColumnCount(3);
    problems_->setHeaderLabels({"Kind", "ID", "Problem"});
    problems_->setRootIsDecorated(false);
    problems_->setUniformRowHeights(true);
    problems_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(problems_);
    resize(640, 360);
    connect(problems_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int row = item->data(0, kRowRole).toInt();
        // A negative row is not passed on, and without a callback activation does nothing here.
        if (row >= 0 && onActivated_) onActivated_(row);
    });
}

void CheckResultsWindow::ShowResult(const murvo::exchange::CheckResult& result, const std::string& sourceName) {
    problems_->clear();
    QList<QTreeWidgetItem*> items;
    for (const murvo::exchange::CheckProblem& problem : result.problems) {
        // Every severity other than kError is shown as a warning.
        const bool error = problem.severity == murvo::exchange::Severity::kError;
        auto* item = new QTreeWidgetItem(QStringList{error ? "Error" : "Warning", widgets::BytesToText(problem.id),
                                                     QString::fromStdString(problem.text)});
        item->setData(0, kRowRole, problem.translationRow);
        items.push_back(item);
    }
    // The tree takes ownership of the items here, and clear deletes them on the next call. The
    // column widths are measured after this, so that the new rows count.
    problems_->addTopLevelItems(items);
    problems_->resizeColumnToContents(0);
    problems_->resizeColumnToContents(1);
    summary_->setText(Plural(result.errors, "error", "errors") + ", " + Plural(result.warnings, "warning", "warnings") +
                      " against " + QString::fromStdString(sourceName) + ".");
    if (!items.isEmpty()) problems_->setCurrentItem(items.front());
}
