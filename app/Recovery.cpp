// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copies and the end signals. The signal handler only writes to a pipe; the
// window's work happens when the event loop reads it.
#include "Recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "AtomicFile.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "LinePairFile.h"

namespace recovery {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Keeps a table's unsaved rows in files that a later run can find, and turns an end signal into a
// call on the event loop. WriteCopy picks a format, claims a fresh name, writes the rows over it
// and records the source beside it. FindCopies recognises copies purely by that name, so Stamp,
// ParseStamp and KeptAt have to change together. ReadSource, OfferLock and RemoveCopy then work on
// a copy it found. The signal side shares the pipe and the saved handlers at file scope, which is
// why there can be just one EndSignalWatch at a time.
constexpr std::array<int, 2> kEndSignals = {SIGTERM, SIGHUP};

// At file scope because a signal handler gets no pointer to an object; -1 marks an end that is not
// open.
int signalPipe[2] = {-1, -1};
struct sigaction previousActions[kEndSignals.size()];

// It calls only write, which is allowed in a signal handler, and puts errno back because the
// interrupted code may be about to read it. The pipe does not block, so a full one drops the byte
// instead of hanging; the bytes already in it still wake the notifier.
void OnEndSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// A copy's name: "recovery-", the UTC time to the nanosecond (fixed width, so that names sort
// as times do), "-", the process number, then the format's extension.
constexpr std::string_view kNameStart = "recovery-";
constexpr std::size_t kStampSize = 26;  // 20261222T084924.123456789Z
constexpr std::string_view kSourceExtension = ".source";

std::string Stamp(Clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    // floor rather than a truncating cast keeps the remainder between 0 and 999999999 even for a
    // time before 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
    const std::time_t whole = seconds.count();
    std::tm utc{};
    ::gmtime_r(&whole, &utc);
    char text[40];
    const std::size_t date = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    // Padding to nine digits keeps the width fixed: 5000 nanoseconds become ".000005000Z".
    std::snprintf(text + date, sizeof text - date, ".%09lldZ", static_cast<long long>(nanoseconds));
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The number in `length` digits of `text` from `from`, or -1 when one is not a digit.
long long Digits(std::string_view text, std::size_t from, std::size_t length) {
    const std::string_view digits = text.substr(from, length);
    if (!AllDigits(digits)) return -1;
    long long number = 0;
    for (const char digit : digits) number = number * 10 + (digit - '0');
    return number;
}

// The time a stamp of Stamp() names; none for any other text.
std::optional<Clock::time_point> ParseStamp(std::string_view stamp) {
    // The length is tested first, so the fixed positions below all exist: date in 0 to 7, T at 8,
    // time in 9 to 14, the point at 15, nanoseconds in 16 to 24, Z at 25.
    if (stamp.size() != kStampSize || stamp[8] != 'T' || stamp[15] != '.' || stamp[25] != 'Z') return std::nullopt;
    const long long fields[] = {Digits(stamp, 0, 4),  Digits(stamp, 4, 2),  Digits(stamp, 6, 2), Digits(stamp, 9, 2),
                                Digits(stamp, 11, 2), Digits(stamp, 13, 2), Digits(stamp, 16, 9)};
    if (std::any_of(std::begin(fields), std::end(fields), [](long long field) { return field < 0; }))
        return std::nullopt;
    std::tm utc{};
    // tm counts years from 1900 and months from 0, so 20261222 gives 126, 11 and 22.
    utc.tm_year = static_cast<int>(fields[0] - 1900);
    utc.tm_mon = static_cast<int>(fields[1] - 1);
    utc.tm_mday = static_cast<int>(fields[2]);
    utc.tm_hour = static_cast<int>(fields[3]);
    utc.tm_min = static_cast<int>(fields[4]);
    utc.tm_sec = static_cast<int>(fields[5]);
    // timegm reads the fields as UTC, matching gmtime_r in Stamp; mktime would shift the result by
    // the local offset.
    const std::time_t whole = ::timegm(&utc);
    return Clock::from_time_t(whole) + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(fields[6]));
}

// The time in a copy's name, or none when the name is not one of a copy.
std::optional<Clock::time_point> KeptAt(std::string_view name) {
    // 9 for the start, 26 for the stamp and 1 for the dash put the process number at 36. A name
    // must be longer than 40 characters, which leaves at least one digit before the four of the
    // extension.
    const std::size_t pidStart = kNameStart.size() + kStampSize + 1;
    if (!name.starts_with(kNameStart) || name.size() <= pidStart + 4 || name[pidStart - 1] != '-') return std::nullopt;
    const std::string_view extension = name.substr(name.size() - 4);
    // This also passes over the .source files, which share a copy's name up to the extension.
    if ((extension != ".bin" && extension != ".txt") || !AllDigits(name.substr(pidStart, name.size() - 4 - pidStart)))
        return std::nullopt;
    return ParseStamp(name.substr(kNameStart.size(), kStampSize));
}

// Only the part after the last point is replaced, so the point inside the stamp stays:
// "...49.123456789Z-4711.bin" becomes "...49.123456789Z-4711.source".
fs::path SourcePath(const fs::path& copy) { return fs::path(copy).replace_extension(kSourceExtension); }

std::string Reason(int error) { return std::strerror(error); }

// Why the folder is not this user's alone, or empty when it is (or is not there at all).
std::string WhyNotOwnFolder(const fs::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return errno == ENOENT ? std::string() : Reason(errno);
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(status.st_mode)) return "it is not a folder";
    if (status.st_uid != ::getuid()) return "it belongs to another user";
    if ((status.st_mode & 022) != 0) return "other users may write into it";
    return {};
}

// Whether the file open at `fd` is a regular file of this user's.
bool IsOwnRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid();
}

// The folder, made private to this user (a folder left by an older run too); one of another
// user's is refused.
murvo::Status MakePrivateFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return murvo::CannotWrite(folder.string(), error.message());
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return murvo::CannotWrite(folder.string(), Reason(errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return murvo::CannotWrite(folder.string(), WhyNotOwnFolder(folder));
    if (::chmod(folder.c_str(), 0700) != 0) return murvo::CannotWrite(folder.string(), Reason(errno));
    return murvo::Status::Ok();
}

// The absolute path `path` leads to, its links resolved as far as they lead.
std::string Absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

constexpr std::string_view kStampLineStart = "stamp ";

// Makes `fd`'s file this user's only, so that what is written over it keeps that mode.
murvo::Status MakePrivate(int fd, const fs::path& path) {
    const bool privateMode = ::fchmod(fd, 0600) == 0;
    // Read before close, which may set errno itself.
    const int error = errno;
    ::close(fd);
    if (!privateMode) return murvo::Status::Fail("Cannot make " + path.string() + " private: " + Reason(error));
    return murvo::Status::Ok();
}

// A new file of this user only, named after now and this process, that no other editor has:
// a name taken already (the same instant in another window) gives way to a later one.
murvo::Status ClaimCopyName(const fs::path& folder, std::string_view extension, fs::path& claimed) {
    const std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path =
            folder / (std::string(kNameStart) + Stamp(Clock::now()) + "-" + pid + std::string(extension));
        // O_EXCL makes the test and the creation one step, so two processes cannot both get the
        // name. The empty file then holds it until the rows are written.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return murvo::CannotWrite(path.string(), Reason(errno));
        claimed = path;
        return MakePrivate(fd, path);
    }
    return murvo::CannotWrite(folder.string(), "every name tried was taken");
}

murvo::Status WriteSource(const fs::path& path, const Source& source) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return murvo::CannotWrite(path.string(), Reason(errno));
    if (murvo::Status made = MakePrivate(fd, path); !made.ok()) return made;
    // The format, the stamp when known, then the path to the end (a path may hold a line end).
    return murvo::WriteFileAtomically(path, [&](std::ostream& out) {
        out << (source.gameFormat ? "game" : "text") << '\n';
        if (source.stamp) out << kStampLineStart << murvo::StampText(*source.stamp) << '\n';
        out << source.path;
        return out ? murvo::Status::Ok() : murvo::CannotWrite(path.string(), "write error");
    });
}

// Why neither format can hold rows 0..count-1: the first entry each refuses.
std::string WhyNeitherFormat(const murvo::StringTable& table, std::uint32_t count) {
    const auto entry = [&table](int row) {
        return murvo::EntryName(static_cast<std::size_t>(row), table.GetItemText(row, murvo::StringTable::kIdColumn));
    };
    std::string gameWhy;
    // Both row numbers are used unchecked below, so call this only when each format refuses some
    // row.
    const int gameRow = murvo::FirstUnwritableGameRow(table, count, &gameWhy);
    const int textRow = murvo::FirstUnwritableLinePairRow(table, count);
    const std::string textWhy = murvo::LinePairProblem(table.GetItemText(textRow, murvo::StringTable::kIdColumn),
                                                       table.GetItemText(textRow, murvo::StringTable::kValueColumn));
    if (gameRow == textRow && gameWhy == textWhy)
        return entry(gameRow) + ": " + gameWhy + ", which neither a game file nor a line-pair text can hold";
    return entry(gameRow) + " cannot be kept in a game file (" + gameWhy + "), and " + entry(textRow) +
           " cannot be kept in a line-pair text (" + textWhy + ")";
}

}  // namespace

fs::path Folder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(QFile::encodeName(data).toStdString()) / "murvoedit";
}

murvo::Status WriteCopy(const murvo::StringTable& table, std::uint32_t count, Source source) {
    const auto lost = [](const std::string& why) {
        return murvo::Status::Fail("The unsaved changes are lost. " + why);
    };
    // A game file when it can hold the table, as the editor's own format; else line pairs (an
    // ID with a NUL byte, blocks past 32 bits).
    const bool gameForm = murvo::FirstUnwritableGameRow(table, count) < 0;
    if (!gameForm && murvo::FirstUnwritableLinePairRow(table, count) >= 0)
        return lost(WhyNeitherFormat(table, count) + ".");
    const fs::path folder = Folder();
    if (murvo::Status made = MakePrivateFolder(folder); !made.ok()) return lost(made.message);
    source.path = Absolute(source.path);
    if (!source.stamp) source.stamp = murvo::StampOf(source.path);
    fs::path copy;
    if (murvo::Status claimed = ClaimCopyName(folder, gameForm ? ".bin" : ".txt", copy); !claimed.ok())
        return lost(claimed.message);
    const murvo::Status written = murvo::WriteFileAtomically(copy, [&](std::ostream& out) {
        return gameForm ? murvo::WriteGameTable(out, table, count, copy.string())
                        : murvo::WriteLinePairs(out, table, count, copy.string());
    });
    if (!written.ok()) {
        std::error_code error;
        fs::remove(copy, error);
        return lost(written.message);
    }
    // Without its source the copy still holds the changes, so it stays.
    if (murvo::Status recorded = WriteSource(SourcePath(copy), source); !recorded.ok())
        return murvo::Status::Fail("The unsaved changes are kept in " + copy.string() +
                                   ", but not the file they came from. " + recorded.message);
    return murvo::Status::Ok();
}

murvo::Status FindCopies(std::vector<Copy>& copies) {
    copies.clear();
    const fs::path folder = Folder();
    if (const std::string why = WhyNotOwnFolder(folder); !why.empty())
        return murvo::Status::Fail("The recovery copies in " + folder.string() + " are not read: " + why +
                                   ". Make it a folder of your own that only you may write into.");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->is_regular_file(error) || entry->is_symlink(error)) continue;
        if (const auto keptAt = KeptAt(entry->path().filename().string())) copies.push_back({entry->path(), *keptAt});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.keptAt != b.keptAt ? a.keptAt > b.keptAt : a.path > b.path;
    });
    return murvo::Status::Ok();
}

std::vector<Copy> FindCopies() {
    std::vector<Copy> copies;
    FindCopies(copies);
    return copies;
}

std::optional<Source> ReadSource(const Copy& copy) {
    const int fd = ::open(SourcePath(copy.path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    if (IsOwnRegularFile(fd)) {
        char bytes[4096];
        for (ssize_t got; (got = ::read(fd, bytes, sizeof bytes)) > 0;)
            text.append(bytes, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t formatEnd = text.find('\n');
    if (formatEnd == std::string::npos) return std::nullopt;
    const std::string format = text.substr(0, formatEnd);
    if (format != "game" && format != "text") return std::nullopt;
    Source source;
    source.gameFormat = format == "game";
    std::string_view rest = std::string_view(text).substr(formatEnd + 1);
    // Copies kept by older editors have no stamp line; a path is absolute, so it never looks like one.
    if (rest.starts_with(kStampLineStart)) {
        const std::size_t stampEnd = rest.find('\n');
        if (stampEnd == std::string_view::npos) return std::nullopt;
        source.stamp = murvo::ParseStampText(rest.substr(kStampLineStart.size(), stampEnd - kStampLineStart.size()));
        rest.remove_prefix(stampEnd + 1);
    }
    source.path = rest;
    return source;
}

std::string SourceChange(const Source& source) {
    if (source.path.empty()) return {};
    const std::optional<murvo::FileStamp> now = murvo::StampOf(source.path);
    if (!now) return "no longer exists";
    if (!source.stamp || *now != *source.stamp) return "was changed since the table was kept";
    return {};
}

OfferLock::OfferLock(const Copy& copy) {
    fd_ = ::open(copy.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && (!IsOwnRegularFile(fd_) || ::flock(fd_, LOCK_EX | LOCK_NB) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

OfferLock::~OfferLock() {
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

murvo::Status RemoveCopy(const Copy& copy) {
    // The copy goes first, so if it cannot be removed its source is still beside it. A file that
    // does not exist is no error to remove, which covers a copy kept without a source.
    for (const fs::path& path : {copy.path, SourcePath(copy.path)}) {
        std::error_code error;
        fs::remove(path, error);
        if (error) return murvo::Status::Fail("Cannot remove " + path.string() + ": " + error.message() + ".");
    }
    return murvo::Status::Ok();
}

EndSignalWatch::EndSignalWatch(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    // Without a pipe the handlers are not installed, so the signals keep the effect they had;
    // notifier_ stays null and tells the destructor there is nothing to undo.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { TakeSignal(); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, once the pipe is open and watched, so the handler has somewhere to write
    // from its first call.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &action, &previousActions[i]);
}

EndSignalWatch::~EndSignalWatch() {
    if (!notifier_) return;
    // The old handlers return before the pipe closes; otherwise a late signal could write to a
    // closed descriptor, or to another file that had been given its number.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &previousActions[i], nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void EndSignalWatch::TakeSignal() {
    char bytes[16];
    // Empties the pipe, so that several signals waiting together lead to one call and the notifier
    // does not fire again for them. The loop ends because the read end does not block.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
    if (onEnd_) onEnd_();
}

}  // namespace recovery
