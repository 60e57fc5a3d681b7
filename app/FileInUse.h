// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which files the running editors have open, so that an editor opening a file another one has
// open can say so. Each open file has a lock file in a folder the editors share, named after
// the file's resolved path; every editor with the file open holds a shared lock on it. The
// locks go with their process, so an editor that was killed leaves no mark that counts.
#include <string>

class FileInUse {
public:
    FileInUse() = default;
    ~FileInUse() { Release(); }
    FileInUse(const FileInUse&) = delete;
    FileInUse& operator=(const FileInUse&) = delete;

    // Marks `file` as open here, in place of the file marked so far; true when another editor
    // (another process or another window) has it open too. `registry` is the shared folder,
    // made private to this user when missing. Marks nothing, and says false, for a file that is
    // not there or a registry that is not this user's alone; a file marked already stays so.
    bool Take(const std::string& file, const std::string& registry);
    // Lets go of the file marked; its lock file goes when no other editor has it open.
    void Release();

private:
    int fd_ = -1;
    std::string lockFile_;
    std::string registry_;
};
