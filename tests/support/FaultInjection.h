// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults for the save tests, shared by the core's and the window's: a file size limit and a
// small disk that make writes fail part-way, and the trials that kill saves at different
// moments and check what the target holds after each.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace fault {

using Clock = std::chrono::steady_clock;

// A file size limit makes writes past it fail with EFBIG, as a full disk fails them with
// ENOSPC: a real failure part-way through a write, open to every user.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

// A small memory file system on `folder`, where this process may mount one.
class ScopedSmallDisk {
public:
    ScopedSmallDisk(const std::filesystem::path& folder, const char* size) : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~ScopedSmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

using murvo::test::NamesIn;

inline std::string FileBytes(const std::filesystem::path& file) { return murvo::test::ReadBytes(file); }

struct KillOutcome {
    bool killed = false;  // the kill came before the save ended
    bool saved = false;   // the save ended and succeeded
};

struct KillTrials {
    int kills = 0;
    int keptOld = 0;  // kills after which the target still held its old bytes
    int held = 0;     // the table whose bytes the target holds at the end
};

// Saves table 0 and table 1 by turns over `target`, which holds the bytes of table `held`,
// and kills each save at another moment from its start to a little past its usual end
// (`saveTime`, where the rename happens), until 20 saves were killed. After each the target
// must hold exactly the bytes of the table it held or of the one being saved.
// `saveKilledAfter(table, delay)` runs one save of `table` and kills it `delay` after it began.
inline KillTrials KillSavesAtDifferentMoments(const std::filesystem::path& target, const std::string (&bytes)[2],
                                              int held, Clock::duration saveTime,
                                              const std::function<KillOutcome(int, Clock::duration)>& saveKilledAfter) {
    constexpr int kKillsWanted = 20;
    constexpr int kMomentsPerSave = 12;
    KillTrials trials;
    trials.held = held;
    Clock::duration window = saveTime;  // the span the kills are spread over
    for (int trial = 0; trials.kills < kKillsWanted && trial < 5 * kKillsWanted; ++trial) {
        const int saving = 1 - trials.held;
        const Clock::duration delay = window * (trial % kMomentsPerSave) / (kMomentsPerSave - 1) * 11 / 10;
        const KillOutcome outcome = saveKilledAfter(saving, delay);
        const std::string now = FileBytes(target);
        const bool isOld = now == bytes[trials.held];
        if (!isOld && now != bytes[saving]) {
            ADD_FAILURE() << "after a kill " << std::chrono::duration<double, std::milli>(delay).count()
                          << " ms into the save the target holds " << now.size() << " bytes, neither the old "
                          << bytes[trials.held].size() << " nor the new " << bytes[saving].size();
            return trials;
        }
        if (outcome.killed) {
            ++trials.kills;
            if (isOld) ++trials.keptOld;
        } else {
            EXPECT_TRUE(outcome.saved) << "an undisturbed save failed";
            // A save that ended before its kill was quicker than the one timed (the machine was
            // busier then): the kills come sooner from now on, so that enough land in a save.
            if (delay < window) window = window * 7 / 8;
        }
        if (!isOld) trials.held = saving;
    }
    EXPECT_GE(trials.kills, kKillsWanted);
    testing::Test::RecordProperty("kills", trials.kills);
    testing::Test::RecordProperty("killsThatKeptTheOldBytes", trials.keptOld);
    testing::Test::RecordProperty(
        "undisturbedSaveMicroseconds",
        static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()));
    return trials;
}

}  // namespace fault
