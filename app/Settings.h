// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor remembers between runs, in the user's config folder
// (murvoedit/murvoedit.ini): the main window's place, the folder each kind of file dialog was
// left in and the recent files.
#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

QByteArray MainWindowGeometry();
void SetMainWindowGeometry(const QByteArray& geometry);

// `dialog` names the kind of file dialog ("open.bin", "save.txt", ...); empty when none was left yet.
std::string LastFolder(std::string_view dialog);
void SetLastFolder(std::string_view dialog, const std::string& folder);

// The name of the code page the table's texts were last shown in; empty when none was chosen.
std::string CodePageName();
void SetCodePageName(const std::string& name);

// "dark" or "light" when the user chose the theme over the desktop's; empty (removed) to follow it.
std::string ThemeName();
void SetThemeName(const std::string& name);

// The preview's colours of the game's colours 1 to 9, as "#rrggbb"; empty when never set.
std::vector<std::string> PreviewColours();
void SetPreviewColours(const std::vector<std::string>& colours);

// The names of the usual checks that mark rows beside the codes' problems.
std::vector<std::string> UsualChecks();
void SetUsualChecks(const std::vector<std::string>& names);
// The words, in UTF-8, that the unchanged check lets stay as in the source.
std::vector<std::string> WordsThatMayStay();
void SetWordsThatMayStay(const std::vector<std::string>& words);
// The language the translation's spelling is checked in; empty for none.
std::string SpellingLanguage();
void SetSpellingLanguage(const std::string& language);

// The most recent first, each once, at most ids::kRecentFileCount.
// The translation memory: its file (empty: the one in the user's data folder), and the languages
// of the texts the editor looks up in it (the source's, "en" unless set; the translation's,
// empty for any).
std::string MemoryPath();
void SetMemoryPath(const std::string& path);
std::string MemorySourceLanguage();
std::string MemoryTargetLanguage();
void SetMemoryLanguages(const std::string& source, const std::string& target);

std::vector<std::string> RecentFiles();
void AddRecentFile(const std::string& path);
void RemoveRecentFile(const std::string& path);
void ClearRecentFiles();

}  // namespace settings
