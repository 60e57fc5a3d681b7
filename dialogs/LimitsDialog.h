// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project's length limits: the longest a translation may grow over its source, and per ID
// pattern the most bytes, lines and pixels (in a font and size) a translation may take. Each
// field is checked as it is typed; OK takes the limits only when every field holds.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "ProjectFile.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class LimitsDialog final : public QDialog {
    Q_OBJECT
public:
    enum Column { kPattern, kBytes, kLines, kPixels, kFont, kSize, kRemove, kColumnCount };

    LimitsDialog(QWidget* parent, std::optional<double> maxGrowth,
                 const std::vector<murvo::project::LengthLimit>& limits);

    // What OK took.
    std::optional<double> MaxGrowth() const { return maxGrowth_; }
    const std::vector<murvo::project::LengthLimit>& Limits() const { return limits_; }

    QLineEdit* GrowthBox() const { return growth_; }
    QTableWidget* LimitTable() const { return table_; }
    int LimitRows() const;
    // A text field of a limit's row (not the font, nor the remove button).
    QLineEdit* Field(int row, Column column) const;
    QComboBox* FontBox(int row) const;
    QPushButton* AddButton() const { return add_; }
    QPushButton* OkButton() const;
    // The first problem of the fields as they are, empty when none.
    QString Problem() const;

    void accept() override;

private:
    // Adds a row for `limit` and gives its first field the focus when `focus`.
    void AddRow(const murvo::project::LengthLimit& limit, bool focus);
    void RemoveRow(const QWidget* button);
    // Checks every field as it stands: marks those that do not hold and says why.
    void Check();
    // The limits the rows give, or the first problem.
    bool Read(std::optional<double>& maxGrowth, std::vector<murvo::project::LengthLimit>& limits, QString& problem,
              QWidget*& wrong) const;

    QLineEdit* growth_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::optional<double> maxGrowth_;
    std::vector<murvo::project::LengthLimit> limits_;
};
