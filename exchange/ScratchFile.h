#pragma once
// A file of our own in the temporary folder, for libraries that read and write only named
// files; removed with this object.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "Status.h"

namespace murvo::exchange {

class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes a new empty file, readable by this user only.
    Status Create();
    const std::filesystem::path& Path() const { return path_; }

    // The whole of `in` into the file; the message names `inName`.
    Status Fill(std::istream& in, const std::string& inName);
    // The whole file onto `out`; false when `out` stopped taking bytes.
    bool CopyTo(std::ostream& out) const;

private:
    std::filesystem::path path_;
};

}  // namespace murvo::exchange
