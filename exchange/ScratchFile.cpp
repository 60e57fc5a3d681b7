/*
 * Creates a uniquely named temporary file, copies streams into and out of it in blocks of 64 KiB,
 * and removes it on destruction. Create has to succeed before Fill or CopyTo, which open the file
 * by its path.
 */
#include "ScratchFile.h"

#include <fstream>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

#include "FileMessages.h"

namespace murvo::exchange {

ScratchFile::~ScratchFile() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
}

Status ScratchFile::Create() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return CannotWrite("the temporary folder", error.message());
    std::string name = (folder / "murvo-exchange-XXXXXX").string();
    // mkstemp writes the chosen name over the X's in place. path_ takes it only on success, so
    // after a failure the destructor has nothing to remove.
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) return CannotWrite(name, SystemReason(errno, "cannot create it"));
    ::close(descriptor);
    path_ = name;
    return Status::Ok();
}

Status ScratchFile::Fill(std::istream& in, const std::string& inName) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) return CannotWrite(path_.string(), SystemReason(errno, "cannot open it"));
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        out.write(block, in.gcount());
    }
    // The last, short read sets the fail bit too, so only bad() tells a read error from the end.
    if (in.bad()) return ReadFailed(inName);
    // Pushes the buffered bytes out so that a late write error shows in the check below.
    out.flush();
    if (!out) return CannotWrite(path_.string(), SystemReason(errno, "write error"));
    return Status::Ok();
}

bool ScratchFile::CopyTo(std::ostream& out) const {
    std::ifstream in(path_, std::ios::binary);
    // A scratch file that cannot be read back is a failure, not an empty copy.
    if (!in.is_open()) return false;
    char block[1 << 16];
    while (in && out) {
        in.read(block, sizeof block);
        out.write(block, in.gcount());
    }
    return !in.bad() && static_cast<bool>(out);
}

}  // namespace murvo::exchange
