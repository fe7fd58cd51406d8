#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "qt/stopsignals.h"

namespace platform {

namespace {

// The handler may only write to a descriptor; the event loop reads the
// other end (the pattern Qt's documentation gives for Unix signals).
int wakeFds[2] = {-1, -1};
bool stopRequested = false;  // set on the main thread, by the loop that reads the other end

void OnStopSignal(int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    const int saved = errno;
    (void)!::write(wakeFds[0], &byte, 1);
    errno = saved;
}

}  // namespace

void QuitOnStopSignals(std::function<void()>) {
    if (wakeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char signal = 0;
        if (::read(wakeFds[1], &signal, 1) != 1) return;
        stopRequested = true;
        const int status = 128 + signal;
        QCoreApplication::exit(status);
        // A stop that comes before the main loop runs (under the start-up
        // box) ends that loop as soon as it starts.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

bool StopRequested() { return stopRequested; }

}  // namespace platform
