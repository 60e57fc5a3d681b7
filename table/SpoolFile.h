// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private temporary file for bytes that must be read twice, or held back until they are
// complete: made in the system's temporary folder, readable and writable by this user alone,
// and removed when the object goes.
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

#include "Status.h"

namespace murvo {

class SpoolFile {
public:
    SpoolFile() = default;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    ~SpoolFile();

    // Makes the file, open for writing through Out(); the message names the folder and the reason.
    Status Create();
    const std::filesystem::path& Path() const { return path_; }
    std::ostream& Out() { return out_; }

    // Copies the rest of `in` into the file; a failed read names `inName`.
    Status Take(std::istream& in, const std::string& inName);
    // Ends the writing, every byte handed to the system.
    Status FinishWriting();
    // Copies the whole file to `out`; when its bytes go to the descriptor `outFd`, inside the
    // system where it can copy from a file to that descriptor, else in large blocks. A failed
    // read names the file; a failed write sets `out`'s bad state, with errno telling why.
    Status CopyTo(std::ostream& out, int outFd = kNoDescriptor);
    static constexpr int kNoDescriptor = -1;

    // Why the file stopped taking bytes, in the system's words when it left an error number.
    Status WriteFailed() const;

private:
    enum class Sent { kAll, kNotSupported, kReadFailed, kWriteFailed };
    Sent Send(int outFd) const;

    std::filesystem::path path_;
    std::ofstream out_;
};

}  // namespace murvo
