// SPDX-License-Identifier: GPL-3.0-or-later
// The list control over a QTableView: the rows stay in the string table; the view shows them
// through StringTableModel and reports clicks.
#include "ListCtrl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include <QStyledItemDelegate>
#include "ByteText.h"
#include "StringTableModel.h"

namespace {

// The focus shows as the selected row, not as a frame around one of its cells.
class RowFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// Clears the underline when the pointer leaves the rows.
class HoverEnd final : public QObject {
public:
    HoverEnd(StringTableModel& model, QObject* parent) : QObject(parent), model_(model) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Leave) model_.SetHoveredRow(-1);
        return QObject::eventFilter(watched, event);
    }

private:
    StringTableModel& model_;
};

// Raises a flag while the view handles a key press, so that a current row changed then is
// known as the user's keyboard move. Home and End go to the first and the last row, as the
// list control's own keys do, not to the ends of the row.
class KeyPressWatch final : public QObject {
public:
    KeyPressWatch(bool& handlingKeyPress, QObject* parent) : QObject(parent), handling_(handlingKeyPress) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        handling_ = event->type() == QEvent::KeyPress;
        if (!handling_) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool homeOrEnd = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        if (!homeOrEnd || key->modifiers() != Qt::NoModifier) return QObject::eventFilter(watched, event);
        QKeyEvent toListEnd(QEvent::KeyPress, key->key(), Qt::ControlModifier, key->text(), key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &toListEnd);
        handling_ = true;  // the sent event's own pass through this filter lowered it
        return true;
    }

private:
    bool& handling_;
};

// Gives the width the list gains or loses to its text columns: the Value column alone, or the
// Value and Reference columns in halves while a reference is shown; the ID column keeps its
// width, and every column can still be moved by hand.
class TextColumnsFollowWidth final : public QObject {
public:
    TextColumnsFollowWidth(QTableView& view, const StringTableModel& model)
        : QObject(&view), view_(view), model_(model) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid()) Share(resize->size().width() - resize->oldSize().width());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kNarrowest = 50;

    void Share(int gained) {
        if (gained == 0) return;
        constexpr int kValue = murvo::StringTable::kValueColumn;
        constexpr int kReference = StringTableModel::kReferenceColumn;
        if (model_.Reference() == nullptr) {
            Widen(kValue, gained);
            return;
        }
        Widen(kValue, gained / 2);
        Widen(kReference, gained - gained / 2);
    }
    void Widen(int column, int by) {
        view_.setColumnWidth(column, std::max(view_.columnWidth(column) + by, kNarrowest));
    }

    QTableView& view_;
    const StringTableModel& model_;
};

}  // namespace

CListCtrl::CListCtrl(TableDocument& document)
    : document_(document), model_(std::make_unique<StringTableModel>(document)) {}

CListCtrl::~CListCtrl() { Detach(); }

int CListCtrl::InsertColumn(int column, const char* heading, int width) {
    if (column < 0 || column >= model_->columnCount()) return -1;
    model_->SetHeading(column, widgets::BytesToText(heading ? heading : ""));
    widths_[static_cast<std::size_t>(column)] = width;
    if (view_) view_->setColumnWidth(column, width);
    return column;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    const DWORD previous = extendedStyle_;
    extendedStyle_ = style;
    model_->SetCheckBoxes((style & LVS_EX_CHECKBOXES) != 0);
    ConfigureView();
    return previous;
}

void CListCtrl::ConfigureView() {
    if (!view_) return;
    view_->setShowGrid((extendedStyle_ & LVS_EX_GRIDLINES) != 0);
    QHeaderView* header = view_->horizontalHeader();
    // Dragging a header changes only the screen: the model's columns stay ID and Value.
    header->setSectionsMovable((extendedStyle_ & LVS_EX_HEADERDRAGDROP) != 0);
    view_->setSelectionBehavior((extendedStyle_ & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                        : QAbstractItemView::SelectItems);
    // The underline follows the pointer only where the style asks for it.
    view_->setMouseTracking((extendedStyle_ & LVS_EX_UNDERLINEHOT) != 0);
    if (!(extendedStyle_ & LVS_EX_UNDERLINEHOT)) model_->SetHoveredRow(-1);
}

std::string CListCtrl::GetItemText(int item, int subItem) const { return Table().GetItemText(item, subItem); }

int CListCtrl::GetCheck(int item) const { return Table().GetCheck(item); }

int CListCtrl::GetSelectionMark() const { return document_.SelectionMark(); }

int CListCtrl::SetSelectionMark(int item) {
    const int previous = document_.SelectionMark();
    document_.SetSelectionMark(item);
    return previous;
}

BOOL CListCtrl::SetItemState(int item) {
    if (item < 0 || item >= Table().GetItemCount()) return FALSE;
    SelectInView(item);
    return TRUE;
}

void CListCtrl::SelectInView(int item) {
    if (!view_ || !view_->selectionModel()) return;
    QItemSelectionModel* selection = view_->selectionModel();
    const int viewRow = model_->ModelRow(item);
    if (viewRow == -1) {
        // A row the filter hides cannot be selected: no shown row stays selected instead.
        selection->clear();
        return;
    }
    selection->setCurrentIndex(model_->index(viewRow, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

BOOL CListCtrl::EnsureVisible(int item) {
    if (item < 0 || item >= Table().GetItemCount()) return FALSE;
    if (const int viewRow = model_->ModelRow(item); view_ && viewRow != -1)
        view_->scrollTo(model_->index(viewRow, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

void CListCtrl::SetFilter(const std::string& text) {
    KeepingSelection([&] { model_->SetFilter(text); });
}

void CListCtrl::SetStateFilter(bool untranslatedOnly, bool problemsOnly, bool notApprovedOnly) {
    KeepingSelection([&] { model_->SetStateFilter(untranslatedOnly, problemsOnly, notApprovedOnly); });
}

void CListCtrl::KeepingSelection(const std::function<void()>& change) {
    int selected = -1;
    if (view_ && view_->selectionModel()) {
        const QModelIndexList rows = view_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) selected = model_->TableRow(rows.front().row());
    }
    change();
    if (selected == -1 || model_->ModelRow(selected) == -1) return;
    SelectInView(selected);
    EnsureVisible(selected);
}

void CListCtrl::ShowReference(murvo::exchange::ReferenceTable* reference, const char* heading) {
    constexpr int kValue = murvo::StringTable::kValueColumn;
    constexpr int kReference = StringTableModel::kReferenceColumn;
    if (reference == model_->Reference()) return;
    const bool wasShown = model_->Reference() != nullptr;
    KeepingSelection([&] { model_->SetReference(reference, widgets::BytesToText(heading ? heading : "")); });
    if (view_) widths_[kValue] = view_->columnWidth(kValue);
    if (!reference) {
        if (wasShown) widths_[kValue] = valueWidthAlone_;
    } else {
        if (!wasShown) valueWidthAlone_ = widths_[kValue];
        // The source beside its translation, both in sight.
        const int room = view_ ? view_->viewport()->width() - view_->columnWidth(murvo::StringTable::kIdColumn) : 0;
        widths_[kValue] = widths_[kReference] = std::max(room / 2, 100);
    }
    if (!view_) return;
    view_->setColumnWidth(kValue, widths_[kValue]);
    if (reference) view_->setColumnWidth(kReference, widths_[kReference]);
}

const std::string& CListCtrl::FilterText() const { return model_->FilterText(); }

const std::vector<int>* CListCtrl::FilteredRows() const { return model_->FilteredRows(); }

int CListCtrl::GetShownCount() const { return model_->rowCount(); }

void CListCtrl::SetFocus() {
    if (!view_) return;
    // Focusing a control of a window that is not active makes that window active, so that the
    // keys reach the control. Not raised: the windows it owns stay in front of it.
    if (QWidget* window = view_->window(); !window->isActiveWindow()) window->activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
}

int CListCtrl::GetItemCount() const { return Table().GetItemCount(); }

void CListCtrl::Attach(QTableView* view, std::function<void()> onClick) {
    Detach();
    view_ = view;
    onClick_ = std::move(onClick);
    view->setModel(model_.get());
    SetUpView(view);
    ConfigureView();

    connections_.push_back(connect(view, &QAbstractItemView::clicked, this,
                                   [this](const QModelIndex& index) { OnViewClicked(index.row()); }));
    // The user's keyboard moves take the row as a click does. Other moves of the current row
    // (from code, on focus) leave the mark.
    connections_.push_back(connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                                   [this](const QModelIndex& current) {
                                       if (handlingKeyPress_ && current.isValid()) OnViewClicked(current.row());
                                   }));
    keyPressWatch_ = new KeyPressWatch(handlingKeyPress_, view);
    view->installEventFilter(keyPressWatch_);
    connections_.push_back(connect(view, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        if (extendedStyle_ & LVS_EX_UNDERLINEHOT) model_->SetHoveredRow(index.row());
    }));
    // The window owns the view: when it goes, the list lets go of it.
    connections_.push_back(connect(view, &QObject::destroyed, this, [this] { ForgetView(); }));
    columnsFollow_ = new TextColumnsFollowWidth(*view, *model_);
    view->installEventFilter(columnsFollow_);
    hoverEnd_ = new HoverEnd(*model_, view);
    view->viewport()->installEventFilter(hoverEnd_);
}

void CListCtrl::SetUpView(QTableView* view) {
    view->setItemDelegate(new RowFocusDelegate(view));
    view->setSortingEnabled(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    // One fixed height for every row, so that a million rows scroll at once.
    const int checkBox = view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view);
    const int rowHeight = qMax(view->fontMetrics().height() + 4, checkBox + 4);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < model_->columnCount(); ++column)
        view->setColumnWidth(column, widths_[static_cast<std::size_t>(column)]);
    // The selection shows as strongly when the list does not have the focus. Only those two
    // colours are the view's own: the others follow the application's theme.
    const QPalette shown = view->palette();
    QPalette palette;
    palette.setColor(QPalette::Inactive, QPalette::Highlight, shown.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     shown.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(palette);
}

void CListCtrl::Detach() {
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    if (view_) {
        delete hoverEnd_;
        delete keyPressWatch_;
        delete columnsFollow_;
        view_->setModel(nullptr);
    }
    ForgetView();
    handlingKeyPress_ = false;
    model_->SetHoveredRow(-1);
}

void CListCtrl::ForgetView() {
    view_ = nullptr;
    onClick_ = nullptr;
    hoverEnd_ = nullptr;
    keyPressWatch_ = nullptr;
    columnsFollow_ = nullptr;
    connections_.clear();
}

void CListCtrl::OnViewClicked(int viewRow) {
    document_.SetSelectionMark(model_->TableRow(viewRow));
    // A copy runs, so that a handler that unbinds the view does not destroy what is running.
    if (const std::function<void()> onClick = onClick_) onClick();
}
