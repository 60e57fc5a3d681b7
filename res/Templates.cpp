// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates and the menu of the editor, in dialog units.
#include "Templates.h"

#include <algorithm>

#include "resource.h"

namespace res {
namespace {

using K = ControlKind;

// Holds the editor's dialogs, main menu and keyboard shortcuts as data and looks them up by ID.
// Each dialog has a builder that returns its template by value; these are gathered once into a
// static list, and the menu and shortcut tables are likewise built on first use and kept. The
// lookups at the end hand out pointers or references into those tables, so callers own nothing.
// Buttons, menu items and shortcuts are tied together by command ID alone. A key shown in a menu
// caption is written apart from the shortcut table, so changing one means changing both.
constexpr unsigned kPushButtonStyle = kTabStop;
constexpr unsigned kEditStyle = kBorder | kTabStop | kAutoHScroll;

// The progress bar starts at 0, 0 and has the dialog's own 186 by 14 units, so it fills the
// window; resizing one means resizing the other.
DialogTemplate LoadingDialog() {
    return {ids::kLoadingDialog,
            "Loading...",
            186,
            14,
            "MS Shell Dlg",
            8,
            kSystemMenu | kToolWindow | kCentered,
            0,
            {
                {ids::kProgress, K::ProgressBar, "", 0, 0, 186, 14, 0},
            }};
}

// The version is spelled out here and again in the main dialog's caption, so the two change
// together. The icon is the one control here to name its anchor, because the ID of its picture
// comes after the anchor in the initializer; the others leave both fields to their defaults.
DialogTemplate AboutDialog() {
    return {ids::kAboutDialog,
            "About Brannox Text Editor",
            235,
            62,
            "MS Shell Dlg",
            8,
            kSystemMenu | kCentered,
            0,
            {
                {-1, K::Icon, "", 11, 17, 20, 20, 0, kAnchorTopLeft, ids::kMainIcon},
                {-1, K::Label, "Brannox Text Editor Version 1.2", 36, 16, 119, 8, 0},
                {-1, K::Label, "String tables of Brannox, edited byte for byte.", 36, 29, 188, 8, 0},
                {-1, K::Label, "Free software under the GNU GPL, version 3 or later.", 36, 42, 188, 8, 0},
                {ids::kOk, K::DefaultPushButton, "OK", 178, 7, 50, 16, kPushButtonStyle},
            }};
}

DialogTemplate MainDialog() {
    // The list grows both ways; the buttons keep to the right edge; the boxes below the list
    // grow in width; the labels keep their corner.
    constexpr unsigned kRightTop = kAnchorRight | kAnchorTop;
    constexpr unsigned kRightBottom = kAnchorRight | kAnchorBottom;
    constexpr unsigned kLeftBottom = kAnchorLeft | kAnchorBottom;
    // Held at both sides, a box keeps its margins and takes up the change in width: 32 units on
    // the left and 405 - 278 = 127 on the right. The Advanced and Apply buttons start at 280 and
    // hold to the right edge, so the gap of 2 units stays as the window grows.
    constexpr unsigned kWideBottom = kAnchorLeft | kAnchorRight | kAnchorBottom;
    // The list, the boxes and the buttons all start with kDisabled, so none can be used until it
    // is enabled; a new control that needs a table should do the same. The labels with a & key
    // stand right before their boxes, since a Windows dialog passes a label's key on to the
    // control that follows it.
    return {
        ids::kMainDialog,
        "Brannox Text Editor version 1.2",
        405,
        228,
        "Microsoft Sans Serif",
        8,
        kSystemMenu | kMinimizeBox | kAppWindow | kResizable | kMaximizeBox,
        ids::kMainMenu,
        {
            {ids::kList, K::ListView, "", 7, 7, 324, 178, kBorder | kTabStop | kDisabled, kAnchorAll},
            {ids::kSearch, K::DefaultPushButton, "&Search...", 335, 7, 50, 14, kPushButtonStyle | kDisabled, kRightTop},
            {ids::kDelete, K::PushButton, "&Delete...", 335, 27, 50, 14, kPushButtonStyle | kDisabled, kRightTop},
            {ids::kAdd, K::PushButton, "&Add...", 335, 49, 50, 14, kPushButtonStyle | kDisabled, kRightTop},
            {-1, K::Label, "&ID", 17, 194, 8, 8, 0, kLeftBottom},
            {ids::kIdBox, K::Edit, "", 32, 191, 246, 14, kEditStyle | kDisabled, kWideBottom},
            {ids::kAdvanced, K::PushButton, "Ad&vanced...", 280, 191, 50, 14, kPushButtonStyle | kDisabled,
             kRightBottom},
            {-1, K::Label, "Va&lue", 7, 210, 19, 8, 0, kLeftBottom},
            {ids::kValueBox, K::Edit, "", 32, 207, 246, 14, kEditStyle | kDisabled, kWideBottom},
            {ids::kApply, K::PushButton, "A&pply", 280, 207, 50, 14, kPushButtonStyle | kDisabled, kRightBottom},
            {-1, K::Label, "Text Strings:", 332, 204, 66, 8, 0, kRightBottom},
            {ids::kCountLabel, K::Label, "0", 332, 214, 66, 8, 0, kRightBottom},
        }};
}

// Uses the same IDs for its ID box, Value box and Apply button as the main dialog, so a control
// must be looked up within its own dialog. The Value box lists its styles instead of taking
// kEditStyle, which would add kAutoHScroll; in a Windows multi-line edit that style turns word
// wrap off. The two buttons span 62 to 178 of the 241 units, which leaves 62 on the left and 63 on
// the right.
DialogTemplate AdvancedEditDialog() {
    return {ids::kAdvancedEditDialog,
            "Advanced Edit",
            241,
            169,
            "MS Shell Dlg",
            8,
            kSystemMenu | kCentered | kResizable,
            0,
            {
                // The Value box takes the room; the buttons stay at the bottom, in the middle.
                {-1, K::Label, "I&D:", 7, 7, 11, 8, 0},
                {ids::kIdBox, K::Edit, "", 7, 16, 227, 14, kEditStyle, kAnchorLeft | kAnchorTop | kAnchorRight},
                {-1, K::Label, "&Value:", 7, 30, 21, 8, 0},
                {ids::kValueBox, K::MultiLineEdit, "", 7, 39, 227, 107, kBorder | kTabStop | kVScrollBar, kAnchorAll},
                {ids::kApply, K::DefaultPushButton, "&Apply", 62, 148, 50, 14, kPushButtonStyle, kAnchorBottom},
                {ids::kCancel, K::PushButton, "&Cancel", 128, 148, 50, 14, kPushButtonStyle, kAnchorBottom},
            }};
}

// Holds two independent choices, Down or Up and IDs or Values. The order of the controls matters:
// in a Windows dialog, kGroup starts a group that runs to the next control with kGroup. Without it
// on the IDs button, choosing what to search would clear the choice of direction. Only the first
// button of each pair has kGroup and kTabStop, so a new radio button goes right after the pair it
// belongs to.
DialogTemplate SearchDialog() {
    return {ids::kSearchDialog,
            "Search",
            269,
            62,
            "Microsoft Sans Serif",
            8,
            kSystemMenu,
            0,
            {
                {-1, K::Label, "&Zoeken naar:", 4, 8, 44, 8, 0},
                {ids::kFindBox, K::Edit, "", 55, 6, 139, 14, kEditStyle},
                {-1, K::GroupBox, "Direction", 147, 21, 48, 34, 0},
                {ids::kDownRadio, K::RadioButton, "&Down", 153, 30, 35, 10, kGroup | kTabStop},
                {ids::kUpRadio, K::RadioButton, "&Up", 153, 41, 25, 10, 0},
                {ids::kFindNext, K::DefaultPushButton, "&Find Next", 212, 7, 50, 14, kPushButtonStyle},
                {ids::kCancelSearch, K::PushButton, "&Cancel", 212, 24, 50, 14, kPushButtonStyle},
                {-1, K::GroupBox, "Direction", 72, 21, 67, 34, 0},
                {ids::kIdsRadio, K::RadioButton, "&Search IDs", 75, 30, 51, 10, kGroup | kTabStop},
                {ids::kValuesRadio, K::RadioButton, "S&earch Values", 75, 41, 62, 10, 0},
            }};
}

const std::vector<DialogTemplate>& DialogTemplates() {
    // A new dialog has to be added to this list, or FindDialogTemplate returns null for it. The
    // list is never changed once built, which keeps pointers into it valid.
    static const std::vector<DialogTemplate> templates = {LoadingDialog(), AboutDialog(), MainDialog(),
                                                          AdvancedEditDialog(), SearchDialog()};
    return templates;
}

// The code pages the View menu offers: the default first, then the other Windows pages and the
// ISO 8859 parts; the window hides one this system's converters lack.
constexpr std::string_view kCodePages[ids::kCodePageCount] = {
    "windows-1252", "windows-1250", "windows-1251", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "iso-8859-1",   "iso-8859-2",   "iso-8859-3",
    "iso-8859-4",   "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",   "iso-8859-9",
    "iso-8859-10",  "iso-8859-11",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",  "iso-8859-16",
};

std::vector<MenuItem> CodePageItems() {
    std::vector<MenuItem> items;
    // The ID is the first code page's ID plus the position in kCodePages, so iso-8859-1 at
    // position 9 gets kCodePageFirst + 9. CodePageOfItem reads the same array by that position, so
    // reordering the names moves both together. The IDs from kCodePageFirst on must stay free for
    // kCodePageCount items.
    for (int i = 0; i < ids::kCodePageCount; ++i) items.push_back({kCodePages[i], ids::kCodePageFirst + i, {}});
    return items;
}

const std::vector<MenuItem>& MainMenu() {
    // Each item is a caption, a command ID and its subitems. An empty caption with ID 0 is a
    // separator, and an item that only opens a submenu has ID 0 too. Recent Files is the
    // exception: it has both an ID and subitems, so it can be found by ID. In a caption, & marks
    // the key letter and a tab sets off the shortcut's text.
    static const std::vector<MenuItem> menu = {
        {"&File",
         0,
         {
             {"&New...", ids::kFileNew, {}},
             {"&Open", 0, {{"&Murvo*.bin...", ids::kOpenBin, {}}, {"&Txt...", ids::kOpenTxt, {}}}},
             {"&Save", 0, {{"&Txt...", ids::kSaveTxt, {}}, {"&Murvo*.bin...", ids::kSaveBin, {}}}},
             {"", 0, {}},
             {"E&xit\tALT+F4", ids::kExit, {}},
             {"", 0, {}},
             {"Save to &Current File\tCtrl+S", ids::kSaveCurrent, {}},
             {"Save &As...\tCtrl+Shift+S", ids::kSaveAs, {}},
             {"&Export...", ids::kExport, {}},
             {"&Import Translations...", ids::kImportTranslations, {}},
             {"&Recent Files", ids::kRecentFilesMenu, {{"&Clear Recent Files", ids::kClearRecentFiles, {}}}},
             {"&Translation Memory",
              0,
              {{"&Import TMX...", ids::kImportMemory, {}}, {"&Export TMX...", ids::kExportMemory, {}}}},
             {"", 0, {}},
             {"New &Project...", ids::kNewProject, {}},
             {"Open Pro&ject...", ids::kOpenProject, {}},
             {"Length &Limits...", ids::kProjectLimits, {}},
             {"Project Lang&uages...", ids::kProjectLanguages, {}},
             {"&Glossary",
              0,
              {{"&Import TBX or CSV...", ids::kImportGlossary, {}},
               {"&Export TBX or CSV...", ids::kExportGlossary, {}}}},
         }},
        {"&Edit",
         0,
         {
             {"&Undo\tCtrl+Z", ids::kUndo, {}},
             {"&Redo\tCtrl+Y", ids::kRedo, {}},
             {"", 0, {}},
             {"R&eplace...\tCtrl+H", ids::kReplace, {}},
             {"&Filter\tCtrl+L", ids::kFilter, {}},
         }},
        {"Vie&w",
         0,
         {
             {"Code &Page", 0, CodePageItems()},
             {"&Dark Theme", ids::kDarkTheme, {}},
             {"", 0, {}},
             {"&Reference Table...", ids::kOpenReference, {}},
             {"Close Reference Table", ids::kCloseReference, {}},
             {"&Next Problem\tF8", ids::kNextProblem, {}},
             {"Pre&vious Problem\tShift+F8", ids::kPreviousProblem, {}},
         }},
        {"&Tools",
         0,
         {
             {"&Check Against Source...", ids::kCheckAgainstSource, {}},
             {"Make &Pseudo-Translation...", ids::kMakePseudoTranslation, {}},
             {"", 0, {}},
             {"P&references...", ids::kPreferences, {}},
         }},
        {"&Help",
         0,
         {
             {"&About...", ids::kAbout, {}},
             {"&Help\tF1", ids::kHelp, {}},
             {"", 0, {}},
             {"&Keyboard Shortcuts", ids::kKeyboardShortcuts, {}},
         }},
    };
    return menu;
}

const std::vector<Accelerator>& MainAccelerators() {
    // The third field limits a key to one control, and 0 sets no limit. Del is bound to the list,
    // so that in the ID and Value boxes it can still delete a character. Ctrl+F and Del carry the
    // IDs of the Search and Delete buttons, so key and button give the same command. A command may
    // have several keys, as Redo does with Ctrl+Y and Ctrl+Shift+Z.
    static const std::vector<Accelerator> keys = {
        {"Ctrl+O", ids::kOpenBin, 0, "Open a game file (File > Open > Murvo*.bin...)"},
        {"Ctrl+Shift+O", ids::kOpenTxt, 0, "Open a text file (File > Open > Txt...)"},
        {"Ctrl+S", ids::kSaveCurrent, 0, "Save to the file the table came from or was last saved to, in its format"},
        {"Ctrl+Shift+S", ids::kSaveAs, 0,
         "Save to a file chosen, in the format of the current file (File > Save As...)"},
        {"Ctrl+F", ids::kSearch, 0, "Search"},
        {"F3", ids::kFindNextHit, 0, "Find the next hit of the last search"},
        {"Shift+F3", ids::kFindPreviousHit, 0, "Find the previous hit of the last search"},
        {"Del", ids::kDelete, ids::kList, "Delete the checked entries or the marked one (in the list)"},
        {"Ctrl+Q", ids::kExit, 0, "Exit (asks about unsaved changes)"},
        {"Ctrl+Z", ids::kUndo, 0, "Undo the last change to the table (Edit > Undo)"},
        {"Ctrl+Y", ids::kRedo, 0, "Redo the last change undone (Edit > Redo)"},
        {"Ctrl+Shift+Z", ids::kRedo, 0, "Redo the last change undone"},
        {"Ctrl+H", ids::kReplace, 0, "Find and replace (Edit > Replace...)"},
        {"Ctrl+L", ids::kFilter, 0,
         "Show only the entries whose ID or Value holds a text (Edit > Filter; Esc: all again)"},
        {"F8", ids::kNextProblem, 0,
         "Go to the next entry with a problem, from the top after the last (View > Next Problem)"},
        {"Shift+F8", ids::kPreviousProblem, 0, "Go to the previous entry with a problem (View > Previous Problem)"},
        {"F1", ids::kHelp, 0, "Open the user guide (Help > Help)"},
        {"Ctrl+J", ids::kNextUnapproved, 0,
         "Go to the next entry of the project that is not approved (with a reference alone: not translated)"},
        {"Ctrl+Shift+J", ids::kPreviousUnapproved, 0,
         "Go to the previous entry of the project that is not approved (with a reference alone: not translated)"},
    };
    return keys;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    const auto& templates = DialogTemplates();
    const auto found =
        std::find_if(templates.begin(), templates.end(), [id](const DialogTemplate& t) { return t.id == id; });
    // The end iterator must not be dereferenced, so an unknown ID gives null. A found template
    // belongs to the static list and must not be freed.
    return found == templates.end() ? nullptr : &*found;
}

// The menu is built only when its own ID is asked for; any other ID gives null.
const std::vector<MenuItem>* FindMenu(int id) { return id == ids::kMainMenu ? &MainMenu() : nullptr; }

// Takes a position in the list, not a command ID, so the caller subtracts kCodePageFirst first.
// Position 0 gives windows-1252 and 23 gives iso-8859-16, while -1 and 24 give an empty view. The
// names are string literals, so the view stays valid.
std::string_view CodePageOfItem(int index) {
    return index >= 0 && index < ids::kCodePageCount ? kCodePages[index] : std::string_view();
}

const std::vector<Accelerator>& FindAccelerators(int id) {
    // The function returns a reference, so the empty result has to outlive the call. Unlike the
    // other lookups this one has no null to check for: a dialog without shortcuts gives an empty
    // list.
    static const std::vector<Accelerator> none;
    return id == ids::kMainDialog ? MainAccelerators() : none;
}

}  // namespace res
