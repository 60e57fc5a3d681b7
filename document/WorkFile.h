// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder private to one running editor that holds its work file, "temp.txt": made with
// exclusive create and for this user only, and held open for the editor's life, so that no
// other editor or user reads, writes or swaps the table on its way through it. Its name,
// murvoedit-<process>-XXXXXX, and a lock on it tell whether its editor still runs.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FileHandling.h"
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
    // The folder, and the work file in it, by name; empty when there is none.
    const std::string& Path() const { return folder_; }
    std::string WorkFile() const;
    // The work file through the folder held open (/proc/self/fd/N/temp.txt), for every read and
    // write: a folder renamed or swapped under its name is never the one written.
    std::string WorkFileAccess() const;
    // `message` with the work file's access path told by its name.
    std::string Shown(std::string message) const;
    // True while the folder held open is still the one its name leads to, and this user may
    // write into it.
    bool Usable() const;
    // Makes the work file afresh, empty, with exclusive create and mode 0600.
    murvo::Status PrepareWorkFile() const;
    // Leaves the folder and its work file where they are for good: the user named the work
    // file as a file of their own.
    void Abandon();
    // Removes the work file, the temporary files of writes into it, and the folder itself once
    // nothing else is in it.
    void Remove();
    // Removes the file at `path` (the work file) at once. The system frees a large file's bytes,
    // which takes a while, only when the last descriptor of it closes: that close is left to a
    // thread of its own, waited for by the next removal and when the folder object goes.
    void RemoveFile(const std::string& path) const;

private:
    void WaitForFreeing() const;
    void Close();

    std::string folder_;
    // The folder, open and locked while this editor runs.
    int fd_ = -1;
    mutable std::thread freeing_;
};

// Removes from `parent` the work folders of editors that are gone: named after a process that
// no longer runs, and with no lock held on them. Only the work file and the temporary files of
// writes into it go; a folder holding anything else stays.
void RemoveFoldersOfEndedEditors(const std::string& parent);

// Where an editor's work folder may go, in order: `override` alone when set (tests), else the
// user's runtime folder ($XDG_RUNTIME_DIR, when it is this user's and no one else's: mode
// 0700), then the user's application data folder, made when missing and made private.
std::vector<std::string> WorkFolderParents(const std::string& override);

// The folder the running editors share to tell each other which files they have open: in the
// first place work folders go.
std::string EditorsSharedFolder();

// True when `chosen` is the file at `workFile`: the same path, or the same file through a
// symbolic or hard link.
bool IsWorkFile(const std::string& chosen, const std::string& workFile);
// The same for any two paths, neither of which need exist.
bool NamesSameFile(const std::string& a, const std::string& b);

// The main window's work file, "temp.txt" in a WorkFolder of its own: an open converts or copies
// the chosen file into it before the table is read from it, and a save writes the line-pair text
// into it before it is copied to the target. Read and written through the game file reader; a
// folder lost on the way is replaced, and the user told so.
class EditorWorkFile {
public:
    EditorWorkFile() = default;
    EditorWorkFile(const EditorWorkFile&) = delete;
    EditorWorkFile& operator=(const EditorWorkFile&) = delete;
    // Where the user hears that the work file moved to a new folder after its old one was lost.
    void TellMovesThrough(std::function<void(const std::string& message)> tell) { tellMoved_ = std::move(tell); }

    // Makes the work folders of the windows built afterwards under `folder` (empty: the usual
    // places), so tests running side by side keep to their own folders.
    static void SetFolderForTesting(const std::string& folder);

    // The work file's full path; empty while there is no work folder.
    const std::string& Path() const { return path_; }
    // The game file reader, its work file the one here.
    murvo::FileHandling& Handling() { return handling_; }
    // `message` with the work file's access path told by its name.
    std::string Shown(std::string message) const { return folder_.Shown(std::move(message)); }
    // A new private folder, and the work file in it; the previous folder is removed.
    murvo::Status Make();
    // When `chosen` (a file to open or to save) is the work file, leaves that file to the user
    // and takes a new work folder, so the file is never deleted or emptied as the work file.
    void GiveUpIfChosen(const std::string& chosen);
    // Runs `write` on a freshly made work file (exclusive create, mode 0600), once more in a new
    // work folder when the old one was lost.
    murvo::Status Write(const std::function<murvo::Status()>& write);
    void Remove() const;

private:
    // When the work file's folder is gone or can no longer be written, moves to a new work
    // folder and says so; true when the caller should try once more.
    bool MoveAfterFailure();
    murvo::Status WriteOnce(const std::function<murvo::Status()>& write);

    std::function<void(const std::string& message)> tellMoved_;
    std::string path_;
    murvo::FileHandling handling_;
    // Declared last: removed before the reader goes.
    WorkFolder folder_;
};
