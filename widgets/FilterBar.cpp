// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilterBar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <new>
#include <string>
#include <utility>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "StringTableModel.h"

namespace widgets {

// Narrows a list of entries by a text and three check boxes, and shows how many entries remain.
// Each change of a box travels by signal: the text to ApplyFilter, the check boxes to
// ApplyStateFilter, while the model's CountsChanged refreshes the count. Dismissing the bar only
// resets its boxes, and the same signals then lift the filters from the list. Code that reaches
// the list after construction asks HasList() first. SetStripShown makes room for the bar by
// resizing the window around it.
FilterBar::FilterBar(FilteredList& list, QWidget& window, Tell tell)
    : QWidget(&window),
      list_(&list),
      model_(list.Model()),
      tell_(std::move(tell)),
      box_(new QLineEdit(this)),
      untranslated_(new QCheckBox(tr("&Untranslated only"), this)),
      problems_(new QCheckBox(tr("With p&roblems only"), this)),
      notApproved_(new QCheckBox(tr("Not &yet approved only"), this)),
      counts_(new QLabel(this)) {
    setObjectName(QStringLiteral("filterBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* label = new QLabel(tr("Filter:"), this);
    label->setBuddy(box_);
    SetUpByteLineEdit(box_, [this](const QString& character) { tell_(RefusalMessage(character), false); });
    box_->setPlaceholderText(tr("ID or Value contains..."));
    box_->setClearButtonEnabled(true);
    box_->installEventFilter(this);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00D7"));
    close->setAutoRaise(true);
    close->setToolTip(tr("Show every entry and close the filter (Esc)"));
    close->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(label);
    layout->addWidget(box_, 1);
    layout->addWidget(untranslated_);
    layout->addWidget(problems_);
    layout->addWidget(notApproved_);
    layout->addWidget(counts_);
    untranslated_->hide();
    problems_->hide();
    notApproved_->hide();
    layout->addWidget(close);

    connect(box_, &QLineEdit::textChanged, this, &FilterBar::ApplyFilter);
    connect(close, &QToolButton::clicked, this, &FilterBar::Close);
    for (QCheckBox* state : {untranslated_, problems_, notApproved_}) {
        connect(state, &QCheckBox::toggled, this, &FilterBar::ApplyStateFilter);
        state->installEventFilter(this);
    }
    connect(list.Model(), &StringTableModel::CountsChanged, this, &FilterBar::ShowCounts);
    // The signal reports later changes only, so the first count is fetched here.
    ShowCounts();

    // Hidden explicitly, so the bar takes no room in the window's layout and Open() finds
    // isHidden() true.
    hide();
    if (auto* column = qobject_cast<QBoxLayout*>(window.layout())) column->insertWidget(0, this);
}

// Lifts both filters, so the list does not stay narrowed with no bar left to widen it. The model
// is disconnected first, so that no count change raised by this reaches a bar being destroyed.
FilterBar::~FilterBar() {
    if (!HasList()) return;
    disconnect(list_->Model(), nullptr, this, nullptr);
    list_->SetFilter({});
    list_->SetStateFilter(false, false, false);
}

// On a bar already open this only returns to the text box, with its text selected so that typing
// replaces it.
void FilterBar::Open() {
    if (isHidden()) SetStripShown(this, true);
    box_->setFocus(Qt::ShortcutFocusReason);
    box_->selectAll();
}

// A box that is already empty or unchecked emits nothing, so only filters in force are run again.
// Focus is left alone; Close() is the variant that hands it to the list.
void FilterBar::Dismiss() {
    box_->clear();
    untranslated_->setChecked(false);
    problems_->setChecked(false);
    notApproved_->setChecked(false);
    if (!isHidden()) SetStripShown(this, false);
}

void FilterBar::SetReviewBoxShown(bool shown) {
    // Unchecked before it is hidden: toggled then lifts the filter, which the user could no longer
    // see or switch off.
    if (!shown) notApproved_->setChecked(false);
    notApproved_->setVisible(shown);
}

void FilterBar::SetStateBoxesShown(bool shown) {
    if (!shown) {
        untranslated_->setChecked(false);
        problems_->setChecked(false);
    }
    untranslated_->setVisible(shown);
    problems_->setVisible(shown);
}

void FilterBar::Close() {
    Dismiss();
    if (HasList()) list_->SetFocus();
}

QString FilterBar::CountText() const { return counts_->text(); }

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    const bool ours = watched == box_ || watched == untranslated_ || watched == problems_ || watched == notApproved_;
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!ours || !key) return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    // Escape, from any of the bar's boxes, ends the filter rather than the window, before any
    // shortcut of the window takes it; Enter in the text box goes to the list rather than to the
    // window's default button.
    if (press->key() == Qt::Key_Escape && press->modifiers() == Qt::NoModifier) {
        // Qt sends ShortcutOverride ahead of the key press. Accepting it claims the key from
        // shortcuts, and the KeyPress that follows does the closing, so one Escape closes once.
        if (event->type() == QEvent::ShortcutOverride) press->accept();
        else Close();
        return true;
    }
    if (watched != box_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) {
        if (HasList()) list_->SetFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FilterBar::ApplyFilter() {
    // The box refuses what the code page cannot hold, so its text always has bytes.
    if (HasList())
        KeepingRowsWithoutMemory([&] { list_->SetFilter(TextToBytes(box_->text()).value_or(std::string())); });
}

// Passes all three states whichever box was toggled, since the list takes them in one call.
void FilterBar::ApplyStateFilter() {
    if (HasList())
        KeepingRowsWithoutMemory([&] {
            list_->SetStateFilter(untranslated_->isChecked(), problems_->isChecked(), notApproved_->isChecked());
        });
}

// Catches only a failed allocation; other exceptions pass through. The message promises unchanged
// rows, so `filter` must leave the list as it was when it throws.
void FilterBar::KeepingRowsWithoutMemory(const std::function<void()>& filter) {
    try {
        filter();
    } catch (const std::bad_alloc&) {
        tell_("There is not enough memory to filter the entries; the list shows the rows it showed.", true);
    }
}

void FilterBar::ShowCounts() {
    if (!HasList()) return;
    counts_->setText(tr("%1 of %2").arg(list_->GetShownCount()).arg(list_->GetItemCount()));
}

// Keeps the rest of the window at its height: with a strip 30 pixels high, a window of 600 grows
// to 630 and returns to 600 when the strip hides. A maximized or full-screen window keeps its
// size, and its content gives up the room instead.
void SetStripShown(QWidget* strip, bool shown) {
    // isHidden() tells the strip's own state even while the window is not on screen. A strip
    // already as asked returns here, or the window would be resized twice for one change.
    if (strip->isHidden() != shown) return;
    QWidget* window = strip->window();
    const bool keepsClientArea = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int height = strip->sizeHint().height();
    const QSize before = window->size();
    strip->setVisible(shown);
    // Recomputes the layout's minimum size at once; when hiding, the old minimum, with the strip
    // still counted, could stop the window from shrinking.
    if (window->layout()) window->layout()->activate();
    if (keepsClientArea) window->resize(before.width(), before.height() + (shown ? height : -height));
}

}  // namespace widgets
