#pragma once
// The progress bar control, bound to a window's QProgressBar. Ranges take the full 32-bit
// count; each position is drawn at once (at a bounded rate, the last one always), since the
// thread does not return to the event loop while the bar moves.
#include <cstdint>
#include <functional>

class QProgressBar;

class CProgressCtrl {
public:
    void Attach(QProgressBar* bar);
    void Detach();
    QProgressBar* Bar() const { return bar_; }

    void SetRange32(std::uint32_t lower, std::uint32_t upper);
    void SetPos(std::uint32_t position);

    std::uint32_t GetRangeUpper() const { return upper_; }
    std::uint32_t GetPos() const { return position_; }

    // Tests watch the positions through this; nothing else uses it.
    void SetPositionObserver(std::function<void(std::uint32_t)> observer) { observer_ = std::move(observer); }
    void SetRangeObserver(std::function<void(std::uint32_t, std::uint32_t)> observer) { rangeObserver_ = std::move(observer); }

private:
    QProgressBar* bar_ = nullptr;
    std::uint32_t lower_ = 0;
    std::uint32_t upper_ = 100;
    std::uint32_t position_ = 0;
    std::int64_t lastPaintMs_ = -1;
    std::function<void(std::uint32_t)> observer_;
    std::function<void(std::uint32_t, std::uint32_t)> rangeObserver_;
};
