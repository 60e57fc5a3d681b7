// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadFile.h"

#include <cerrno>
#include <system_error>

#include "FileMessages.h"

namespace murvo {

namespace fs = std::filesystem;

// Reads streams and files whole into a string and reports failures as a Status. ReadWholeFile
// opens through OpenForReading, takes a regular file in one read of its reported size, and leaves
// other files, or bytes beyond that size, to the chunked ReadWholeStream. The caller's string is
// assigned only once reading has succeeded, so a failure leaves its old content.
Status ReadWholeStream(std::istream& in, const std::string& name, std::string& bytes) {
    constexpr std::size_t kChunk = 1 << 20;
    std::string read;
    errno = 0;
    for (;;) {
        const std::size_t filled = read.size();
        read.resize(filled + kChunk);
        in.read(read.data() + filled, static_cast<std::streamsize>(kChunk));
        read.resize(filled + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // A short last read sets the fail bit along with the end bit, so only the end bit without the
    // bad bit means success.
    if (in.bad() || !in.eof()) return ReadFailed(name);
    bytes = std::move(read);
    return Status::Ok();
}

Status OpenForReading(const fs::path& file, std::ifstream& in) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status)) return CannotOpen(file.string(), error ? error.message() : "the file does not exist");
    if (fs::is_directory(status)) return CannotOpen(file.string(), "it is a folder");
    // Cleared so that an error left by an earlier call is not given as the reason.
    errno = 0;
    in.open(file, std::ios::binary);
    if (!in) return CannotOpen(file.string(), SystemReason(errno, "open failed"));
    return Status::Ok();
}

Status ReadWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;

    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        // One read of the known size; anything the file gained meanwhile is read after it.
        const std::uintmax_t size = fs::file_size(file, error);
        // Without a usable size the file is read in chunks below.
        if (!error && size < bytes.max_size()) {
            std::string read(static_cast<std::size_t>(size), '\0');
            in.read(read.data(), static_cast<std::streamsize>(read.size()));
            if (in.bad()) return ReadFailed(file.string());
            // A file that shrank gives fewer bytes than its size; the stream has then failed, and
            // the peek below is skipped.
            read.resize(static_cast<std::size_t>(in.gcount()));
            if (in && in.peek() != std::char_traits<char>::eof()) {
                std::string rest;
                if (Status more = ReadWholeStream(in, file.string(), rest); !more.ok()) return more;
                read += rest;
            }
            bytes = std::move(read);
            return Status::Ok();
        }
    }
    return ReadWholeStream(in, file.string(), bytes);
}

}  // namespace murvo
