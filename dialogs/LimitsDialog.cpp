// SPDX-License-Identifier: GPL-3.0-or-later
#include "LimitsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "LengthLimits.h"

namespace {

using murvo::project::LengthLimit;

// Edits the growth limit and a table of limits per ID pattern, with a widget in each cell. A
// change in a field runs Check, which has Read turn the widgets' texts into limits or the first
// problem, then marks the field at fault, shows the problem and sets OK. accept runs the same Read
// into the members that MaxGrowth and Limits return, so what is shown as valid and what is taken
// follow one set of rules.
QString Number(double value) { return QString::number(value, 'g', 12); }

// A missing count becomes an empty field, which Read takes as no limit again.
QString Count(const std::optional<std::uint32_t>& count) { return count ? QString::number(*count) : QString(); }

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// Marks a field that does not hold, through a property the style sheet below colours.
void MarkWrong(QWidget* field, bool wrong) {
    // Check passes over the fields at each keystroke; leaving early spares the restyling of those
    // whose mark stays as it was.
    if (field->property("wrong").toBool() == wrong) return;
    field->setProperty("wrong", wrong);
    // Qt does not match property selectors again when a dynamic property changes, so the style has
    // to be taken off and put on for the colour to follow.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

}  // namespace

LimitsDialog::LimitsDialog(QWidget* parent, std::optional<double> maxGrowth, const std::vector<LengthLimit>& limits)
    : QDialog(parent), maxGrowth_(maxGrowth), limits_(limits) {
    setObjectName(QStringLiteral("limitsDialog"));
    setWindowTitle(tr("Length Limits"));
    setStyleSheet(QStringLiteral("QLineEdit[wrong=\"true\"], QComboBox[wrong=\"true\"] { background: #ffd6d6; }"));
    auto* column = new QVBoxLayout(this);

    auto* growthRow = new QHBoxLayout;
    growth_ = new QLineEdit(this);
    growth_->setObjectName(QStringLiteral("growth"));
    growth_->setPlaceholderText(tr("none"));
    growth_->setMaximumWidth(80);
    if (maxGrowth) growth_->setText(Number(*maxGrowth));
    auto* growthLabel = new QLabel(tr("A translation may &grow to"), this);
    growthLabel->setBuddy(growth_);
    growthRow->addWidget(growthLabel);
    growthRow->addWidget(growth_);
    growthRow->addWidget(new QLabel(tr("times its source's bytes (empty: no limit)"), this));
    growthRow->addStretch();
    column->addLayout(growthRow);

    auto* tableLabel = new QLabel(tr("&Limits of the IDs a pattern matches (* any text, ? one character):"), this);
    table_ = new QTableWidget(0, kColumnCount, this);
    table_->setHorizontalHeaderLabels(
        {tr("ID pattern"), tr("Bytes"), tr("Lines"), tr("Pixels"), tr("Font"), tr("Size"), QString()});
    table_->verticalHeader()->hide();
    // With the table's own Tab handling off, Tab goes on from widget to widget instead of moving a
    // current cell.
    table_->setTabKeyNavigation(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(kPattern, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(kFont, QHeaderView::Stretch);
    for (const Column narrow : {kBytes, kLines, kPixels, kSize}) table_->setColumnWidth(narrow, 64);
    tableLabel->setBuddy(table_);
    column->addWidget(tableLabel);
    column->addWidget(table_, 1);

    add_ = new QPushButton(tr("&Add Limit"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // this one instead of OK.
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, [this] { AddRow({}, true); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add_);
    addRow->addStretch();
    column->addLayout(addRow);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("limitsProblem"));
    problem_->setStyleSheet(QStringLiteral("color: #c00000;"));
    problem_->setWordWrap(true);
    column->addWidget(problem_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons_);

    // Check uses the table, problem_ and buttons_, so the growth field is connected and the rows
    // are added only once all of them exist.
    connect(growth_, &QLineEdit::textChanged, this, &LimitsDialog::Check);
    for (const LengthLimit& limit : limits) AddRow(limit, false);
    resize(720, 360);
    Check();
}

int LimitsDialog::LimitRows() const { return table_->rowCount(); }

// Null for the font and remove columns, whose cells hold a combo box and a button.
QLineEdit* LimitsDialog::Field(int row, Column column) const {
    return qobject_cast<QLineEdit*>(table_->cellWidget(row, column));
}

QComboBox* LimitsDialog::FontBox(int row) const { return qobject_cast<QComboBox*>(table_->cellWidget(row, kFont)); }

QPushButton* LimitsDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

// Appends one row and fills it cell by cell. Each widget has its text before its signal is
// connected, so filling the row does not run Check early: Read dereferences the widgets of every
// row, and this one is incomplete until the end.
void LimitsDialog::AddRow(const LengthLimit& limit, bool focus) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const auto field = [&](Column column, const QString& text) {
        auto* edit = new QLineEdit(text, table_);
        edit->setFrame(false);
        connect(edit, &QLineEdit::textChanged, this, &LimitsDialog::Check);
        table_->setCellWidget(row, column, edit);
        return edit;
    };
    QLineEdit* pattern = field(kPattern, QString::fromStdString(limit.pattern));
    pattern->setPlaceholderText(tr("MENU_*"));
    field(kBytes, Count(limit.bytes));
    field(kLines, Count(limit.lines));
    field(kPixels, Count(limit.pixels));
    auto* font = new QComboBox(table_);
    font->setEditable(true);
    // The blank first item lets the user go back to no font.
    font->addItem(QString());
    font->addItems(QFontDatabase::families());
    // As the box is editable, a font that is not installed here is still shown and kept.
    font->setCurrentText(QString::fromStdString(limit.font));
    connect(font, &QComboBox::currentTextChanged, this, &LimitsDialog::Check);
    table_->setCellWidget(row, kFont, font);
    // A size of 0 stands for none and shows as an empty field.
    field(kSize, limit.fontSize > 0 ? Number(limit.fontSize) : QString());
    auto* remove = new QPushButton(tr("Remove"), table_);
    remove->setAutoDefault(false);
    remove->setToolTip(tr("Remove this limit"));
    // The button is handed over rather than the row's number, which goes stale when a row above is
    // removed.
    connect(remove, &QPushButton::clicked, this, [this, remove] { RemoveRow(remove); });
    table_->setCellWidget(row, kRemove, remove);
    if (focus) {
        table_->scrollToBottom();
        pattern->setFocus();
    }
    Check();
}

// Looks up the row by its button at the time of the click. With rows 0 to 2, removing row 1 moves
// the old row 2 into its place, and that one gets the focus; removing row 2 leaves nothing there,
// so Add gets it.
void LimitsDialog::RemoveRow(const QWidget* button) {
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->cellWidget(row, kRemove) != button) continue;
        table_->removeRow(row);
        // The focus goes to the row that took the removed one's place, else to Add.
        if (row < table_->rowCount()) Field(row, kPattern)->setFocus();
        else add_->setFocus();
        break;
    }
    // The row removed may have held the problem shown, and the limits after it now have other
    // numbers.
    Check();
}

// Reads the growth, then the rows from the top, and stops at the first field that does not hold,
// with `problem` and `wrong` set. The outputs are a full answer only when it returns true.
bool LimitsDialog::Read(std::optional<double>& maxGrowth, std::vector<LengthLimit>& limits, QString& problem,
                        QWidget*& wrong) const {
    maxGrowth.reset();
    limits.clear();
    if (const std::string growth = Trimmed(growth_->text()); !growth.empty()) {
        maxGrowth = murvo::project::ParsePositiveNumber(growth);
        if (!maxGrowth) {
            problem = tr("The growth takes a number greater than 0, such as 1.5, not \"%1\".")
                          .arg(QString::fromStdString(growth));
            wrong = growth_;
            return false;
        }
    }
    for (int row = 0; row < table_->rowCount(); ++row) {
        // Users count from 1: row 0 is "Limit 1".
        const QString where = tr("Limit %1: ").arg(row + 1);
        LengthLimit limit;
        limit.pattern = Trimmed(Field(row, kPattern)->text());
        struct Figure {
            Column column;
            std::optional<std::uint32_t> LengthLimit::*member;
            QString name;
        };
        // The member pointers let one loop parse and store all three counts, each with its column
        // and the name its problem is told by.
        const Figure figures[] = {{kBytes, &LengthLimit::bytes, tr("bytes")},
                                  {kLines, &LengthLimit::lines, tr("lines")},
                                  {kPixels, &LengthLimit::pixels, tr("pixels")}};
        // Covers the pattern and the three counts; the font and the size join the test once they
        // have been read.
        bool empty = limit.pattern.empty();
        for (const Figure& figure : figures) {
            const std::string word = Trimmed(Field(row, figure.column)->text());
            if (word.empty()) continue;
            empty = false;
            limit.*figure.member = murvo::project::ParseLimitCount(word);
            if (!(limit.*figure.member)) {
                problem = where + tr("%1 take a whole number greater than 0, not \"%2\".")
                                      .arg(figure.name, QString::fromStdString(word));
                wrong = Field(row, figure.column);
                return false;
            }
        }
        limit.font = Trimmed(FontBox(row)->currentText());
        if (const std::string size = Trimmed(Field(row, kSize)->text()); !size.empty()) {
            const std::optional<double> points = murvo::project::ParsePositiveNumber(size);
            if (!points) {
                problem = where + tr("the size takes a number of points greater than 0, not \"%1\".")
                                      .arg(QString::fromStdString(size));
                wrong = Field(row, kSize);
                return false;
            }
            limit.fontSize = *points;
        }
        // A row left empty is no limit.
        if (empty && limit.font.empty() && limit.fontSize == 0) continue;
        // The reason is text only, so the field to mark is worked out from what is blank: a
        // missing pattern marks the pattern, else a missing font marks the font box, and otherwise
        // the size is marked.
        if (const std::string reason = murvo::project::InvalidLimitReason(limit); !reason.empty()) {
            problem = where + QString::fromStdString(reason) + QLatin1Char('.');
            wrong = limit.pattern.empty()
                        ? Field(row, kPattern)
                        : (limit.font.empty() ? static_cast<QWidget*>(FontBox(row)) : Field(row, kSize));
            return false;
        }
        // A row can pass the checks so far with no count at all, and would then limit nothing.
        if (!limit.bytes && !limit.lines && !limit.pixels) {
            problem = where + tr("give the most bytes, lines or pixels the IDs may take.");
            wrong = Field(row, kBytes);
            return false;
        }
        // `limits` holds only rows above this one, so of two equal patterns the lower is marked.
        // Only the same spelling counts as equal: MENU_* and MENU_? may both match an ID, and both
        // are taken.
        for (const LengthLimit& earlier : limits) {
            if (earlier.pattern != limit.pattern) continue;
            problem = where + tr("%1 has a limit above already.").arg(QString::fromStdString(limit.pattern));
            wrong = Field(row, kPattern);
            return false;
        }
        murvo::project::SetLimit(limits, limit);
    }
    return true;
}

QString LimitsDialog::Problem() const { return problem_->text(); }

// Reads into locals, so that typing does not touch the limits the dialog returns.
void LimitsDialog::Check() {
    std::optional<double> maxGrowth;
    std::vector<LengthLimit> limits;
    QString problem;
    QWidget* wrong = nullptr;
    const bool holds = Read(maxGrowth, limits, problem, wrong);
    // At most one field is `wrong`, and none when everything holds, so comparing each field with
    // it also clears the mark left from an earlier check.
    MarkWrong(growth_, wrong == growth_);
    for (int row = 0; row < table_->rowCount(); ++row)
        for (int column = kPattern; column < kRemove; ++column) {
            QWidget* field = table_->cellWidget(row, column);
            MarkWrong(field, field == wrong);
        }
    problem_->setText(problem);
    OkButton()->setEnabled(holds);
}

// Closes the dialog only when the fields hold, whatever called it; the disabled OK button is not
// relied on.
void LimitsDialog::accept() {
    QString problem;
    QWidget* wrong = nullptr;
    if (!Read(maxGrowth_, limits_, problem, wrong)) return;
    QDialog::accept();
}
