#include "MenuBarKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>

namespace platform {
namespace {

class IdleMenuBarKeys final : public QObject {
public:
    explicit IdleMenuBarKeys(QMenuBar* menuBar) : QObject(menuBar), menuBar_(menuBar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != menuBar_ || event->type() != QEvent::KeyPress || menuBar_->activeAction() != nullptr)
            return false;
        // The window has no control with the focus, so the key is the window's own.
        menuBar_->clearFocus();
        QCoreApplication::sendEvent(menuBar_->window(), event);
        return true;
    }

private:
    QMenuBar* menuBar_;
};

}  // namespace

void PassKeysWhileIdle(QMenuBar* menuBar) { menuBar->installEventFilter(new IdleMenuBarKeys(menuBar)); }

}  // namespace platform
