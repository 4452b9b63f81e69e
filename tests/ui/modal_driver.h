#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace nb::test {

// Acts on the modal window of type T once it is on top, active and `ready` holds,
// from inside the loop that runs it; a test starts this before the call
// that shows the window modally.
template <typename T>
void whenModal(std::function<bool(T&)> ready, std::function<void(T&)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, ready = std::move(ready), act = std::move(act)] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || (ready && !ready(*window)))
            return;
        // Keys and focus need the window active, which a new process's
        // first window may not yet be.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            return;
        }
        poll->stop();
        poll->deleteLater();
        act(*window);
    });
    poll->start();
}

} // namespace nb::test
