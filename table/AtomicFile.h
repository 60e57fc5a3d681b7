#pragma once
// Writes a file so that its target holds either its old content or the whole new one.
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "Status.h"

namespace murvo {

// Whether a write waits for its bytes to reach the disk before it replaces the target. A file
// the user keeps does, so that a power cut leaves it with its old or its whole new content.
// The work file need not: the editor reads it back at once or copies it to the file the user
// keeps, and a crash only means doing that again.
enum class Durability { kOnDisk, kWorkFile };

// Runs `write` on a temporary file in the target's folder; when it succeeds and every byte
// is flushed, renames the temporary file over the target. On any failure the target is left
// as it was, the temporary file is removed, and the message names the target and the reason.
// `write` reports its own refusals through its Status, which is passed on unchanged; when
// it fails because the stream stopped taking bytes, the message gives the system's reason.
Status WriteFileAtomically(const std::filesystem::path& target, const std::function<Status(std::ostream& out)>& write,
                           Durability durability = Durability::kOnDisk);

// Opens a file for binary reading; the message names the file and the reason it cannot be.
Status OpenForReading(const std::filesystem::path& file, std::ifstream& in);

// The whole content of a file, read at once; the message names the file and the reason.
Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes);
Status ReadWholeStream(std::istream& in, const std::string& name, std::string& bytes);

}  // namespace murvo
