#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace nb {

// SIGINT and SIGTERM for a program that is to end when asked, by a service
// manager or at a terminal. The Firebird client installs handlers of its own
// for both when it starts, which keep the program running; so the signals
// are blocked in every thread instead and taken by a watching thread. Make
// the object first thing in main(), before any library starts a thread.
//
// At the first signal the listener, if any, asks the program to end in
// order (a window quits, a long job stops at its next checkpoint). A
// program that has not ended `grace` later, or that gets a second signal,
// ends at once as the signal would have ended it; what it had not committed
// the database then rolls back. With a grace of zero that happens at once.
class TerminationSignals {
public:
    explicit TerminationSignals(std::chrono::milliseconds grace);
    // Stops watching and unblocks the signals again.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Runs on the watching thread. Setting or clearing it waits for a call
    // in progress, so what the listener uses may go once it is cleared.
    void setListener(std::function<void()> listener);
    // The signal that arrived, or 0.
    int received() const { return received_.load(); }
    // Ends the process as the signal that arrived would have; returns when
    // none arrived.
    void endAsSignalled() const;

private:
    void watch();
    [[noreturn]] static void endBy(int signalNumber);

    std::chrono::milliseconds grace_;
    sigset_t previousMask_{};
    int signalFd_ = -1;
    int stopFd_ = -1;
    std::atomic<int> received_{0};
    std::mutex listenerMutex_;
    std::function<void()> listener_;
    std::thread watcher_;
};

// Gives the watched signals a listener for as long as it lives; without
// signals to watch it does nothing. Its end waits for a call in progress,
// so what the listener uses may go after it.
class ScopedSignalListener {
public:
    ScopedSignalListener(TerminationSignals* signals, std::function<void()> listener) : signals_(signals)
    {
        if (signals_)
            signals_->setListener(std::move(listener));
    }
    ~ScopedSignalListener()
    {
        if (signals_)
            signals_->setListener({});
    }
    ScopedSignalListener(const ScopedSignalListener&) = delete;
    ScopedSignalListener& operator=(const ScopedSignalListener&) = delete;

    // Whether a signal came, perhaps before there was a listener to hear it.
    bool signalled() const { return signals_ && signals_->received() != 0; }

private:
    TerminationSignals* signals_;
};

} // namespace nb
