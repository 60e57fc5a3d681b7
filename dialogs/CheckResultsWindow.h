// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of the open table against its source: a window of its own beside the main window,
// one line per problem; activating a line makes its entry the current one.
#include <QWidget>
#include <functional>
#include <string>

#include "TableCheck.h"

class QLabel;
class QTreeWidget;

class CheckResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CheckResultsWindow(QWidget* owner);

    // Shows `result`, the check of the open table against `sourceName`.
    void ShowResult(const murvo::exchange::CheckResult& result, const std::string& sourceName);
    // Told the translation's row of each line activated that has one.
    void SetOnActivated(std::function<void(int row)> onActivated) { onActivated_ = std::move(onActivated); }

    QTreeWidget* Problems() const { return problems_; }
    QLabel* Summary() const { return summary_; }

private:
    QLabel* summary_;
    QTreeWidget* problems_;
    std::function<void(int row)> onActivated_;
};
