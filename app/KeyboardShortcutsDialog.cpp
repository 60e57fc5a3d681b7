// SPDX-License-Identifier: GPL-3.0-or-later
// The list of keys: the main window's accelerators, then the keys the window frame and the
// menu give.
#include "KeyboardShortcutsDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

#include "Templates.h"
#include "resource.h"

namespace {

// Builds a two-column dialog of keys and their effects. KeyRows takes the main dialog's
// accelerators first, so one added to that table appears here by itself, then adds rows written by
// hand, which have to be kept in step with the real behaviour. The constructor lays them out in
// that order. Latin1 converts by length, so its text needs no terminating zero.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

struct KeyRow {
    QString keys;
    QString description;
};

QList<KeyRow> KeyRows() {
    QList<KeyRow> rows;
    for (const res::Accelerator& key : res::FindAccelerators(ids::kMainDialog))
        rows.push_back({QKeySequence(Latin1(key.keys)).toString(QKeySequence::NativeText), Latin1(key.description)});
    // Two sequences joined as text, since a single QKeySequence holding both would mean pressing
    // one after the other.
    rows.push_back({QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText) + ", " +
                        QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                    QObject::tr("Close the window (asks about unsaved changes)")});
    rows.push_back({QObject::tr("Alt+underlined letter"), QObject::tr("The button, box or menu with that letter")});
    rows.push_back({QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText),
                    QObject::tr("Search, from the ID or Value box")});
    rows.push_back({QObject::tr("Arrows, Page Up/Down, Home, End"),
                    QObject::tr("Move through the list; the entry reached goes into the boxes")});
    return rows;
}

}  // namespace

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Keyboard Shortcuts"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int row = 0;
    for (const KeyRow& key : KeyRows()) {
        auto* keys = new QLabel(key.keys, this);
        // Plain text keeps QLabel from guessing at markup, so a "<" or "&" in a row is shown as
        // written.
        keys->setTextFormat(Qt::PlainText);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        auto* description = new QLabel(key.description, this);
        description->setTextFormat(Qt::PlainText);
        grid->addWidget(keys, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(description, row, 1, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a QDialogButtonBox, so its click arrives as rejected, not
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
