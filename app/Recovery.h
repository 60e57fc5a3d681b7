#pragma once
// What keeps unsaved changes when the editor is ended from outside: a recovery copy of the
// table in the user's data folder, and the watch for the signals that end it.
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "Status.h"
#include "StringTable.h"

class QSocketNotifier;

namespace recovery {

// murvoedit/recovery.bin in the user's data folder.
std::filesystem::path CopyPath();
// Writes rows 0..count-1 as a game file at CopyPath(), atomically, readable by this user only.
murvo::Status WriteCopy(const murvo::StringTable& table, std::uint32_t count);
void RemoveCopy();

// Runs `onEnd` on the user-interface thread when SIGTERM or SIGHUP comes, through a pipe that
// the signal handler writes one byte into. One watch at a time; the old handlers come back
// when it goes.
class EndSignalWatch final : public QObject {
public:
    explicit EndSignalWatch(std::function<void()> onEnd);
    ~EndSignalWatch() override;
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

private:
    void TakeSignal();

    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace recovery
