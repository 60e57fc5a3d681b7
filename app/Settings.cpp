// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's settings in QSettings: an INI file in the user's config folder. Paths are kept
// as the local file names they decode to.
#include "Settings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <algorithm>

#include "resource.h"

namespace settings {
namespace {

// Each call makes a new QSettings on the same INI file. Qt lets the instances of one process share
// their values, so what one temporary sets, the next one reads at once.
QSettings Store() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "murvoedit", "murvoedit"); }

// The views are passed with their lengths because they need not end in a null. "folders" and
// "open.bin" give "folders/open.bin", where the part before the slash becomes the section of the
// INI file.
QString Key(std::string_view group, std::string_view name) {
    return QString::fromLatin1(group.data(), static_cast<qsizetype>(group.size())) + '/' +
           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Paths go through Qt's file name encoding, unlike the other texts here, which are taken as UTF-8.
// Both directions must stay a pair, or a stored path would no longer name its file.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Replaces the whole stored list, in the order given; the callers pass one already cut to the
// limit.
void StoreRecentFiles(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& file : files) list << FromPath(file);
    Store().setValue("recent/files", list);
}

}  // namespace

std::string MemoryPath() { return ToPath(Store().value("memory/path").toString()); }
void SetMemoryPath(const std::string& path) { Store().setValue("memory/path", FromPath(path)); }
// The default stands in only for a missing key: an empty source language, once stored, comes back
// empty.
std::string MemorySourceLanguage() { return Store().value("memory/sourceLanguage", "en").toString().toStdString(); }
std::string MemoryTargetLanguage() { return Store().value("memory/targetLanguage").toString().toStdString(); }
void SetMemoryLanguages(const std::string& source, const std::string& target) {
    QSettings store = Store();
    store.setValue("memory/sourceLanguage", QString::fromStdString(source));
    store.setValue("memory/targetLanguage", QString::fromStdString(target));
}

QByteArray MainWindowGeometry() { return Store().value("window/geometry").toByteArray(); }

void SetMainWindowGeometry(const QByteArray& geometry) { Store().setValue("window/geometry", geometry); }

// A folder never stored reads as an invalid QVariant, which turns into an empty string and so an
// empty path.
std::string LastFolder(std::string_view dialog) { return ToPath(Store().value(Key("folders", dialog)).toString()); }

void SetLastFolder(std::string_view dialog, const std::string& folder) {
    Store().setValue(Key("folders", dialog), FromPath(folder));
}

std::string CodePageName() { return Store().value("view/codePage").toString().toStdString(); }

void SetCodePageName(const std::string& name) { Store().setValue("view/codePage", QString::fromStdString(name)); }

std::string ThemeName() { return Store().value("view/theme").toString().toStdString(); }

void SetThemeName(const std::string& name) {
    // Without the key ThemeName() returns an empty string, the same answer as for no choice made.
    if (name.empty()) Store().remove("view/theme");
    else Store().setValue("view/theme", QString::fromStdString(name));
}

namespace {

// A list never stored and one stored empty both come back empty, so callers cannot tell them
// apart.
std::vector<std::string> StringList(const char* key) {
    std::vector<std::string> list;
    for (const QString& each : Store().value(key).toStringList()) list.push_back(each.toStdString());
    return list;
}

void SetStringList(const char* key, const std::vector<std::string>& list) {
    QStringList stored;
    for (const std::string& each : list) stored << QString::fromStdString(each);
    Store().setValue(key, stored);
}

}  // namespace

std::vector<std::string> PreviewColours() { return StringList("preview/colours"); }
void SetPreviewColours(const std::vector<std::string>& colours) { SetStringList("preview/colours", colours); }

std::vector<std::string> UsualChecks() { return StringList("checks/usual"); }
void SetUsualChecks(const std::vector<std::string>& names) { SetStringList("checks/usual", names); }

std::vector<std::string> WordsThatMayStay() { return StringList("checks/mayStay"); }
void SetWordsThatMayStay(const std::vector<std::string>& words) { SetStringList("checks/mayStay", words); }

std::string SpellingLanguage() { return Store().value("checks/spelling").toString().toStdString(); }
void SetSpellingLanguage(const std::string& language) {
    Store().setValue("checks/spelling", QString::fromStdString(language));
}

// The cut is made on reading too, since the INI file may hold more entries than the menu has
// commands for.
std::vector<std::string> RecentFiles() {
    std::vector<std::string> files;
    for (const QString& file : Store().value("recent/files").toStringList()) files.push_back(ToPath(file));
    if (files.size() > ids::kRecentFileCount) files.resize(ids::kRecentFileCount);
    return files;
}

void AddRecentFile(const std::string& path) {
    std::vector<std::string> files = RecentFiles();
    // Taken out before it goes in front, so that a path is listed once: adding c to a, b, c gives
    // c, a, b. Paths are compared as exact strings, so two spellings of one file are two entries.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    // A new path can make the list one too long; the cut then drops the oldest, at the end.
    if (files.size() > ids::kRecentFileCount) files.resize(ids::kRecentFileCount);
    StoreRecentFiles(files);
}

// A path that is not listed changes nothing, though the list is still written back.
void RemoveRecentFile(const std::string& path) {
    std::vector<std::string> files = RecentFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    StoreRecentFiles(files);
}

void ClearRecentFiles() { Store().remove("recent/files"); }

}  // namespace settings
