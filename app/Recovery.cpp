// The recovery copy and the end signals. The signal handler only writes to a pipe; the
// window's work happens when the event loop reads it.
#include "Recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "AtomicFile.h"
#include "GameTableFile.h"

namespace recovery {
namespace {

constexpr std::array<int, 2> kEndSignals = {SIGTERM, SIGHUP};

int signalPipe[2] = {-1, -1};
struct sigaction previousActions[kEndSignals.size()];

void OnEndSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// A file of this user only, so that the copy written over it keeps that mode.
murvo::Status MakePrivateFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return murvo::Status::Fail("Cannot write " + path.string() + ": " + std::strerror(errno));
    const bool privateMode = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!privateMode) return murvo::Status::Fail("Cannot make " + path.string() + " private: " + std::strerror(errno));
    return murvo::Status::Ok();
}

}  // namespace

std::filesystem::path CopyPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString()) / "murvoedit" / "recovery.bin";
}

murvo::Status WriteCopy(const murvo::StringTable& table, std::uint32_t count) {
    const std::filesystem::path path = CopyPath();
    if (murvo::Status made = MakePrivateFile(path); !made.ok()) return made;
    return murvo::WriteFileAtomically(
        path, [&](std::ostream& out) { return murvo::WriteGameTable(out, table, count, path.string()); });
}

void RemoveCopy() {
    std::error_code error;
    std::filesystem::remove(CopyPath(), error);
}

EndSignalWatch::EndSignalWatch(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { TakeSignal(); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &action, &previousActions[i]);
}

EndSignalWatch::~EndSignalWatch() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &previousActions[i], nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void EndSignalWatch::TakeSignal() {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
    if (onEnd_) onEnd_();
}

}  // namespace recovery
