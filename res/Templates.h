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
};

struct ControlTemplate {
    int id;  // -1 for a label without an id
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy;
    unsigned style;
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

const DialogTemplate* FindDialogTemplate(int id);
// The menu's popups in order, or nullptr.
const std::vector<MenuItem>* FindMenu(int id);

}  // namespace res
