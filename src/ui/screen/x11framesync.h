// The field's window marks its pictures on an extended sync counter of its
// own, for a compositing manager of the mutter family to say when it showed
// each (screen/x11frametimings.h has the protocol).
//
// Qt's xcb platform already lists one counter in the window's
// _NET_WM_SYNC_REQUEST_COUNTER, the basic form that Qt sets when it has
// repainted after a resize the manager asked to sync. The property is
// rewritten with Qt's counter first and this one second: a manager that
// knows the extended form takes the second, and its sync requests (which
// then say "extended") are answered here by moving this counter on; Qt's
// own answer goes to its counter, which that manager no longer reads. One
// that knows only the basic form reads the first, Qt's, as before.
//
// The manager's answers are client messages to the window, which reach the
// program on Qt's connection: a native event filter takes them (Qt would
// warn of messages it does not know), and while the game waits for an answer
// the events Qt has read but not yet handled are looked through
// (QX11Info::peekEventQueue), so that the wait needs no event loop.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <memory>

#include "screen/x11frametimings.h"

struct xcb_connection_t;

class X11FrameSync final : public QAbstractNativeEventFilter {
public:
    // Null when the server has no SYNC extension.
    static std::unique_ptr<X11FrameSync> OnConnection(xcb_connection_t* connection);
    explicit X11FrameSync(xcb_connection_t* connection);
    ~X11FrameSync() override;
    X11FrameSync(const X11FrameSync&) = delete;
    X11FrameSync& operator=(const X11FrameSync&) = delete;

    // Marks the pictures of this window from now on (the window Qt has for
    // the field; a new one when Qt made it anew). False when it cannot.
    bool Follow(std::uint32_t window);
    // Around the drawing of a picture: the counter odd, then even; answers
    // the even value, which names the picture.
    void BeginFrame();
    std::uint64_t EndFrame();
    CountedFrames& Frames() { return frames_; }
    // Reads the manager's answers that Qt has received but not handled yet,
    // for up to waitMs until this picture is no longer pending.
    void WaitFor(std::uint64_t frame, int waitMs);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A client message to the followed window; true when it was the
    // manager's word on a frame (Qt need not see it).
    bool Take(std::uint32_t window, std::uint32_t type, const std::uint32_t (&data)[5]);
    void SetCounter(std::uint64_t value);
    void LinkClock();

    xcb_connection_t* connection_;
    std::uint32_t counter_ = 0;
    std::uint32_t window_ = 0;
    std::uint32_t drawnAtom_ = 0, timingsAtom_ = 0, protocolsAtom_ = 0, syncRequestAtom_ = 0, counterAtom_ = 0;
    ServerClock clock_;
    double linkedAt_ = -1e18;
    CountedFrames frames_;
};
