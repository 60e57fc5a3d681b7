// SPDX-License-Identifier: GPL-3.0-or-later
// Windows built from the templates in res/: the frame, the menu bar, the controls in tab order
// with their mnemonics, the window's place on the screen, and the wiring of the controls'
// notifications into the dialog object.
#include "DialogBuilder.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

#include "ByteLineEdit.h"
#include "ByteTextInput.h"
#include "Icon.h"
#include "MenuBarKeys.h"

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QFont TemplateFont(const res::DialogTemplate& dialogTemplate) {
    QFont font(Latin1(dialogTemplate.fontName));
    font.setPointSize(dialogTemplate.pointSize);
    return font;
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

bool TakesFocus(res::ControlKind kind) {
    using K = res::ControlKind;
    return kind != K::Label && kind != K::GroupBox && kind != K::Icon && kind != K::ProgressBar;
}

constexpr int kIconSize = 32;

QWidget* NewLabel(const res::ControlTemplate& control, QWidget* client) {
    auto* label = new QLabel(Latin1(control.text), client);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* NewEdit(const res::ControlTemplate& control, QWidget* client, const widgets::CharacterRefused& refused) {
    auto* edit = new widgets::ByteLineEdit(client, refused);
    edit->setMaxLength(INT_MAX);
    edit->setFrame((control.style & res::kBorder) != 0);
    return edit;
}

QWidget* NewMultiLineEdit(const res::ControlTemplate& control, QWidget* client,
                          const widgets::CharacterRefused& refused) {
    auto* edit = new widgets::ByteTextEdit(client, refused);
    edit->setTabChangesFocus(true);
    // Without sideways scrolling the box wraps at its width and has no horizontal bar.
    const bool scrollsSideways = (control.style & res::kAutoHScroll) != 0;
    edit->setLineWrapMode(scrollsSideways ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (!scrollsSideways) edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy((control.style & res::kVScrollBar) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAsNeeded);
    if (!(control.style & res::kBorder)) edit->setFrameShape(QFrame::NoFrame);
    return edit;
}

QWidget* NewPushButton(const res::ControlTemplate& control, QWidget* client) {
    auto* button = new QPushButton(Latin1(control.text), client);
    // Enter presses the default button only, wherever the focus is.
    button->setAutoDefault(false);
    button->setDefault(control.kind == res::ControlKind::DefaultPushButton);
    return button;
}

QWidget* NewGroupBox(const res::ControlTemplate& control, QWidget* client) {
    auto* group = new CaptionOnFrameGroupBox(Latin1(control.text), client);
    group->setFocusPolicy(Qt::NoFocus);
    return group;
}

QWidget* NewProgressBar(QWidget* client) {
    auto* bar = new QProgressBar(client);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QWidget* NewListView(const res::ControlTemplate& control, QWidget* client) {
    auto* view = new QTableView(client);
    view->setTabKeyNavigation(false);
    if (!(control.style & res::kBorder)) view->setFrameShape(QFrame::NoFrame);
    return view;
}

QWidget* NewIcon(const res::ControlTemplate& control, QWidget* client) {
    auto* label = new QLabel(client);
    label->setPixmap(platform::LoadIconResource(control.icon).pixmap(kIconSize, kIconSize));
    return label;
}

// Where one side of a control goes when the window grows by `grown` in that direction: held to
// both edges it grows along, held to the far edge it moves along, held to neither it keeps
// its place relative to the middle.
std::pair<int, int> FollowEdges(int start, int length, bool nearEdge, bool farEdge, int grown) {
    if (nearEdge && farEdge) return {start, length + grown};
    if (farEdge) return {start + grown, length};
    if (nearEdge) return {start, length};
    return {start + grown / 2, length};
}

// A client area that may grow beyond the template's size: each control keeps the distances to
// the edges it is anchored to. At the template's size every control has its template place.
class AnchoredClientArea final : public QWidget {
public:
    AnchoredClientArea(QSize templateSize, QWidget* parent) : QWidget(parent), templateSize_(templateSize) {
        setMinimumSize(templateSize);
    }
    // `control` has its template place now.
    void Anchor(QWidget* control, unsigned anchor) { controls_.push_back({control, control->geometry(), anchor}); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int dx = event->size().width() - templateSize_.width();
        const int dy = event->size().height() - templateSize_.height();
        for (const Anchored& c : controls_) {
            const auto [x, width] = FollowEdges(c.place.x(), c.place.width(), c.anchor & res::kAnchorLeft,
                                                c.anchor & res::kAnchorRight, dx);
            const auto [y, height] = FollowEdges(c.place.y(), c.place.height(), c.anchor & res::kAnchorTop,
                                                 c.anchor & res::kAnchorBottom, dy);
            c.control->setGeometry(x, y, width, height);
        }
    }

private:
    struct Anchored {
        QWidget* control;
        QRect place;
        unsigned anchor;
    };
    QSize templateSize_;
    std::vector<Anchored> controls_;
};

// A key runs its command only while the button or menu item of that command may be used.
bool CommandAvailable(const CDialog& dialog, int command) {
    if (const QWidget* control = dialog.GetDlgItem(command); control && !control->isEnabled()) return false;
    if (const QAction* item = dialog.MenuItem(command); item && !item->isEnabled()) return false;
    return true;
}

}  // namespace

DialogBuilder::DialogBuilder(CDialog& dialog, const res::DialogTemplate& dialogTemplate)
    : dialog_(dialog), template_(dialogTemplate), font_(TemplateFont(dialogTemplate)), units_(font_) {}

Qt::WindowFlags DialogBuilder::Flags(bool owned) const {
    // A window of its own on the task bar is a plain window; the others are dialogs.
    Qt::WindowFlags flags = (template_.style & res::kAppWindow) && !owned ? Qt::Window : Qt::Dialog;
    if (template_.style & res::kToolWindow) flags = Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (template_.style & res::kSystemMenu) flags |= Qt::WindowSystemMenuHint;
    if (template_.style & res::kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (template_.style & res::kMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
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
    const bool resizable = (template_.style & res::kResizable) != 0;
    layout->setSizeConstraint(resizable ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
    if (const std::vector<res::MenuItem>* menu = res::FindMenu(template_.menuId)) {
        QMenuBar* menuBar = BuildMenuBar(window, *menu);
        layout->setMenuBar(menuBar);
        dialog_.menuBar_ = menuBar;
    }
    QWidget* client = NewClientArea(window);
    layout->addWidget(client);
    dialog_.client_ = client;

    std::vector<QWidget*> widgets;
    std::vector<QWidget*> tabOrder;
    for (const res::ControlTemplate& control : template_.controls) {
        QWidget* widget = BuildControl(control, client);
        widgets.push_back(widget);
        if (control.id != -1) dialog_.controls_[control.id] = widget;
        if (auto* anchored = dynamic_cast<AnchoredClientArea*>(client)) anchored->Anchor(widget, control.anchor);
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
    AddAccelerators(window);

    layout->activate();
    window->adjustSize();
    // A hidden window lays out only when shown: its client area takes the new size now.
    layout->invalidate();
    layout->activate();
    Place(window, ownerWindow, ownerDialog);
    return window;
}

QWidget* DialogBuilder::NewClientArea(QDialog* window) const {
    const QSize size(units_.X(template_.cx), units_.Y(template_.cy));
    if (template_.style & res::kResizable) return new AnchoredClientArea(size, window);
    auto* client = new QWidget(window);
    client->setFixedSize(size);
    return client;
}

void DialogBuilder::AddAccelerators(QDialog* window) {
    for (const res::Accelerator& key : res::FindAccelerators(template_.id)) {
        QWidget* scope = key.control != 0 ? dialog_.GetDlgItem(key.control) : window;
        if (!scope) continue;
        auto* shortcut = new QShortcut(QKeySequence(Latin1(key.keys)), scope);
        shortcut->setContext(key.control != 0 ? Qt::WidgetShortcut : Qt::WindowShortcut);
        CDialog* dialog = &dialog_;
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [dialog, command = key.command, run = CommandOf(dialog, window, key.command)] {
                             if (CommandAvailable(*dialog, command)) run();
                         });
    }
}

QMenuBar* DialogBuilder::BuildMenuBar(QDialog* window, const std::vector<res::MenuItem>& menu) {
    auto* menuBar = new QMenuBar(window);
    menuBar->setNativeMenuBar(false);
    platform::PassKeysWhileIdle(menuBar);
    platform::LetButtonsTakeSharedMnemonics(menuBar);
    for (const res::MenuItem& popup : menu) {
        QMenu* sub = menuBar->addMenu(Latin1(popup.text));
        AddMenuItems(sub, popup.items, window);
    }
    return menuBar;
}

void DialogBuilder::AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items, const QDialog* window) {
    for (const res::MenuItem& item : items) {
        if (!item.items.empty()) {
            QMenu* popup = menu->addMenu(Latin1(item.text));
            if (item.command != 0) dialog_.popups_[item.command] = popup;
            AddMenuItems(popup, item.items, window);
        } else if (item.text.empty()) {
            menu->addSeparator();
        } else {
            // The text after a tab shows as the item's key; keys are bound by the accelerators.
            QAction* action = menu->addAction(Latin1(item.text));
            dialog_.menuItems_[item.command] = action;
            QObject::connect(action, &QAction::triggered, action, CommandOf(&dialog_, window, item.command));
        }
    }
}

QWidget* DialogBuilder::BuildControl(const res::ControlTemplate& control, QWidget* client) {
    using K = res::ControlKind;
    QWidget* widget = NewControl(control, client);
    if (control.kind == K::Icon) {
        // An icon control takes the icon's own size.
        widget->setGeometry(units_.X(control.x), units_.Y(control.y), kIconSize, kIconSize);
    } else {
        widget->setGeometry(units_.X(control.x), units_.Y(control.y), units_.X(control.cx), units_.Y(control.cy));
    }
    if (TakesFocus(control.kind) && !(control.style & res::kTabStop) && control.kind != K::RadioButton)
        widget->setFocusPolicy(Qt::ClickFocus);
    widget->setEnabled(!(control.style & res::kDisabled));
    return widget;
}

QWidget* DialogBuilder::NewControl(const res::ControlTemplate& control, QWidget* client) {
    using K = res::ControlKind;
    CDialog* dialog = &dialog_;
    const widgets::CharacterRefused refused = [dialog](const QString& character) {
        if (dialog->Window()) dialog->MessageBox(widgets::RefusalMessage(character), {}, MB_OK | MB_ICONWARNING);
    };
    switch (control.kind) {
    case K::Label: return NewLabel(control, client);
    case K::Edit: return NewEdit(control, client, refused);
    case K::MultiLineEdit: return NewMultiLineEdit(control, client, refused);
    case K::PushButton:
    case K::DefaultPushButton: return NewPushButton(control, client);
    case K::RadioButton: return NewRadioButton(control, client);
    case K::GroupBox: return NewGroupBox(control, client);
    case K::ProgressBar: return NewProgressBar(client);
    case K::ListView: return NewListView(control, client);
    case K::Icon: return NewIcon(control, client);
    }
    return nullptr;
}

// Each radio button joins the group of the one before it, unless it starts a group.
QWidget* DialogBuilder::NewRadioButton(const res::ControlTemplate& control, QWidget* client) {
    auto* radio = new QRadioButton(Latin1(control.text), client);
    if ((control.style & res::kGroup) || !radioGroup_) radioGroup_ = new QButtonGroup(client);
    radioGroup_->addButton(radio);
    return radio;
}

void DialogBuilder::TellOutOfMemory(CDialog& dialog) {
    if (!dialog.Window()) return;
    dialog.MessageBox(
        "There is not enough memory to finish this, so it was stopped. Saving the table under "
        "another name keeps the work in it.",
        {}, MB_OK | MB_ICONERROR);
}

void DialogBuilder::ConnectControl(QWidget* widget, int id, const QDialog* window) {
    if (id == -1) return;
    CDialog* dialog = &dialog_;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, button, CommandOf(dialog, window, id));
        return;
    }
    // Both kinds of edit box report a change the same way, unless the data exchange made it.
    auto editChanged = [dialog, window, id] {
        if (!dialog->InDataExchange() && dialog->Window() == window)
            Dispatch(*dialog, [dialog, id] { dialog->OnEditChange(id); });
    };
    if (auto* edit = qobject_cast<widgets::ByteLineEdit*>(widget))
        QObject::connect(edit, &widgets::ByteLineEdit::textChanged, edit, editChanged);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(multi, &QPlainTextEdit::textChanged, multi, editChanged);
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
