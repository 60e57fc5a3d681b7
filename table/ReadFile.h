// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading files whole or as streams; a failure's message names the file and the reason.
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "Status.h"

namespace murvo {

// Opens a file for binary reading; the message names the file and the reason it cannot be.
Status OpenForReading(const std::filesystem::path& file, std::ifstream& in);

// The whole content of a file, read at once; the message names the file and the reason.
Status ReadWholeFile(const std::filesystem::path& file, std::string& bytes);
Status ReadWholeStream(std::istream& in, const std::string& name, std::string& bytes);

}  // namespace murvo
