// SPDX-License-Identifier: GPL-3.0-or-later
// Long work beside the window: the thread that runs it, and the Loading window that shows it.
#include "LongWork.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "LoadingDialog.h"
#include "resource.h"

WatchedOutput::int_type WatchedOutput::overflow(int_type byte) {
    if (progress_.cancelled) return traits_type::eof();
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    ++progress_.done;
    return target_.sputc(traits_type::to_char_type(byte));
}

std::streamsize WatchedOutput::xsputn(const char* bytes, std::streamsize count) {
    if (progress_.cancelled) return 0;
    const std::streamsize written = target_.sputn(bytes, count);
    progress_.done += static_cast<std::uint64_t>(std::max<std::streamsize>(written, 0));
    return written;
}

WatchedInput::int_type WatchedInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (progress_.cancelled) return traits_type::eof();
    const std::streamsize got = source_.sgetn(buffer_, sizeof buffer_);
    if (got <= 0) return traits_type::eof();
    progress_.done += static_cast<std::uint64_t>(got);
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

namespace {

// The bar's steps for work of known size; it stops short of the end until the work is done.
constexpr std::uint32_t kBarSteps = 1000;
constexpr int kBarIntervalMs = 30;

}  // namespace

WorkEnd LongWork::Run(const std::function<void(WorkProgress&)>& work) {
    WorkProgress progress;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });

    // The window is modal while the work runs: the table it reads is changed by nothing else.
    m_loading.Create(ids::kLoadingDialog, &m_window);
    m_loading.Window()->setWindowModality(Qt::ApplicationModal);
    m_loading.OfferCancel([&progress] { progress.cancelled = true; });
    m_loading.ShowWindow(SW_SHOW);
    CProgressCtrl& bar = m_loading.m_progress;
    bool known = false;
    std::uint32_t shown = 0;
    bar.SetRange32(0, 0);

    QEventLoop waiting;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &waiting, [&] {
        if (finished || m_ending) return waiting.quit();
        const std::uint64_t total = progress.total;
        if (total == 0 || !m_loading.Window()) return;
        if (!known) {
            known = true;
            bar.SetRange32(0, kBarSteps);
        }
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            kBarSteps - 1, progress.done * std::uint64_t{kBarSteps} / std::max<std::uint64_t>(total, 1)));
        if (step > shown) bar.SetPositions(shown + 1, step);
        shown = std::max(shown, step);
    });
    tick.start(kBarIntervalMs);
    if (!finished) waiting.exec();
    tick.stop();
    // Ended from outside, the work stops at its next step; its thread is waited for either way.
    if (m_ending) progress.cancelled = true;
    worker.join();
    m_loading.DestroyWindow();
    if (failure) std::rethrow_exception(failure);
    if (m_ending) return WorkEnd::kEditorEnded;
    return progress.cancelled ? WorkEnd::kCancelled : WorkEnd::kFinished;
}
