// Windows built from the templates in res/, and the framework's dialog life cycle on Qt:
// modeless Create/ShowWindow/DestroyWindow, modal DoModal/EndDialog, data exchange with the
// lock-out of the window's own notifications, commands and the window timer.
#include "Dialog.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <climits>
#include <vector>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "Icon.h"
#include "ListCtrl.h"
#include "MenuBarKeys.h"
#include "ProgressCtrl.h"
#include "Prompts.h"
#include "Templates.h"

namespace {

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

QFont TemplateFont(const res::DialogTemplate& dialogTemplate) {
    QFont font(
        QString::fromLatin1(dialogTemplate.fontName.data(), static_cast<qsizetype>(dialogTemplate.fontName.size())));
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

// While a shown window waits for the display server, the windows' timers hold their ticks.
int windowsBeingExposed = 0;

// A window shown right before a long step on this thread would stay blank until the step
// ends: wait (briefly) until the display server has mapped it, so that its first paint and
// every repaint() reach the screen. The offscreen platform has no server to wait for.
void WaitUntilExposed(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed() || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    ++windowsBeingExposed;
    QElapsedTimer waited;
    waited.start();
    while (!handle->isExposed() && waited.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    --windowsBeingExposed;
    window->repaint();
}

// A group box with its caption on the frame's top line: the templates place the framed
// controls just under that line, where a caption row above the frame would cross them.
class CaptionOnFrameGroupBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // An etched line, drawn here: a style's own group frame leaves room for a caption row.
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);
        if (title().isEmpty()) return;
        // The caption covers the line behind it.
        const int pad = metrics.averageCharWidth() / 2;
        const QRect caption(metrics.averageCharWidth(), 0,
                            metrics.horizontalAdvance(QString(title()).remove(QLatin1Char('&'))) + 2 * pad,
                            metrics.height());
        painter.fillRect(caption, palette().window());
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              title(), QPalette::WindowText);
    }
};

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

bool TakesFocus(res::ControlKind kind) {
    using K = res::ControlKind;
    return kind != K::Label && kind != K::GroupBox && kind != K::Icon && kind != K::ProgressBar;
}

// The text a control shows, whatever its kind.
QString ControlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* multi = qobject_cast<const QPlainTextEdit*>(control)) {
        // The raw text keeps no-break spaces, which toPlainText turns into spaces.
        QString text = multi->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    return {};
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) multi->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
}

}  // namespace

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
    DialogBuilder(CDialog& dialog, const res::DialogTemplate& dialogTemplate)
        : dialog_(dialog), template_(dialogTemplate), font_(TemplateFont(dialogTemplate)), units_(font_) {}

    FrameDialog* Build(QWidget* ownerWindow, CDialog* ownerDialog);

    // Runs one of the window's notifications; counts it, so that the window is not deleted
    // under its own signal.
    template <typename Handler>
    static void Dispatch(CDialog& dialog, Handler&& handler) {
        ++dialog.dispatchDepth_;
        handler();
        --dialog.dispatchDepth_;
    }
    // The window went without DestroyWindow (its owner's window was deleted).
    static void WindowGone(CDialog& dialog) {
        dialog.OnDestroy();
        dialog.window_ = nullptr;
        dialog.menuBar_ = nullptr;
        dialog.client_ = nullptr;
        dialog.controls_.clear();
    }

private:
    Qt::WindowFlags Flags(bool owned) const;
    QMenuBar* BuildMenuBar(QDialog* window, const std::vector<res::MenuItem>& menu);
    void AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items, const QDialog* window);
    QWidget* BuildControl(const res::ControlTemplate& control, QWidget* client);
    void ConnectControl(QWidget* widget, int id, const QDialog* window);
    void Place(FrameDialog* window, QWidget* ownerWindow, CDialog* ownerDialog) const;

    CDialog& dialog_;
    const res::DialogTemplate& template_;
    QFont font_;
    DialogUnits units_;
    QButtonGroup* radioGroup_ = nullptr;
};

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

Qt::WindowFlags DialogBuilder::Flags(bool owned) const {
    // A window of its own on the task bar is a plain window; the others are dialogs.
    Qt::WindowFlags flags = (template_.style & res::kAppWindow) && !owned ? Qt::Window : Qt::Dialog;
    if (template_.style & res::kToolWindow) flags = Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (template_.style & res::kSystemMenu) flags |= Qt::WindowSystemMenuHint;
    if (template_.style & res::kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (dialog_.HasCloseButton()) flags |= Qt::WindowCloseButtonHint;
    return flags;
}

FrameDialog* DialogBuilder::Build(QWidget* ownerWindow, CDialog* ownerDialog) {
    auto* window = new FrameDialog(&dialog_, ownerWindow, Flags(ownerWindow != nullptr));
    window->setWindowTitle(Latin1(template_.caption));
    window->setFont(font_);
    window->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (const std::vector<res::MenuItem>* menu = res::FindMenu(template_.menuId)) {
        QMenuBar* menuBar = BuildMenuBar(window, *menu);
        layout->setMenuBar(menuBar);
        dialog_.menuBar_ = menuBar;
    }
    auto* client = new QWidget(window);
    client->setFixedSize(units_.X(template_.cx), units_.Y(template_.cy));
    layout->addWidget(client);
    dialog_.client_ = client;

    std::vector<QWidget*> widgets;
    std::vector<QWidget*> tabOrder;
    for (const res::ControlTemplate& control : template_.controls) {
        QWidget* widget = BuildControl(control, client);
        widgets.push_back(widget);
        if (control.id != -1) dialog_.controls_[control.id] = widget;
        ConnectControl(widget, control.id, window);
        if (TakesFocus(control.kind)) tabOrder.push_back(widget);
    }
    // A label's mnemonic moves the focus to the next control that takes it.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(widgets[i]);
        if (!label || template_.controls[i].kind != res::ControlKind::Label ||
            !label->text().contains(QLatin1Char('&')))
            continue;
        for (std::size_t next = i + 1; next < widgets.size(); ++next) {
            if (TakesFocus(template_.controls[next].kind)) {
                label->setBuddy(widgets[next]);
                break;
            }
        }
    }
    // Group boxes are drawn behind the controls they frame.
    for (QObject* child : client->children())
        if (auto* group = qobject_cast<QGroupBox*>(child)) group->lower();
    for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    layout->activate();
    window->adjustSize();
    Place(window, ownerWindow, ownerDialog);
    return window;
}

QMenuBar* DialogBuilder::BuildMenuBar(QDialog* window, const std::vector<res::MenuItem>& menu) {
    auto* menuBar = new QMenuBar(window);
    menuBar->setNativeMenuBar(false);
    platform::PassKeysWhileIdle(menuBar);
    for (const res::MenuItem& popup : menu) {
        QMenu* sub = menuBar->addMenu(Latin1(popup.text));
        AddMenuItems(sub, popup.items, window);
    }
    return menuBar;
}

void DialogBuilder::AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items, const QDialog* window) {
    for (const res::MenuItem& item : items) {
        if (!item.items.empty()) {
            AddMenuItems(menu->addMenu(Latin1(item.text)), item.items, window);
        } else if (item.text.empty()) {
            menu->addSeparator();
        } else {
            // The text after a tab shows as the item's key; the program binds no key to it.
            QAction* action = menu->addAction(Latin1(item.text));
            CDialog* dialog = &dialog_;
            const int command = item.command;
            QObject::connect(action, &QAction::triggered, action, [dialog, command, window] {
                if (dialog->Window() == window) Dispatch(*dialog, [dialog, command] { dialog->OnCommand(command); });
            });
        }
    }
}

QWidget* DialogBuilder::BuildControl(const res::ControlTemplate& control, QWidget* client) {
    using K = res::ControlKind;
    const QString text = Latin1(control.text);
    CDialog* dialog = &dialog_;
    const platform::CharacterRefused refused = [dialog](const QString& character) {
        if (dialog->Window()) dialog->MessageBox(platform::RefusalMessage(character), {}, MB_OK | MB_ICONWARNING);
    };
    QWidget* widget = nullptr;
    switch (control.kind) {
    case K::Label: {
        auto* label = new QLabel(text, client);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case K::Edit: {
        auto* edit = new QLineEdit(client);
        edit->setMaxLength(INT_MAX);
        platform::RefuseUnencodableInput(edit, refused);
        edit->setFrame((control.style & res::kBorder) != 0);
        widget = edit;
        break;
    }
    case K::MultiLineEdit: {
        auto* edit = new platform::ByteTextEdit(client, refused);
        edit->setTabChangesFocus(true);
        // Without sideways scrolling the box wraps at its width and has no horizontal bar.
        const bool scrollsSideways = (control.style & res::kAutoHScroll) != 0;
        edit->setLineWrapMode(scrollsSideways ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        if (!scrollsSideways) edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy((control.style & res::kVScrollBar) ? Qt::ScrollBarAlwaysOn
                                                                            : Qt::ScrollBarAsNeeded);
        if (!(control.style & res::kBorder)) edit->setFrameShape(QFrame::NoFrame);
        widget = edit;
        break;
    }
    case K::PushButton:
    case K::DefaultPushButton: {
        auto* button = new QPushButton(text, client);
        // Enter presses the default button only, wherever the focus is.
        button->setAutoDefault(false);
        button->setDefault(control.kind == K::DefaultPushButton);
        widget = button;
        break;
    }
    case K::RadioButton: {
        auto* radio = new QRadioButton(text, client);
        if ((control.style & res::kGroup) || !radioGroup_) radioGroup_ = new QButtonGroup(client);
        radioGroup_->addButton(radio);
        widget = radio;
        break;
    }
    case K::GroupBox: {
        auto* group = new CaptionOnFrameGroupBox(text, client);
        group->setFocusPolicy(Qt::NoFocus);
        widget = group;
        break;
    }
    case K::ProgressBar: {
        auto* bar = new QProgressBar(client);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        widget = bar;
        break;
    }
    case K::ListView: {
        auto* view = new QTableView(client);
        view->setTabKeyNavigation(false);
        if (!(control.style & res::kBorder)) view->setFrameShape(QFrame::NoFrame);
        widget = view;
        break;
    }
    case K::Icon: {
        auto* label = new QLabel(client);
        const int iconSize = 32;
        label->setPixmap(platform::LoadIconResource(text.toInt()).pixmap(iconSize, iconSize));
        widget = label;
        break;
    }
    }
    if (control.kind == K::Icon) {
        // An icon control takes the icon's own size.
        widget->setGeometry(units_.X(control.x), units_.Y(control.y), 32, 32);
    } else {
        widget->setGeometry(units_.X(control.x), units_.Y(control.y), units_.X(control.cx), units_.Y(control.cy));
    }
    if (TakesFocus(control.kind) && !(control.style & res::kTabStop) && control.kind != K::RadioButton)
        widget->setFocusPolicy(Qt::ClickFocus);
    widget->setEnabled(!(control.style & res::kDisabled));
    return widget;
}

void DialogBuilder::ConnectControl(QWidget* widget, int id, const QDialog* window) {
    if (id == -1) return;
    CDialog* dialog = &dialog_;
    auto deliver = [dialog, window](auto&& handler) {
        if (dialog->Window() == window) Dispatch(*dialog, handler);
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [deliver, dialog, id] { deliver([dialog, id] { dialog->OnCommand(id); }); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(edit, &QLineEdit::textChanged, edit, [deliver, dialog, id] {
            if (!dialog->InDataExchange()) deliver([dialog, id] { dialog->OnEditChange(id); });
        });
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(multi, &QPlainTextEdit::textChanged, multi, [deliver, dialog, id] {
            if (!dialog->InDataExchange()) deliver([dialog, id] { dialog->OnEditChange(id); });
        });
    }
}

void DialogBuilder::Place(FrameDialog* window, QWidget* ownerWindow, CDialog* ownerDialog) const {
    const QSize size = window->size();
    if (!(template_.style & res::kCentered) && ownerWindow) {
        // At the owner's client area origin.
        QWidget* client = ownerDialog && ownerDialog->ClientArea() ? ownerDialog->ClientArea() : ownerWindow;
        window->move(client->mapToGlobal(QPoint(0, 0)));
        return;
    }
    QRect area;
    if (ownerWindow && (template_.style & res::kCentered)) area = ownerWindow->frameGeometry();
    else if (QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QWidget* CDataExchange::Control(int id) const { return m_pDlgWnd->GetDlgItem(id); }

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& list) {
    auto* view = qobject_cast<QTableView*>(pDX->Control(id));
    if (view && list.View() != view) list.Attach(view, pDX->m_pDlgWnd, id);
}

void DDX_Control(CDataExchange* pDX, int id, CProgressCtrl& progress) {
    auto* bar = qobject_cast<QProgressBar*>(pDX->Control(id));
    if (bar && progress.Bar() != bar) progress.Attach(bar);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    QWidget* control = pDX->Control(id);
    if (!control) return;
    const QString shown = ControlText(control);
    if (!pDX->m_bSaveAndValidate) {
        // Replaced only when different, so the caret and the selection stay otherwise.
        if (platform::TextToBytes(shown) != value) SetControlText(control, platform::BytesToText(value));
        return;
    }
    std::optional<std::string> bytes = platform::TextToBytes(shown);
    if (!bytes) {
        pDX->m_pDlgWnd->MessageBox(platform::RefusalMessage(platform::FirstUnencodableCharacter(shown)), {},
                                   MB_OK | MB_ICONWARNING);
        pDX->Fail();
        return;
    }
    value = std::move(*bytes);
}

void DDX_Text(CDataExchange* pDX, int id, std::uint32_t& value) {
    QWidget* control = pDX->Control(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        const QString text = QString::number(value);
        if (ControlText(control) != text) SetControlText(control, text);
        return;
    }
    bool ok = false;
    const uint parsed = ControlText(control).trimmed().toUInt(&ok);
    if (ok) value = parsed;
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(pDX->m_pDlgWnd->TemplateId());
    if (!dialogTemplate) return;
    // The group runs from `id` to the next control that starts a group; only its radio buttons count.
    std::vector<QRadioButton*> group;
    bool inGroup = false;
    for (const res::ControlTemplate& control : dialogTemplate->controls) {
        if (control.id == id) inGroup = true;
        else if (inGroup && (control.style & res::kGroup)) break;
        if (inGroup && control.kind == res::ControlKind::RadioButton && control.id != -1)
            if (auto* radio = qobject_cast<QRadioButton*>(pDX->Control(control.id))) group.push_back(radio);
    }
    if (group.empty()) return;
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = static_cast<int>(i);
        return;
    }
    QButtonGroup* buttons = group.front()->group();
    const bool exclusive = buttons && buttons->exclusive();
    if (buttons) buttons->setExclusive(false);  // lets every button go off for -1
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->setChecked(static_cast<int>(i) == value);
    if (buttons) buttons->setExclusive(exclusive);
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
    window_ = nullptr;
    menuBar_ = nullptr;
    client_ = nullptr;
    controls_.clear();
    // Hidden first, so that its owner takes the activation back.
    window->hide();
    // Still inside one of its own notifications: out of sight now, gone after it.
    if (dispatchDepth_ > 0) window->deleteLater();
    else delete window;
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

void CDialog::EnableControl(int id, BOOL enable) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable != FALSE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!window_) return FALSE;
    CDataExchange exchange(this, saveAndValidate != FALSE);
    ++exchangeDepth_;
    DoDataExchange(&exchange);
    --exchangeDepth_;
    return exchange.m_bFailed ? FALSE : TRUE;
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

// Qt gives the application no window menu on X11 and Wayland.
QMenu* CDialog::GetSystemMenu(BOOL) { return nullptr; }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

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
