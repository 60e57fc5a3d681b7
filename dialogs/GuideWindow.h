// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user guide in a window of its own, for a desktop with no browser to show it: the pages
// with their pictures, the links between them followed, Back and Forward as in a browser.
#include <QUrl>
#include <QWidget>

class QTextBrowser;

class GuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* owner);

    // Shows the page at `page`, a file of the guide.
    void ShowPage(const QUrl& page);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};
