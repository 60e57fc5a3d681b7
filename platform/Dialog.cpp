// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's dialog life cycle on Qt: modeless Create/ShowWindow/DestroyWindow, modal
// DoModal/EndDialog, commands, message boxes and the window timer.
#include "Dialog.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "DialogBuilder.h"
#include "Prompts.h"
#include "resource.h"

namespace {

// While a shown window waits for the display server, the windows' timers hold their ticks.
int windowsBeingExposed = 0;

// A window shown right before a long step on this thread would stay blank until the step
// ends: wait (briefly) until the display server has mapped it, so that its first paint and
// every repaint() reach the screen. The offscreen platform has no server to wait for.
void WaitUntilExposed(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle && !handle->isExposed() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        ++windowsBeingExposed;
        QElapsedTimer waited;
        waited.start();
        while (!handle->isExposed() && waited.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers, 10);
        --windowsBeingExposed;
    }
    // Qt draws a window only once it has handled the platform's expose, in the event loop: the
    // window is taken as mapped now, so that it draws during the step too; the expose, when
    // it comes, draws it once more.
    window->setAttribute(Qt::WA_Mapped);
    window->repaint();
}

constexpr qint64 kBusyRepaintIntervalMs = 50;

}  // namespace

void platform::RepaintWindowsWhileBusy() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < kBusyRepaintIntervalMs) return;
    sinceLast.start();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized()) continue;
        // What changed is drawn, and only drawing is delivered.
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        // The whole window goes back on the screen: the display server may have cleared any
        // part of it (a window moved away from over it), and the expose that would say which
        // waits in the event loop.
        if (QBackingStore* store = window->backingStore())
            store->flush(QRegion(window->rect()), window->windowHandle());
    }
}

FrameDialog::~FrameDialog() {
    if (dialog_) DialogBuilder::WindowGone(*dialog_);
}

void FrameDialog::setVisible(bool visible) {
    // When an owned window that has (or is about to get) the activation goes, its owner takes
    // it back, so that the keys reach the owner again; the display server alone leaves no
    // window active when no window manager runs.
    QWidget* owner = parentWidget();
    QWidget* active = QApplication::activeWindow();
    const bool handBack = !visible && isVisible() && owner && owner->isVisible() && (!active || active == this);
    QDialog::setVisible(visible);
    if (handBack) owner->activateWindow();
}

void FrameDialog::reject() {
    if (dialog_) DialogBuilder::Dispatch(*dialog_, [this] { dialog_->SendCommand(IDCANCEL); });
}

void FrameDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (dialog_) DialogBuilder::Dispatch(*dialog_, [this] { dialog_->OnClose(); });
}

CDialog::CDialog(int templateId, CDialog* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() { TearDownWindow(); }

bool CDialog::BuildWindow(QWidget* ownerWindow, CDialog* ownerDialog, bool modal) {
    TearDownWindow();
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(templateId_);
    if (!dialogTemplate) return false;
    modal_ = modal;
    ended_ = false;
    modalResult_ = IDCANCEL;
    DialogBuilder builder(*this, *dialogTemplate);
    window_ = builder.Build(ownerWindow, ownerDialog);
    if (modal) window_->setWindowModality(Qt::ApplicationModal);

    if (OnInitDialog() && window_) {
        // The focus goes to the first control that takes it.
        for (const res::ControlTemplate& control : dialogTemplate->controls) {
            QWidget* widget = control.id != -1 ? GetDlgItem(control.id) : nullptr;
            if (widget && (control.style & res::kTabStop) && widget->isEnabled()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return window_ != nullptr;
}

void CDialog::TearDownWindow() {
    if (!window_) return;
    auto* window = static_cast<FrameDialog*>(window_);
    window->Release();
    ForgetWindow();
    // Hidden first, so that its owner takes the activation back.
    window->hide();
    // Still inside one of its own notifications: out of sight now, gone after it.
    if (dispatchDepth_ > 0) window->deleteLater();
    else delete window;
}

void CDialog::ForgetWindow() {
    window_ = nullptr;
    menuBar_ = nullptr;
    client_ = nullptr;
    controls_.clear();
    menuItems_.clear();
    popups_.clear();
    popupItems_.clear();
}

BOOL CDialog::Create(int templateId, CDialog* owner) {
    if (window_) DestroyWindow();
    templateId_ = templateId;
    return BuildWindow(owner ? owner->Window() : nullptr, owner, false) ? TRUE : FALSE;
}

BOOL CDialog::ShowWindow(int showCommand) {
    if (!window_) return FALSE;
    const BOOL wasVisible = window_->isVisible() ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        window_->hide();
    } else {
        window_->show();
        window_->raise();
        window_->activateWindow();
        QPointer<QDialog> window = window_;
        WaitUntilExposed(window_);
        if (!window) return wasVisible;
    }
    return wasVisible;
}

BOOL CDialog::DestroyWindow() {
    if (!window_) return FALSE;
    OnDestroy();
    TearDownWindow();
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    CDialog* ownerDialog = parent_ && parent_->Window() ? parent_ : nullptr;
    QWidget* ownerWindow = ownerDialog ? ownerDialog->Window() : QApplication::activeWindow();
    if (!BuildWindow(ownerWindow, ownerDialog, true)) return IDCANCEL;
    if (!ended_) {
        QPointer<QDialog> window = window_;
        window_->exec();
        if (!window) {
            modal_ = false;
            return modalResult_;
        }
    }
    if (window_) {
        OnDestroy();
        TearDownWindow();
    }
    modal_ = false;
    return modalResult_;
}

void CDialog::EndDialog(int result) {
    if (!window_) return;
    modalResult_ = result;
    if (modal_) {
        ended_ = true;
        window_->done(result);
    } else {
        // A modeless window is only hidden; DestroyWindow ends it.
        window_->hide();
    }
}

QWidget* CDialog::GetDlgItem(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

QAction* CDialog::MenuItem(int command) const {
    const auto found = menuItems_.find(command);
    return found == menuItems_.end() ? nullptr : found->second;
}

void CDialog::EnableMenuItem(int command, BOOL enable) {
    if (QAction* item = MenuItem(command)) item->setEnabled(enable != FALSE);
}

void CDialog::SetPopupItems(int popup, const std::vector<PopupItem>& items) {
    const auto found = popups_.find(popup);
    if (found == popups_.end()) return;
    QMenu* menu = found->second;
    std::vector<QAction*>& placed = popupItems_[popup];
    // Later, not now: the item chosen may be the one whose signal runs this.
    for (QAction* action : placed) {
        menu->removeAction(action);
        action->deleteLater();
    }
    placed.clear();
    if (items.empty()) return;
    QAction* ownFirst = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (const PopupItem& item : items) {
        auto* action = new QAction(item.text, menu);
        menu->insertAction(ownFirst, action);
        QObject::connect(action, &QAction::triggered, action, DialogBuilder::CommandOf(this, window_, item.command));
        placed.push_back(action);
    }
    placed.push_back(menu->insertSeparator(ownFirst));
}

void CDialog::EnableControl(int id, BOOL enable) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable != FALSE);
}

int CDialog::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    return platform::CurrentPrompts().MessageBox(window_, text, caption.empty() ? platform::AfxGetAppName() : caption,
                                                 type);
}

UINT_PTR CDialog::SetTimer(UINT_PTR id, UINT elapseMs) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (windowsBeingExposed == 0) DialogBuilder::Dispatch(*this, [this, id] { OnTimer(id); });
        });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

BOOL CDialog::KillTimer(UINT_PTR id) {
    const auto found = timers_.find(id);
    if (found == timers_.end() || !found->second->isActive()) return FALSE;
    found->second->stop();
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The templates' OK and Cancel buttons send the framework's commands.
static_assert(ids::kOk == IDOK && ids::kCancel == IDCANCEL);

bool CDialog::OnCommand(int id) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::OnEditChange(int) {}
void CDialog::OnListClick(int) {}
void CDialog::OnTimer(UINT_PTR) {}
void CDialog::OnClose() { OnCancel(); }
