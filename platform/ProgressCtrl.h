// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress bar control, bound to a window's QProgressBar. Ranges take the full 32-bit
// count; each position is drawn at once (at a bounded rate, the last one always), since the
// thread does not return to the event loop while the bar moves. A window's bar never runs
// back: a range set after positions were drawn fills the rest of the bar from where it stands.
#include <cstdint>
#include <functional>

class QProgressBar;

class CProgressCtrl {
public:
    void Attach(QProgressBar* bar);
    void Detach();
    QProgressBar* Bar() const { return bar_; }

    void SetRange32(std::uint32_t lower, std::uint32_t upper);
    void SetPos(std::uint32_t position) {
        position_ = position;
        // Most positions of a fast-moving bar change nothing on screen; they end here, inline,
        // since a conversion sends one for every byte.
        if (bar_ && !observer_ && lastPaintMs_ >= 0 && upper_ > lower_ && position < upper_ - 1 &&
            position - clockReadAt_ < clockStep_)
            return;
        UpdateBar(position);
    }

    // The same as SetPos for every position from `first` to `last`, in order, without the
    // cost of a call for each position that would change nothing on screen.
    void SetPositions(std::uint32_t first, std::uint32_t last);

    // The range set next fills only `share` (0 to 1) of the bar that is left, so that a later
    // step of the same work has room to move it on.
    void SetNextRangeShare(double share) { nextShare_ = share; }

    std::uint32_t GetRangeUpper() const { return upper_; }
    std::uint32_t GetPos() const { return position_; }

    // Tests watch the positions through this; nothing else uses it.
    void SetPositionObserver(std::function<void(std::uint32_t)> observer) { observer_ = std::move(observer); }
    void SetRangeObserver(std::function<void(std::uint32_t, std::uint32_t)> observer) {
        rangeObserver_ = std::move(observer);
    }

private:
    void UpdateBar(std::uint32_t position);
    void ResetRepaintClock();
    // The bar's value for `position`, in its own units.
    int BarValue(std::uint32_t position) const;

    QProgressBar* bar_ = nullptr;
    std::uint32_t lower_ = 0;
    std::uint32_t upper_ = 100;
    std::uint32_t position_ = 0;
    std::int64_t lastPaintMs_ = -1;
    // Reading the clock costs more than a fast step of work: between repaints it is read
    // only after the position has moved by clockStep_, a fraction of the range finer than
    // the bar's pixels.
    std::uint32_t clockStep_ = 1;
    std::uint32_t clockReadAt_ = 0;
    // The part of the bar the range fills, as shares of the whole: all of it unless a range was
    // set after the bar had moved (the bar then counts in kStagedUnits).
    double stageFrom_ = 0;
    double stageTo_ = 1;
    double nextShare_ = 1;
    // How far the bar has been drawn since it was attached, as a share of the whole.
    double drawnShare_ = 0;
    std::function<void(std::uint32_t)> observer_;
    std::function<void(std::uint32_t, std::uint32_t)> rangeObserver_;
};
