// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What keeps unsaved changes when the editor is ended from outside: recovery copies of the
// table in the user's data folder, one per editor that was ended, and the watch for the
// signals that end it.
#include <QObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileStamp.h"
#include "Status.h"
#include "StringTable.h"

class QSocketNotifier;

namespace recovery {

// The file a kept table came from, and its format: where Save to Current File puts it back.
struct Source {
    std::string path;  // empty when the table came from no file; absolute once kept
    bool gameFormat = false;
    // The file as the editor last read or wrote it; none when not known.
    std::optional<murvo::FileStamp> stamp;
};

// One editor's recovery copy: a game file (.bin), or line pairs (.txt) when the game format
// cannot hold the table. Its source is kept beside it in a file of the same name ending in
// .source, so that no editor writes what another keeps.
struct Copy {
    std::filesystem::path path;
    std::chrono::system_clock::time_point keptAt;
};

// murvoedit in the user's data folder, which holds the copies of every editor.
std::filesystem::path Folder();

// Writes rows 0..count-1 to a copy of this editor's own, recovery-<UTC time>-<process>, and
// `source` beside it, each atomically and readable by this user only. The source's path is
// kept absolute and with its links resolved, and its stamp (the file as it is now, when none
// is given), so that a restore knows whether the file is still the one the table came from.
// Fails, keeping nothing, when neither format can hold the rows, the folder is not this
// user's alone, or the copy cannot be written; the message says why.
murvo::Status WriteCopy(const murvo::StringTable& table, std::uint32_t count, Source source);

// The copies in Folder(), the newest first: regular files of this user's only. Refused, with
// none found and a message saying why, when the folder is not this user's or others may write
// into it, since anyone who can put a copy there chooses the file it is saved into.
murvo::Status FindCopies(std::vector<Copy>& copies);
// The same, none when refused.
std::vector<Copy> FindCopies();

// Where `copy`'s table came from; none when that was not kept or cannot be read.
std::optional<Source> ReadSource(const Copy& copy);

// Why `source`'s file is no longer the one the table came from ("was deleted", "was changed
// since"), or empty when it still is or the table came from no file.
std::string SourceChange(const Source& source);

// Keeps other editors started at the same time from offering `copy` while this one asks about
// it and restores or removes it: an advisory lock on the copy, held for the object's life.
class OfferLock {
public:
    explicit OfferLock(const Copy& copy);
    ~OfferLock();
    OfferLock(const OfferLock&) = delete;
    OfferLock& operator=(const OfferLock&) = delete;

    // False when another editor is offering the copy, it is gone, or it is not a regular file
    // of this user's (a link, or a file another user put there).
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes `copy` and its source; the message names the file that stayed and why.
murvo::Status RemoveCopy(const Copy& copy);

// Runs `onEnd` on the user-interface thread when SIGTERM or SIGHUP comes, through a pipe that
// the signal handler writes one byte into. One watch at a time; the old handlers come back
// when it goes.
class EndSignalWatch final : public QObject {
public:
    explicit EndSignalWatch(std::function<void()> onEnd);
    ~EndSignalWatch() override;
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

private:
    void TakeSignal();

    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace recovery
