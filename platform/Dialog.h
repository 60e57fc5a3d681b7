// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our stand-in for the dialog framework's CDialog, on Qt. The object lives as long as its
// owner; its window (a QDialog built from a template) exists only between Create or DoModal
// and DestroyWindow or the end of the modal loop. Controls are known by resource number.
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataExchange.h"
#include "WinTypes.h"

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;

namespace platform {

// For a long step that keeps the thread from the event loop, at most every few tens of
// milliseconds: draws what changed in the shown windows and puts each of them whole on the
// screen again, so that a window moved over another leaves no stale pixels. No other event is
// handled, so no input, timer or queued call can run in the middle of the step; they all
// come after it, in their order.
void RepaintWindowsWhileBusy();

}  // namespace platform

class CDialog : public QObject {
    Q_OBJECT
public:
    explicit CDialog(int templateId, CDialog* parent = nullptr);
    ~CDialog() override;

    // Creates the modeless window, hidden, owned by `owner`'s window; runs OnInitDialog.
    BOOL Create(int templateId, CDialog* owner = nullptr);
    BOOL ShowWindow(int showCommand);
    // Destroys the window; the object stays, ready for the next Create.
    BOOL DestroyWindow();
    // Builds the window, runs OnInitDialog and a modal loop; returns what EndDialog got
    // (IDCANCEL when the window could not be built).
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // The dialog's window, or nullptr while it has none.
    QDialog* Window() const { return window_; }
    // The part of the window below its menu bar, where the controls are.
    QWidget* ClientArea() const { return client_; }
    QWidget* GetDlgItem(int id) const;
    void EnableControl(int id, BOOL enable);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // True while a data exchange runs: the window's own change notifications are ignored.
    bool InDataExchange() const { return exchangeDepth_ > 0; }

    // A message box owned by this window; an empty caption takes the application's name.
    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = MB_OK);

    // The window timer: every `elapseMs` calls OnTimer(id); setting an existing id restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // The menu bar built from the template's menu, or nullptr.
    QMenuBar* MenuBar() const { return menuBar_; }
    // The menu item that runs `command`, or nullptr.
    QAction* MenuItem(int command) const;
    void EnableMenuItem(int command, BOOL enable);
    // An item that code puts into a popup: its text as shown (mnemonic included) and its command.
    struct PopupItem {
        QString text;
        int command;
    };
    // Puts `items` at the top of the popup numbered `popup` in the menu, in place of those put
    // there before; a separator parts them from the popup's own items.
    void SetPopupItems(int popup, const std::vector<PopupItem>& items);

    // What a click on a button or a menu item runs: OnCommand(id).
    void SendCommand(int id) { OnCommand(id); }

    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Buttons (BN_CLICKED) and menu items; the base runs OnOK for IDOK and OnCancel for
    // IDCANCEL. Returns true when the command was handled.
    virtual bool OnCommand(int id);
    // EN_CHANGE of an edit box; never called while a data exchange runs.
    virtual void OnEditChange(int id);
    // NM_CLICK from a list control, after the click has set its selection mark.
    virtual void OnListClick(int id);
    virtual void OnTimer(UINT_PTR id);
    // A close request from the frame (close box, Alt+F4). The base runs OnCancel.
    virtual void OnClose();
    // Called just before the window goes (DestroyWindow, end of the modal loop), while its
    // controls still exist: unbind controls here.
    virtual void OnDestroy() {}
    // Whether the frame shows a close box; the secondary dialogs have none.
    virtual bool HasCloseButton() const { return true; }

    int TemplateId() const { return templateId_; }

private:
    bool BuildWindow(QWidget* ownerWindow, CDialog* ownerDialog, bool modal);
    void TearDownWindow();
    // Drops the pointers to the window and its controls, which are gone or going.
    void ForgetWindow();

    int templateId_;
    CDialog* parent_;
    QDialog* window_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    bool modal_ = false;
    bool ended_ = false;
    // How many of this window's own notifications are being handled right now.
    int dispatchDepth_ = 0;
    std::map<int, QWidget*> controls_;
    std::map<int, QAction*> menuItems_;
    std::map<int, QMenu*> popups_;
    std::map<int, std::vector<QAction*>> popupItems_;
    std::map<UINT_PTR, QTimer*> timers_;
    int exchangeDepth_ = 0;
    int modalResult_ = IDCANCEL;

    friend class CDataExchange;
    friend class DialogBuilder;
};
