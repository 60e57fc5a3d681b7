#include "AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "FileMessages.h"

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace murvo {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& path) { return path.string(); }

// A rename only survives a crash when the new content has reached the disk first.
bool SyncToDisk([[maybe_unused]] const fs::path& file) {
#ifdef __unix__
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#else
    return true;
#endif
}

// A name beside the target that no other file has: ".<name>.tmp-XXXXXX".
fs::path UniqueTemporaryName(const fs::path& folder, const fs::path& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand pick(seed());
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(1, '.');
        name += target.filename().string();
        name += ".tmp-";
        for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
        fs::path candidate = folder / name;
        if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
    }
    return {};
}

// Removes the temporary file when the write does not reach its rename.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    fs::path path_;
};

Status CannotWrite(const fs::path& target, const std::string& why) {
    return Status::Fail("Cannot write " + Shown(target) + ": " + why + ".");
}

Status CheckTargetFolder(const fs::path& target, const fs::path& folder) {
    if (target.filename().empty()) return CannotWrite(target, "the path names no file");
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) return CannotWrite(target, "the folder " + Shown(folder) + " does not exist");
    if (!fs::is_directory(folderStatus)) return CannotWrite(target, Shown(folder) + " is not a folder");
    if (fs::is_directory(fs::status(target, error))) return CannotWrite(target, "it is a folder");
    return Status::Ok();
}

// A replaced file keeps the permissions it had.
void CopyPermissions(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const fs::file_status existing = fs::status(from, error);
    if (!error && fs::is_regular_file(existing)) fs::permissions(to, existing.permissions(), error);
}

}  // namespace

Status WriteFileAtomically(const fs::path& target, const std::function<Status(std::ostream& out)>& write,
                           Durability durability) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (Status checked = CheckTargetFolder(target, folder); !checked.ok()) return checked;

    const fs::path temporaryName = UniqueTemporaryName(folder, target);
    if (temporaryName.empty()) return CannotWrite(target, "no free name for a temporary file in its folder");

    errno = 0;
    std::ofstream out(temporaryName, std::ios::binary | std::ios::trunc);
    if (!out) return CannotWrite(target, SystemReason(errno, "the file cannot be created"));
    TemporaryFile temporary(temporaryName);

    errno = 0;
    Status written = write(out);
    // A stream that stopped taking bytes is reported under the target's name with the
    // system's reason; the writer's own refusals pass on unchanged.
    if (!written.ok()) return out ? written : CannotWrite(target, SystemReason(errno, "write error"));
    out.flush();
    if (!out) return CannotWrite(target, SystemReason(errno, "write error"));
    out.close();
    if (out.fail()) return CannotWrite(target, SystemReason(errno, "write error"));
    if (durability == Durability::kOnDisk && !SyncToDisk(temporary.Path()))
        return CannotWrite(target, SystemReason(errno, "the data did not reach the disk"));

    CopyPermissions(target, temporary.Path());
    std::error_code error;
    fs::rename(temporary.Path(), target, error);
    if (error) return CannotWrite(target, error.message());
    temporary.Keep();
    return Status::Ok();
}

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
    if (in.bad() || !in.eof())
        return Status::Fail("Cannot read " + name + ": " + SystemReason(errno, "read error") + ".");
    bytes = std::move(read);
    return Status::Ok();
}

Status OpenForReading(const fs::path& file, std::ifstream& in) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status))
        return Status::Fail("Cannot open " + Shown(file) + ": " +
                            (error ? error.message() : "the file does not exist") + ".");
    if (fs::is_directory(status)) return Status::Fail("Cannot open " + Shown(file) + ": it is a folder.");
    errno = 0;
    in.open(file, std::ios::binary);
    if (!in) return Status::Fail("Cannot open " + Shown(file) + ": " + SystemReason(errno, "open failed") + ".");
    return Status::Ok();
}

Status ReadWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;

    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        // One read of the known size; anything the file gained meanwhile is read after it.
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error && size < bytes.max_size()) {
            std::string read(static_cast<std::size_t>(size), '\0');
            in.read(read.data(), static_cast<std::streamsize>(read.size()));
            if (in.bad())
                return Status::Fail("Cannot read " + Shown(file) + ": " + SystemReason(errno, "read error") + ".");
            read.resize(static_cast<std::size_t>(in.gcount()));
            if (in && in.peek() != std::char_traits<char>::eof()) {
                std::string rest;
                if (Status more = ReadWholeStream(in, Shown(file), rest); !more.ok()) return more;
                read += rest;
            }
            bytes = std::move(read);
            return Status::Ok();
        }
    }
    return ReadWholeStream(in, Shown(file), bytes);
}

}  // namespace murvo
