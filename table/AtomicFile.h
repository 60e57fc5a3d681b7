// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a file so that its target holds either its old content or the whole new one.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "Status.h"

namespace murvo {

// Writes what `write` puts out to `target`, as a shell's `>` would, but never half:
// - a symbolic link is followed through its whole chain to the file it names (created when
//   the last link dangles), and the link stays a link;
// - that file, when it is new or a regular file, is written to a temporary file in its own
//   folder and renamed over it once every byte is on the disk, and the folder is synced
//   after the rename, so that a power cut leaves the old content or the whole new one and
//   never loses the rename; the replaced file
//   keeps its permissions (and its owner, where this user may give it);
// - an existing FIFO or device gets the bytes directly, never a rename over it (a FIFO
//   only once a program opens it for reading, waited for a few seconds);
// - a folder, a missing folder, or a file this user may not write is refused.
// On any failure a replaced target is left as it was, the temporary file is removed, and the
// message names `target` and the reason. `write` reports its own refusals through its Status,
// which is passed on unchanged; when it fails because the stream stopped taking bytes, the
// message gives the system's reason.
//
// A temporary file left by a save that was killed is removed by the next save of the same
// target, once no process holds it any more; one that another save is still writing stays.
Status WriteFileAtomically(const std::filesystem::path& target, const std::function<Status(std::ostream& out)>& write);

// The call that syncs a folder after a rename into it: fsync, or a stand-in that tests give
// (empty: fsync again). It returns 0 or an error number.
using FolderSync = std::function<int(int folderFd)>;
void SetFolderSyncForTesting(FolderSync sync);

// How the names of the temporary files of saves of a file called `fileName` begin; they lie
// in the folder of the file written (after links). Each name goes on with the writer's
// process number and a few random letters.
std::string TemporaryFilePrefix(const std::string& fileName);

}  // namespace murvo
