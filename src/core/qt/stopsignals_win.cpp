// Windows: the end of a session reaches a windowed program as window
// messages (WM_QUERYENDSESSION, then WM_ENDSESSION), a console's Ctrl+C,
// Ctrl+Break and closing as console control events on a thread of their own.
// After WM_ENDSESSION, or a console's close, logoff or shutdown has been
// answered, the system may end the process at once: what waits to be written
// is written before the answer.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "qt/stopsignals.h"

namespace platform {

namespace {

constexpr int kEndStatus = 128 + 15;       // as SIGTERM on POSIX systems
constexpr int kInterruptStatus = 128 + 2;  // as SIGINT

std::function<void()> lastWritesToDo;
std::atomic<bool> stopRequested = false;

// On the main thread.
void Stop(int status, bool writeNow) {
    stopRequested = true;
    if (writeNow && lastWritesToDo) lastWritesToDo();
    QCoreApplication::exit(status);
    // A stop that comes before the main loop runs (under the start-up box)
    // ends that loop as soon as it starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}

class SessionEndFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // wParam: the session really ends (no program said no). Every
        // top-level window gets the message; the first one stops the program.
        // Qt's own handling, a plain quit with the status 0, is left out.
        if (msg->message != WM_ENDSESSION || !msg->wParam) return false;
        if (!stopRequested) Stop(kEndStatus, true);
        *result = 0;
        return true;
    }
};

// The console's events come on a thread the system starts for them.
std::mutex consoleMutex;
std::condition_variable consoleDone;
bool consoleWritten = false;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool ending = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return FALSE;
    const int status = ending ? kEndStatus : kInterruptStatus;
    QMetaObject::invokeMethod(
        app,
        [status, ending] {
            if (!stopRequested) Stop(status, ending);
            const std::lock_guard lock(consoleMutex);
            consoleWritten = true;
            consoleDone.notify_all();
        },
        Qt::QueuedConnection);
    // The process ends when this returns from a close, logoff or shutdown:
    // it waits for the main thread to have written, within the time the
    // system gives (5 s for a close).
    if (ending) {
        std::unique_lock lock(consoleMutex);
        consoleDone.wait_for(lock, std::chrono::milliseconds(4500), [] { return consoleWritten; });
    }
    return TRUE;
}

}  // namespace

void QuitOnStopSignals(std::function<void()> lastWrites) {
    static SessionEndFilter* filter = nullptr;
    if (filter) return;
    lastWritesToDo = std::move(lastWrites);
    filter = new SessionEndFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StopRequested() { return stopRequested; }

}  // namespace platform
