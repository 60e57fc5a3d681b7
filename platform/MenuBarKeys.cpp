// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>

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

// Watches the keys of every widget, since a shortcut is first offered to the focused one, and
// acts only on those of the menu bar's window.
class SharedMnemonics final : public QObject {
public:
    explicit SharedMnemonics(QMenuBar* menuBar) : QObject(menuBar), menuBar_(menuBar) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool offer = event->type() == QEvent::ShortcutOverride;
        if (!offer && event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != menuBar_->window()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::AltModifier) return false;
        const QKeySequence pressed(key->key() | Qt::AltModifier);
        if (offer) {
            // Claimed here, the key is not dispatched as a shortcut but comes as a key press.
            claimed_ = ButtonFor(pressed);
            if (claimed_) event->accept();
            return claimed_ != nullptr;
        }
        QPointer<QAbstractButton> button = claimed_;
        claimed_ = nullptr;
        if (!button || ButtonFor(pressed) != button) return false;
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }

private:
    // The one enabled, visible button whose mnemonic is `pressed` when a menu title has it too.
    QAbstractButton* ButtonFor(const QKeySequence& pressed) const {
        bool inMenu = false;
        for (const QAction* title : menuBar_->actions())
            inMenu = inMenu || QKeySequence::mnemonic(title->text()) == pressed;
        if (!inMenu) return nullptr;
        QAbstractButton* found = nullptr;
        for (QAbstractButton* button : menuBar_->window()->findChildren<QAbstractButton*>()) {
            if (button->window() != menuBar_->window() || !button->isVisible() || !button->isEnabled() ||
                QKeySequence::mnemonic(button->text()) != pressed)
                continue;
            if (found != nullptr) return nullptr;  // several buttons share it: Qt takes turns
            found = button;
        }
        return found;
    }

    QMenuBar* menuBar_;
    QPointer<QAbstractButton> claimed_;
};

}  // namespace

void LetButtonsTakeSharedMnemonics(QMenuBar* menuBar) { new SharedMnemonics(menuBar); }

void PassKeysWhileIdle(QMenuBar* menuBar) { menuBar->installEventFilter(new IdleMenuBarKeys(menuBar)); }

}  // namespace platform
