// The dialog templates, the menu and the strings of the editor, in dialog units.
#include "Templates.h"

#include <algorithm>

namespace res {
namespace {

using K = ControlKind;

constexpr unsigned kPushButtonStyle = kTabStop;
constexpr unsigned kEditStyle = kBorder | kTabStop | kAutoHScroll;

const std::vector<DialogTemplate>& DialogTemplates() {
    static const std::vector<DialogTemplate> templates = {
        {kLoadingDialog,
         "Loading...",
         186,
         14,
         "MS Shell Dlg",
         8,
         kSystemMenu | kToolWindow | kCentered,
         0,
         {
             {1013, K::ProgressBar, "", 0, 0, 186, 14, 0},
         }},
        {kAboutDialog,
         "About Brannox Text Editor",
         235,
         55,
         "MS Shell Dlg",
         8,
         kSystemMenu | kCentered,
         0,
         {
             {-1, K::Icon, "128", 11, 17, 20, 20, 0},
             {-1, K::Label, "Brannox Text Editor Version 1.2", 36, 16, 119, 8, 0},
             {-1, K::Label, "String tables of Brannox, edited byte for byte.", 36, 29, 188, 8, 0},
             {1, K::DefaultPushButton, "OK", 178, 7, 50, 16, kPushButtonStyle},
         }},
        {kMainDialog,
         "Brannox Text Editor version 1.2",
         405,
         228,
         "Microsoft Sans Serif",
         8,
         kSystemMenu | kMinimizeBox | kAppWindow,
         kMainMenu,
         {
             {1000, K::ListView, "", 7, 7, 324, 178, kBorder | kTabStop | kDisabled},
             {1001, K::DefaultPushButton, "&Search...", 335, 7, 50, 14, kPushButtonStyle | kDisabled},
             {1002, K::PushButton, "&Delete...", 335, 27, 50, 14, kPushButtonStyle | kDisabled},
             {1003, K::PushButton, "&Add...", 335, 49, 50, 14, kPushButtonStyle | kDisabled},
             {-1, K::Label, "&ID", 17, 194, 8, 8, 0},
             {1004, K::Edit, "", 32, 191, 246, 14, kEditStyle | kDisabled},
             {1005, K::PushButton, "Ad&vanced...", 280, 191, 50, 14, kPushButtonStyle | kDisabled},
             {-1, K::Label, "Va&lue", 7, 210, 19, 8, 0},
             {1006, K::Edit, "", 32, 207, 246, 14, kEditStyle | kDisabled},
             {1007, K::PushButton, "A&pply", 280, 207, 50, 14, kPushButtonStyle | kDisabled},
             {-1, K::Label, "Text Strings:", 332, 204, 66, 8, 0},
             {1008, K::Label, "0", 332, 214, 66, 8, 0},
         }},
        {kAdvancedEditDialog,
         "Advanced Edit",
         241,
         169,
         "MS Shell Dlg",
         8,
         kSystemMenu | kCentered,
         0,
         {
             {-1, K::Label, "I&D:", 7, 7, 11, 8, 0},
             {1004, K::Edit, "", 7, 16, 227, 14, kEditStyle},
             {-1, K::Label, "&Value:", 7, 30, 21, 8, 0},
             {1006, K::MultiLineEdit, "", 7, 39, 227, 107, kBorder | kTabStop | kVScrollBar},
             {1007, K::DefaultPushButton, "&Apply", 62, 148, 50, 14, kPushButtonStyle},
             {2, K::PushButton, "&Cancel", 128, 148, 50, 14, kPushButtonStyle},
         }},
        {kSearchDialog,
         "Search",
         269,
         62,
         "Microsoft Sans Serif",
         8,
         kSystemMenu,
         0,
         {
             {-1, K::Label, "&Zoeken naar:", 4, 8, 44, 8, 0},
             {1009, K::Edit, "", 55, 6, 139, 14, kEditStyle},
             {-1, K::GroupBox, "Direction", 147, 21, 48, 34, 0},
             {1017, K::RadioButton, "&Down", 153, 30, 35, 10, kGroup | kTabStop},
             {1018, K::RadioButton, "&Up", 153, 41, 25, 10, 0},
             {1001, K::DefaultPushButton, "&Find Next", 212, 7, 50, 14, kPushButtonStyle},
             {1020, K::PushButton, "&Cancel", 212, 24, 50, 14, kPushButtonStyle},
             {-1, K::GroupBox, "Direction", 72, 21, 67, 34, 0},
             {1019, K::RadioButton, "&Search IDs", 75, 30, 51, 10, kGroup | kTabStop},
             {1021, K::RadioButton, "S&earch Values", 75, 41, 62, 10, 0},
         }},
    };
    return templates;
}

const std::vector<MenuItem>& MainMenu() {
    static const std::vector<MenuItem> menu = {
        {"&File",
         0,
         {
             {"&New...", 130, {}},
             {"&Open", 0, {{"&Murvo*.bin...", 132, {}}, {"&Txt...", 136, {}}}},
             {"&Save", 0, {{"&Txt...", 135, {}}, {"&Murvo*.bin...", 140, {}}}},
             {"", 0, {}},
             {"E&xit\tALT+F4", 137, {}},
         }},
        {"&Help",
         0,
         {
             {"&About...", 138, {}},
             {"&Help\tF1", 139, {}},
         }},
    };
    return menu;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    const auto& templates = DialogTemplates();
    const auto found =
        std::find_if(templates.begin(), templates.end(), [id](const DialogTemplate& t) { return t.id == id; });
    return found == templates.end() ? nullptr : &*found;
}

const std::vector<MenuItem>* FindMenu(int id) { return id == kMainMenu ? &MainMenu() : nullptr; }

}  // namespace res
