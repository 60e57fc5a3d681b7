// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder private to one running editor that holds its work file, "temp.txt": made with
// exclusive create and for this user only, so that no other editor or user reads, writes or
// swaps the table on its way through it.
#include <string>
#include <thread>
#include <vector>

#include "Status.h"

class WorkFolder {
public:
    static constexpr const char* kFileName = "temp.txt";

    WorkFolder() = default;
    ~WorkFolder() {
        Remove();
        WaitForFreeing();
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes a new folder of this editor's own (mode 0700) under the first of `parents` that
    // takes one, in place of the folder used so far, which is removed.
    murvo::Status Make(const std::vector<std::string>& parents);
    // The folder, and the work file in it; empty when there is none.
    const std::string& Path() const { return folder_; }
    std::string WorkFile() const;
    // True while the folder is there and this user may write into it.
    bool Usable() const;
    // Makes the work file afresh, empty, with exclusive create and mode 0600.
    murvo::Status PrepareWorkFile() const;
    // Leaves the folder and its work file where they are for good: the user named the work
    // file as a file of their own.
    void Abandon() { folder_.clear(); }
    // Removes the work file, the temporary files of writes into it, and the folder itself once
    // nothing else is in it.
    void Remove();
    // Removes the file at `path` (the work file) at once. The system frees a large file's bytes,
    // which takes a while, only when the last descriptor of it closes: that close is left to a
    // thread of its own, waited for by the next removal and when the folder object goes.
    void RemoveFile(const std::string& path) const;

private:
    void WaitForFreeing() const;

    std::string folder_;
    mutable std::thread freeing_;
};

// Where an editor's work folder may go, in order: `override` alone when set (tests), else the
// user's runtime folder ($XDG_RUNTIME_DIR, when it is a folder of this user's), then the
// user's application data folder, made when missing.
std::vector<std::string> WorkFolderParents(const std::string& override);

// True when `chosen` is the file at `workFile`: the same path, or the same file through a
// symbolic or hard link.
bool IsWorkFile(const std::string& chosen, const std::string& workFile);
