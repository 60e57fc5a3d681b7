// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resource numbers of the editor: dialog templates, the menu and its commands, the icon,
// the controls and the window timer. Windows know their controls by these numbers; where two
// templates hold the same box or button, they give it the same number.
namespace ids {

// Dialog templates.
inline constexpr int kLoadingDialog = 9;
inline constexpr int kAboutDialog = 100;
inline constexpr int kMainDialog = 102;
inline constexpr int kAdvancedEditDialog = 141;
inline constexpr int kSearchDialog = 144;

// The menu of the main window and the icon of every window.
inline constexpr int kMainMenu = 129;
inline constexpr int kMainIcon = 128;

// The framework's OK and Cancel buttons (IDOK, IDCANCEL): they end a dialog.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

// Controls of the main window. The Advanced Edit dialog has an ID box, a Value box and an
// Apply button too.
inline constexpr int kList = 1000;
inline constexpr int kSearch = 1001;
inline constexpr int kDelete = 1002;
inline constexpr int kAdd = 1003;
inline constexpr int kIdBox = 1004;
inline constexpr int kAdvanced = 1005;
inline constexpr int kValueBox = 1006;
inline constexpr int kApply = 1007;
inline constexpr int kCountLabel = 1008;

// Controls of the search dialog; Find Next has the number of the main window's Search.
inline constexpr int kFindNext = 1001;
inline constexpr int kFindBox = 1009;
inline constexpr int kDownRadio = 1017;  // first of Down, Up
inline constexpr int kUpRadio = 1018;
inline constexpr int kIdsRadio = 1019;  // first of Search IDs, Search Values
inline constexpr int kCancelSearch = 1020;
inline constexpr int kValuesRadio = 1021;

// The bar of the Loading window.
inline constexpr int kProgress = 1013;

// Commands of the main window's menu.
inline constexpr int kFileNew = 130;
inline constexpr int kOpenBin = 132;
inline constexpr int kSaveTxt = 135;
inline constexpr int kOpenTxt = 136;
inline constexpr int kExit = 137;
inline constexpr int kAbout = 138;
inline constexpr int kHelp = 139;
inline constexpr int kSaveBin = 140;
inline constexpr int kSaveCurrent = 150;
inline constexpr int kKeyboardShortcuts = 151;
inline constexpr int kRecentFilesMenu = 152;  // the popup that lists the recent files
inline constexpr int kClearRecentFiles = 153;
// Save As: the save dialog of the current file's format.
inline constexpr int kSaveAs = 154;
// The recent files' items, the most recent first.
inline constexpr int kRecentFileFirst = 160;
inline constexpr int kRecentFileCount = 8;

// Commands that only a key gives: the next and the previous hit of the last search.
inline constexpr int kFindNextHit = 170;
inline constexpr int kFindPreviousHit = 171;
// Commands beyond the first menu's: the translators' exchange and check.
inline constexpr int kExport = 33101;
inline constexpr int kImportTranslations = 33102;
inline constexpr int kCheckAgainstSource = 33103;
// Tools: a pseudo-translation of the table, and the preferences (colours, checks, spelling).
inline constexpr int kMakePseudoTranslation = 33104;
inline constexpr int kPreferences = 33105;
// View > Code Page: one item for each code page the texts may be shown in, windows-1252 first.
inline constexpr int kCodePageFirst = 33200;
inline constexpr int kCodePageCount = 24;

// The Edit menu: the last change undone, the last undone change made again, find and replace.
inline constexpr int kUndo = 180;
inline constexpr int kRedo = 181;
inline constexpr int kReplace = 182;

// The bar that narrows the list to the entries holding a text.
inline constexpr int kFilter = 190;

// The View menu's reference table: a source-language table shown beside the open one, and the
// walk through the rows with problems.
inline constexpr int kOpenReference = 33401;
inline constexpr int kCloseReference = 33402;
inline constexpr int kNextProblem = 33403;
inline constexpr int kPreviousProblem = 33404;

// View > Dark Theme: dark or light over the desktop's colour scheme.
inline constexpr int kDarkTheme = 33410;

// File > Translation Memory: TMX files into and out of the user's translation memory.
inline constexpr int kImportMemory = 33501;
inline constexpr int kExportMemory = 33502;

// The File menu's translation project (a project file over a source and a translation table),
// its length limits, and the walk through the entries that are not approved.
inline constexpr int kNewProject = 33601;
inline constexpr int kOpenProject = 33602;
inline constexpr int kNextUnapproved = 33603;
inline constexpr int kPreviousUnapproved = 33604;
inline constexpr int kProjectLimits = 33605;
inline constexpr int kProjectLanguages = 33606;

// File > Glossary: the open project's glossary from and to TBX and CSV files.
inline constexpr int kImportGlossary = 33701;
inline constexpr int kExportGlossary = 33702;

// The main window's timer, which polls the search dialog.
inline constexpr int kSearchTimer = 1;

}  // namespace ids
