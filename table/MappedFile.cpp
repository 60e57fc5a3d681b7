// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "FileMessages.h"

namespace murvo {

namespace {

// A mapped file that another process cuts short leaves pages of the mapping with no bytes
// behind them, and reading one raises SIGBUS. The mappings are watched here: the handler
// puts zero pages over the rest of a watched mapping from the page hit on, notes that its file
// shrank and lets the read go on, so that the pass over the bytes ends as any other and its
// owner then refuses them. Only lock-free atomics and the mmap system call are used in the
// handler; a SIGBUS outside the watched mappings goes to the action there was before.
struct WatchedMapping {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> shrank{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// A mapping beyond these many at once is not watched, and a SIGBUS in it ends the program.
constexpr std::size_t kMostWatched = 64;
WatchedMapping gWatched[kMostWatched];
std::size_t gPageSize = 0;
struct sigaction gActionBefore {};

void PassOnBusError(int signal, siginfo_t* info, void* context) {
    if ((gActionBefore.sa_flags & SA_SIGINFO) != 0 && gActionBefore.sa_sigaction != nullptr) {
        gActionBefore.sa_sigaction(signal, info, context);
    } else if (gActionBefore.sa_handler != SIG_DFL && gActionBefore.sa_handler != SIG_IGN) {
        gActionBefore.sa_handler(signal);
    } else {
        // The action before was the system's own: it is taken again, on the same fault once
        // the handler returns, or on the signal raised here for one that was sent.
        ::sigaction(SIGBUS, &gActionBefore, nullptr);
        ::raise(SIGBUS);
    }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (WatchedMapping& watched : gWatched) {
        const std::uintptr_t begin = watched.begin.load(std::memory_order_acquire);
        const std::size_t size = watched.size.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address - begin >= size) continue;
        const std::uintptr_t from = begin + (address - begin) / gPageSize * gPageSize;
        void* zeros = ::mmap(reinterpret_cast<void*>(from), begin + size - from, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        watched.shrank.store(true, std::memory_order_release);
        return;
    }
    PassOnBusError(signal, info, context);
}

void WatchBusErrors() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        gPageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = &OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &gActionBefore);
    });
}

// The slot now watching `data` for `size` bytes, or -1 when every slot is taken.
int Watch(const char* data, std::size_t size) {
    WatchBusErrors();
    for (std::size_t slot = 0; slot < kMostWatched; ++slot) {
        std::uintptr_t free = 0;
        WatchedMapping& watched = gWatched[slot];
        if (!watched.begin.compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(data))) continue;
        watched.shrank.store(false);
        watched.size.store(size, std::memory_order_release);
        return static_cast<int>(slot);
    }
    return -1;
}

void Unwatch(int slot) {
    if (slot < 0) return;
    gWatched[slot].size.store(0, std::memory_order_release);
    gWatched[slot].begin.store(0, std::memory_order_release);
}

}  // namespace

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        Unwatch(watchSlot_);
        ::munmap(const_cast<char*>(data_), size_);
    }
    if (fd_ >= 0) ::close(fd_);
}

Status MappedFile::Map(const std::filesystem::path& file, const std::string& shownName) {
    errno = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CannotOpen(shownName, SystemReason(errno, "open failed"));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return CannotRead(shownName, SystemReason(error, "read error"));
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ == 0) {
        ::close(fd);
        return Status::Ok();
    }
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    if (mapped == MAP_FAILED) {
        ::close(fd);
        size_ = 0;
        if (error == ENOMEM) return Status::Fail(NotEnoughMemoryMessage("load", shownName));
        return CannotRead(shownName, SystemReason(error, "read error"));
    }
    // Kept open to tell later whether the file is still as long as the mapping.
    fd_ = fd;
    data_ = static_cast<const char*>(mapped);
    watchSlot_ = Watch(data_, size_);
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
    return Status::Ok();
}

void MappedFile::DropPages() const {
    if (data_ != nullptr) ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
}

bool MappedFile::Shrank() const {
    if (data_ == nullptr) return false;
    if (watchSlot_ >= 0 && gWatched[watchSlot_].shrank.load(std::memory_order_acquire)) return true;
    struct stat status {};
    return ::fstat(fd_, &status) == 0 && static_cast<std::uint64_t>(status.st_size) < size_;
}

}  // namespace murvo
