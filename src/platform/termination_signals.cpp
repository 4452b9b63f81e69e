/*
 * Blocks SIGINT and SIGTERM in the constructing thread; threads it starts afterwards inherit that
 * mask. A watcher thread reads the signals from a signalfd and finally ends the process by raising
 * the signal again. An eventfd lets the destructor wake the watcher so that join returns. The
 * watcher calls the listener while holding listenerMutex_, and setListener takes the same mutex,
 * so clearing the listener waits for a call in progress.
 */
#include "platform/termination_signals.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nb {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The signal waiting on the descriptor, or 0 when it was not readable.
int takeSignal(int signalFd)
{
    signalfd_siginfo info{};
    const ssize_t n = ::read(signalFd, &info, sizeof info);
    return n == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

// Which of the two descriptors became readable within `timeoutMs` (-1:
// no limit): 0 the signal, 1 the stop, -1 neither.
int waitFor(int signalFd, int stopFd, int timeoutMs)
{
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        if (fds[1].revents)
            return 1;
        return 0;
    }
}

} // namespace

TerminationSignals::TerminationSignals(std::chrono::milliseconds grace) : grace_(grace)
{
    const sigset_t set = terminationSet();
    // Without blocking, the signal would take its usual disposition instead of waiting on the
    // descriptor. The old mask is kept so the destructor can restore it.
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (signalFd_ < 0 || stopFd_ < 0)
        throw std::runtime_error("cannot watch for termination signals");
    // The watcher is started last, once both descriptors exist, because watch() polls them
    // straight away.
    watcher_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals()
{
    // Writing 1 makes the eventfd readable, which waitFor reports as 1. This works whether the
    // watcher is in its first wait or in the grace wait.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
    watcher_.join();
    ::close(signalFd_);
    ::close(stopFd_);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminationSignals::setListener(std::function<void()> listener)
{
    const std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void TerminationSignals::watch()
{
    // Returns 1 when stopped. In the grace wait, a second signal returns 0 and a timeout returns
    // -1; either case falls through to endBy.
    if (waitFor(signalFd_, stopFd_, -1) != 0)
        return;
    const int signalNumber = takeSignal(signalFd_);
    received_.store(signalNumber);
    if (grace_.count() > 0) {
        {
            const std::lock_guard lock(listenerMutex_);
            if (listener_)
                listener_();
        }
        if (waitFor(signalFd_, stopFd_, static_cast<int>(grace_.count())) == 1)
            return;
    }
    endBy(signalNumber);
}

void TerminationSignals::endAsSignalled() const
{
    if (const int signalNumber = received())
        endBy(signalNumber);
}

void TerminationSignals::endBy(int signalNumber)
{
    // With the default disposition restored and the signal unblocked, raise ends the process as
    // the signal would have. If raise returns, _exit uses 128 plus the signal number, for example
    // 143 for SIGTERM.
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

} // namespace nb
