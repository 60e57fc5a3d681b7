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
