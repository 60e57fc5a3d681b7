// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the platform layer: the window class of a CDialog and the builder that makes it from
// a template and runs its notifications into the dialog object.
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <functional>
#include <new>
#include <vector>

#include "Dialog.h"
#include "Templates.h"

class QButtonGroup;
class QMenu;

// Dialog units to pixels from the template font's metrics: a horizontal unit is a quarter of
// the average character width, a vertical unit an eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseX_ = (metrics.horizontalAdvance(kAlphabet) + 26) / 52;
        baseY_ = metrics.height();
    }
    int X(int units) const { return MulDiv(units, baseX_, 4); }
    int Y(int units) const { return MulDiv(units, baseY_, 8); }

private:
    static int MulDiv(int value, int numerator, int denominator) {
        return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) / denominator);
    }
    int baseX_;
    int baseY_;
};

// The window of a CDialog: Escape and the frame's close requests go to the dialog object.
class FrameDialog final : public QDialog {
public:
    FrameDialog(CDialog* dialog, QWidget* owner, Qt::WindowFlags flags) : QDialog(owner, flags), dialog_(dialog) {}
    ~FrameDialog() override;
    // The dialog object lets go of its window before deleting it itself.
    void Release() { dialog_ = nullptr; }
    void setVisible(bool visible) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    CDialog* dialog_;
};

// Builds a window from a template and runs the window's notifications into its dialog object.
class DialogBuilder {
public:
    DialogBuilder(CDialog& dialog, const res::DialogTemplate& dialogTemplate);

    FrameDialog* Build(QWidget* ownerWindow, CDialog* ownerDialog);

    // Runs one of the window's notifications; counts it, so that the window is not deleted
    // under its own signal. A handler that runs out of memory is stopped there and the user
    // told, rather than the exception ending the editor with the work in it.
    template <typename Handler>
    static void Dispatch(CDialog& dialog, Handler&& handler) {
        ++dialog.dispatchDepth_;
        try {
            handler();
        } catch (const std::bad_alloc&) {
            --dialog.dispatchDepth_;
            TellOutOfMemory(dialog);
            return;
        }
        --dialog.dispatchDepth_;
    }
    // What a button, a menu item or a key of `window` runs: command `id` of its dialog, while
    // the dialog still has that window.
    static std::function<void()> CommandOf(CDialog* dialog, const QDialog* window, int id) {
        return [dialog, window, id] {
            if (dialog->Window() == window) Dispatch(*dialog, [dialog, id] { dialog->OnCommand(id); });
        };
    }
    // The window went without DestroyWindow (its owner's window was deleted).
    static void WindowGone(CDialog& dialog) {
        dialog.OnDestroy();
        dialog.ForgetWindow();
    }

private:
    static void TellOutOfMemory(CDialog& dialog);
    Qt::WindowFlags Flags(bool owned) const;
    QMenuBar* BuildMenuBar(QDialog* window, const std::vector<res::MenuItem>& menu);
    void AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items, const QDialog* window);
    // The client area: fixed at the template's size, or growing from it with its anchors.
    QWidget* NewClientArea(QDialog* window) const;
    QWidget* BuildControl(const res::ControlTemplate& control, QWidget* client);
    void AddAccelerators(QDialog* window);
    // The widget of one control, of the control's kind.
    QWidget* NewControl(const res::ControlTemplate& control, QWidget* client);
    QWidget* NewRadioButton(const res::ControlTemplate& control, QWidget* client);
    void ConnectControl(QWidget* widget, int id, const QDialog* window);
    void Place(FrameDialog* window, QWidget* ownerWindow, CDialog* ownerDialog) const;

    CDialog& dialog_;
    const res::DialogTemplate& template_;
    QFont font_;
    DialogUnits units_;
    QButtonGroup* radioGroup_ = nullptr;
};
