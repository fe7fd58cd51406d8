#include "display/waylandwindows.h"

#include <qpa/qplatformwindow.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QWindow>

#include "display/waylandclient.h"
#include "display/windowsystem.h"

namespace {

// Sees whether the platform window has a queued call delivered.
class QueuedCallSeen final : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MetaCall) seen = true;
        return false;
    }
};

// Hooks every window, as its platform window is made, so that it settles its
// last frame as it goes: QWindow tells visibleChanged(false) before its
// platform window is hidden or destroyed.
class GoingWindows final : public QObject {
public:
    explicit GoingWindows(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::PlatformSurface && watched->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            connect(static_cast<QWindow*>(watched), &QWindow::visibleChanged, this, &GoingWindows::VisibleChanged,
                    Qt::UniqueConnection);
        return false;
    }

private:
    void VisibleChanged(bool visible) {
        if (auto* window = qobject_cast<QWindow*>(sender()); window && !visible)
            SettleLastFrame(window, kFrameAnswerWaitMs);
    }
};

}  // namespace

// What Qt 6.4's Wayland window (QWaylandWindow, a QObject beside the
// QPlatformWindow) does, which this relies on:
//   - requestUpdate() queues a call to the window at once unless it awaits
//     the answer to a frame callback;
//   - the frame thread, handling that answer, destroys the callback and
//     forgets it, then queues a call to the window (doHandleFrameCallback).
// So once a call queued after the request has come, no callback is left
// for the window's going to destroy. Only that window's queued calls are
// delivered here, which the event loop would deliver next anyway: no timer,
// input or paint of the program's runs inside a window's going, and
// nothing commits a new picture (with a new callback) meanwhile. The
// platform window's own requestUpdate is asked rather than QWindow's, whose
// pending request would stay pending for a window no longer visible.
bool SettleLastFrame(QWindow* window, int timeoutMs) {
    QPlatformWindow* platform = window ? window->handle() : nullptr;
    auto* queue = dynamic_cast<QObject*>(platform);
    if (!queue || !WaylandClient::QtDisplay()) return true;
    QCoreApplication::sendPostedEvents(queue, QEvent::MetaCall);  // queued before: no answer yet
    QueuedCallSeen call;
    queue->installEventFilter(&call);
    platform->requestUpdate();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QCoreApplication::sendPostedEvents(queue, QEvent::MetaCall);
        if (call.seen || deadline.hasExpired()) break;
        QThread::msleep(1);
    }
    queue->removeEventFilter(&call);
    return call.seen;
}

// From Qt 6.5 on the plugin destroys the callback under the window's frame
// lock on both sides, and the program runs only with the Qt it was built
// with (the package holds it to that Qt's private ABI).
void SettleWindowsAsTheyGo() {
    constexpr bool kAnsweredFramesDestroyedTwice = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
    if (kAnsweredFramesDestroyedTwice && WaylandClient::QtDisplay())
        new GoingWindows(qApp);  // the application keeps it for the whole run
}
