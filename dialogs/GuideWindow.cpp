// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuideWindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Builds a top-level window around one text browser and ties its history to the buttons: the
// browser's availability signals switch Back and Forward on and off, and their clicks step through
// its history. ShowPage serves the first page and later ones alike.
GuideWindow::GuideWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
    setWindowTitle("MurvoEdit User Guide");
    // Links out of the guide go to the desktop, as from any page; those inside it stay here.
    browser_->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* back = buttons->addButton("&Back", QDialogButtonBox::ActionRole);
    QPushButton* forward = buttons->addButton("&Forward", QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    // A new browser has no history, and the buttons hear of a change only through the signals
    // connected below.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
    resize(760, 600);
}

void GuideWindow::ShowPage(const QUrl& page) {
    browser_->setSource(page);
    // show() does nothing for a window already visible, so the two calls after it bring one that
    // lies behind others to the front.
    show();
    raise();
    activateWindow();
}
