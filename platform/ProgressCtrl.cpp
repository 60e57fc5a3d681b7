// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar with 32-bit ranges over QProgressBar's int range, drawn at once on each
// position but not more often than the eye can follow, and with it the other windows, which
// the long step that moves the bar keeps from the event loop.
#include "ProgressCtrl.h"

#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <climits>

#include "Dialog.h"

namespace {

constexpr std::int64_t kRepaintIntervalMs = 15;
// How many times across its range a fast-moving bar reads the clock, at most.
constexpr std::uint32_t kClockReadsPerRange = 1024;
// The bar's units while a range fills only part of it: finer than any bar's pixels.
constexpr int kStagedUnits = 1 << 16;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// QProgressBar counts in int: a range past INT_MAX is shown halved as often as needed.
int ScaleShift(std::uint32_t upper) {
    int shift = 0;
    while ((upper >> shift) > static_cast<std::uint32_t>(INT_MAX)) ++shift;
    return shift;
}

}  // namespace

void CProgressCtrl::Attach(QProgressBar* bar) {
    // A new window brings a new bar: the control takes its range and position.
    bar_ = bar;
    if (!bar_) return;
    lower_ = static_cast<std::uint32_t>(std::max(0, bar_->minimum()));
    upper_ = static_cast<std::uint32_t>(std::max(0, bar_->maximum()));
    position_ = static_cast<std::uint32_t>(std::max(0, bar_->value()));
    stageFrom_ = drawnShare_ = 0;
    stageTo_ = nextShare_ = 1;
    ResetRepaintClock();
}

void CProgressCtrl::Detach() { bar_ = nullptr; }

void CProgressCtrl::ResetRepaintClock() {
    lastPaintMs_ = -1;
    clockStep_ = std::max<std::uint32_t>(1, (std::max(lower_, upper_) - lower_) / kClockReadsPerRange);
}

void CProgressCtrl::SetRange32(std::uint32_t lower, std::uint32_t upper) {
    lower_ = lower;
    upper_ = upper;
    if (rangeObserver_) rangeObserver_(lower, upper);
    if (!bar_) return;
    stageFrom_ = drawnShare_;
    stageTo_ = drawnShare_ + (1 - drawnShare_) * std::clamp(nextShare_, 0.0, 1.0);
    nextShare_ = 1;
    if (stageFrom_ > 0 || stageTo_ < 1) {
        bar_->setRange(0, kStagedUnits);
        bar_->setValue(static_cast<int>(stageFrom_ * kStagedUnits));
    } else {
        const int shift = ScaleShift(upper_);
        bar_->setRange(static_cast<int>(lower_ >> shift), static_cast<int>(std::max(lower_, upper_) >> shift));
    }
    ResetRepaintClock();
}

int CProgressCtrl::BarValue(std::uint32_t position) const {
    // A position outside the range shows as the nearest end.
    const std::uint32_t shown = std::clamp(position, lower_, std::max(lower_, upper_));
    if (stageFrom_ == 0 && stageTo_ == 1) return static_cast<int>(shown >> ScaleShift(upper_));
    const double done = upper_ > lower_ ? double(shown - lower_) / double(upper_ - lower_) : 1.0;
    return static_cast<int>((stageFrom_ + (stageTo_ - stageFrom_) * done) * kStagedUnits);
}

void CProgressCtrl::UpdateBar(std::uint32_t position) {
    if (observer_) observer_(position);
    if (!bar_) return;
    const bool last = upper_ > lower_ ? position >= upper_ - 1 : true;
    // A position behind the last reading wraps round to a large distance, so it reads the clock.
    if (!last && lastPaintMs_ >= 0 && position - clockReadAt_ < clockStep_) return;
    clockReadAt_ = position;
    const std::int64_t now = NowMs();
    if (!last && lastPaintMs_ >= 0 && now - lastPaintMs_ < kRepaintIntervalMs) return;
    lastPaintMs_ = now;
    const int value = BarValue(position);
    bar_->setValue(value);
    if (bar_->maximum() > bar_->minimum())
        drawnShare_ = double(value - bar_->minimum()) / double(bar_->maximum() - bar_->minimum());
    bar_->repaint();
    platform::RepaintWindowsWhileBusy();
}

void CProgressCtrl::SetPositions(std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t position = first;; ++position) {
        SetPos(position);
        if (position >= last) return;
        // The positions that SetPos would only store, up to the next one it reads the clock
        // or draws for, are passed over.
        if (bar_ && !observer_ && lastPaintMs_ >= 0 && upper_ > lower_ && clockReadAt_ <= position) {
            const std::uint64_t next =
                std::min<std::uint64_t>({std::uint64_t{clockReadAt_} + clockStep_, upper_ - 1u, last});
            if (next > position + 1u) position = static_cast<std::uint32_t>(next - 1);
        }
    }
}
