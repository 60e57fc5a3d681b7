// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that takes a while, run off the window's thread while the Loading window shows how far
// it has come and offers Cancel: how the work reports, and hears that it is to stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>

struct WorkProgress {
    // Bytes (or steps) done, of `total`; a total of 0 is unknown, and the bar shows it is busy.
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    // Set by Cancel or by the end of the editor: the work stops at its next step.
    std::atomic<bool> cancelled{false};
};

enum class WorkEnd { kFinished, kCancelled, kEditorEnded };

class CDialog;
class CLoadingDialog;

// Runs work for a window: on a thread of its own while `loading` shows its progress and offers
// Cancel, the window's other input held. Its thread is waited for; once the editor is ended
// from outside (End), the work is cancelled and told as kEditorEnded, so that nothing more is
// asked or told.
class LongWork {
public:
    LongWork(CDialog& window, CLoadingDialog& loading) : m_window(window), m_loading(loading) {}

    WorkEnd Run(const std::function<void(WorkProgress&)>& work);
    void End() { m_ending = true; }
    bool Ending() const { return m_ending; }

private:
    CDialog& m_window;
    CLoadingDialog& m_loading;
    bool m_ending = false;
};

// A stream buffer between a writer and `target` that counts the bytes into `progress` and stops
// taking them once the work is cancelled, so that the writer fails and nothing is kept.
class WatchedOutput : public std::streambuf {
public:
    WatchedOutput(std::streambuf& target, WorkProgress& progress) : target_(target), progress_(progress) {}

protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override { return target_.pubsync(); }

private:
    std::streambuf& target_;
    WorkProgress& progress_;
};

// The same for a reader: the bytes read from `source` are counted, and the stream ends once the
// work is cancelled.
class WatchedInput : public std::streambuf {
public:
    WatchedInput(std::streambuf& source, WorkProgress& progress) : source_(source), progress_(progress) {}

protected:
    int_type underflow() override;

private:
    std::streambuf& source_;
    WorkProgress& progress_;
    char buffer_[1 << 16];
};
