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

#include "Status.h"
#include "StringTable.h"

class QSocketNotifier;

namespace recovery {

// The file a kept table came from, and its format: where Save to Current File puts it back.
struct Source {
    std::string path;  // empty when the table came from no file
    bool gameFormat = false;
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
// `source` beside it, each atomically and readable by this user only. Fails, keeping nothing,
// when neither format can hold the rows or the copy cannot be written; the message says why.
murvo::Status WriteCopy(const murvo::StringTable& table, std::uint32_t count, const Source& source);

// The copies in Folder(), the newest first.
std::vector<Copy> FindCopies();

// Where `copy`'s table came from; none when that was not kept or cannot be read.
std::optional<Source> ReadSource(const Copy& copy);

// Keeps other editors started at the same time from offering `copy` while this one asks about
// it and restores or removes it: an advisory lock on the copy, held for the object's life.
class OfferLock {
public:
    explicit OfferLock(const Copy& copy);
    ~OfferLock();
    OfferLock(const OfferLock&) = delete;
    OfferLock& operator=(const OfferLock&) = delete;

    // False when another editor is offering the copy, or it is gone.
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
