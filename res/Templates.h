// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog templates and the menu, as data, found by their numbers in resource.h. Positions
// and sizes are in dialog units; the platform layer turns them into widgets.
#include <string_view>
#include <vector>

namespace res {

enum class ControlKind {
    Label,
    Edit,
    MultiLineEdit,
    PushButton,
    DefaultPushButton,
    ListView,
    ProgressBar,
    GroupBox,
    RadioButton,
    Icon,
};

enum ControlStyle : unsigned {
    kDisabled = 1u << 0,
    kTabStop = 1u << 1,
    kGroup = 1u << 2,  // starts a group of radio buttons
    kBorder = 1u << 3,
    kAutoHScroll = 1u << 4,
    kVScrollBar = 1u << 5,
};

enum DialogStyle : unsigned {
    kSystemMenu = 1u << 0,
    kMinimizeBox = 1u << 1,
    kToolWindow = 1u << 2,
    kCentered = 1u << 3,
    kAppWindow = 1u << 4,
    kResizable = 1u << 5,  // a frame the user may drag; the template's size is the smallest
    kMaximizeBox = 1u << 6,
};

// Which edges of the window a control keeps its distance to when the window grows. A control
// held to both edges of a direction grows with the window; one held to neither keeps its
// place relative to the window's middle.
enum Anchor : unsigned {
    kAnchorLeft = 1u << 0,
    kAnchorTop = 1u << 1,
    kAnchorRight = 1u << 2,
    kAnchorBottom = 1u << 3,
    kAnchorTopLeft = kAnchorLeft | kAnchorTop,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

struct ControlTemplate {
    int id;  // -1 for a label without an id
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy;
    unsigned style;
    unsigned anchor = kAnchorTopLeft;
    int icon = 0;  // for an Icon: the icon's resource number
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int cx, cy;
    std::string_view fontName;
    int pointSize;
    unsigned style;
    int menuId;                             // 0 for none
    std::vector<ControlTemplate> controls;  // in tab order
};

// A menu item, a popup (with items) or a separator (empty text, command 0, no items).
struct MenuItem {
    std::string_view text;
    int command;
    std::vector<MenuItem> items;
};

// A key that runs a command of a window: anywhere in it, or only while `control` (not 0) has
// the focus. `description` says what it does, for the list of keys the user can look up.
struct Accelerator {
    std::string_view keys;  // in the portable form: "Ctrl+Shift+O", "F3", "Del"
    int command;
    int control;
    std::string_view description;
};

const DialogTemplate* FindDialogTemplate(int id);
// The keys of the window built on template `id` (empty for most).
const std::vector<Accelerator>& FindAccelerators(int id);
// The menu's popups in order, or nullptr.
const std::vector<MenuItem>* FindMenu(int id);
// The name of the code page that item ids::kCodePageFirst + `index` of View > Code Page
// chooses, as `murvo --codepage` takes it; empty beyond the last.
std::string_view CodePageOfItem(int index);

}  // namespace res
