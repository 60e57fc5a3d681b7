// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys as the window system delivers them: to the open popup menu, else to the widget with
// the focus, else to the focus window's own focus object (a window without a focused control).
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>

inline QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (auto* object = qobject_cast<QWidget*>(QGuiApplication::focusObject())) return object;
    // The offscreen platform leaves no focus window after a popup closes; the window that is
    // still active is where a display server would send the key.
    return QApplication::activeWindow();
}

// One key pressed and released where it lands; `text` is what it types.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QWidget* target = KeyTarget();
    if (!target) {
        ADD_FAILURE() << "no window takes keys";
        return;
    }
    if (text.isEmpty()) QTest::keyClick(target, key, modifiers);
    else QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
}

// Types `text` one character at a time, as separate keystrokes.
inline void TypeKeys(const QString& text) {
    for (const QChar character : text)
        PressKey(static_cast<Qt::Key>(character.toUpper().unicode()), Qt::NoModifier, QString(character));
}
