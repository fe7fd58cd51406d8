#include "screen/x11framesync.h"

#include <QtGui/private/qtx11extras_p.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include "system/clock.h"

namespace {

std::uint32_t Atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    const std::uint32_t atom = r ? r->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

xcb_sync_int64_t SyncValue(std::uint64_t v) {
    return {static_cast<std::int32_t>(v >> 32), static_cast<std::uint32_t>(v & 0xffffffffu)};
}

// The client message an event is, for the window and data.
bool AsClientMessage(const xcb_generic_event_t* event, std::uint32_t& window, std::uint32_t& type,
                     std::uint32_t (&data)[5]) {
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->format != 32) return false;
    window = m->window;
    type = m->type;
    std::memcpy(data, m->data.data32, sizeof data);
    return true;
}

}  // namespace

std::unique_ptr<X11FrameSync> X11FrameSync::OnConnection(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (!sync || !sync->present) return nullptr;
    std::free(xcb_sync_initialize_reply(connection, xcb_sync_initialize(connection, 3, 1), nullptr));
    return std::make_unique<X11FrameSync>(connection);
}

X11FrameSync::X11FrameSync(xcb_connection_t* connection) : connection_(connection) {
    drawnAtom_ = Atom(connection_, "_NET_WM_FRAME_DRAWN");
    timingsAtom_ = Atom(connection_, "_NET_WM_FRAME_TIMINGS");
    protocolsAtom_ = Atom(connection_, "WM_PROTOCOLS");
    syncRequestAtom_ = Atom(connection_, "_NET_WM_SYNC_REQUEST");
    counterAtom_ = Atom(connection_, "_NET_WM_SYNC_REQUEST_COUNTER");
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11FrameSync::~X11FrameSync() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (counter_ != 0) {
        xcb_sync_destroy_counter(connection_, counter_);
        xcb_flush(connection_);
    }
}

bool X11FrameSync::Follow(std::uint32_t window) {
    if (window == 0 || counterAtom_ == XCB_ATOM_NONE) return false;
    if (window == window_) return true;
    if (counter_ == 0) {
        counter_ = xcb_generate_id(connection_);
        xcb_sync_create_counter(connection_, counter_, SyncValue(frames_.Value()));
    }
    // Qt's counter, the basic one, stays first.
    std::uint32_t counters[2] = {counter_, counter_};
    const auto cookie = xcb_get_property(connection_, 0, window, counterAtom_, XCB_ATOM_CARDINAL, 0, 1);
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(connection_, cookie, nullptr)) {
        if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
            counters[0] = *static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        std::free(r);
    }
    // The counter stands even (between frames): a manager that reads it
    // odd would hold the window's updates back.
    if (frames_.Value() % 2 == 1) SetCounter(frames_.End());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, counterAtom_, XCB_ATOM_CARDINAL, 32, 2, counters);
    window_ = window;
    LinkClock();
    return true;
}

void X11FrameSync::BeginFrame() { SetCounter(frames_.Begin()); }

std::uint64_t X11FrameSync::EndFrame() {
    const std::uint64_t value = frames_.End();
    SetCounter(value);
    return value;
}

void X11FrameSync::SetCounter(std::uint64_t value) { xcb_sync_set_counter(connection_, counter_, SyncValue(value)); }

// The server's time beside the program's clock. Where they are the same
// clock (every Linux server whose 32 bits have not wrapped) once is enough;
// otherwise the manager measures its offset anew every ten seconds, and so
// does this.
void X11FrameSync::LinkClock() {
    const double before = ProgramClock().MonotonicMs();
    if (!clock_.Same() ? before - linkedAt_ < 10000 : linkedAt_ > 0) return;
    const std::uint32_t server = QX11Info::getTimestamp();
    const double after = ProgramClock().MonotonicMs();
    if (server == 0) return;  // XCB_CURRENT_TIME: no answer
    clock_.Link(server, (before + after) / 2);
    linkedAt_ = after;
}

bool X11FrameSync::Take(std::uint32_t window, std::uint32_t type, const std::uint32_t (&data)[5]) {
    if (window == 0 || window != window_) return false;
    if (const auto message = DecodeFrameMessage(type, data, drawnAtom_, timingsAtom_)) {
        if (!clock_.Same()) LinkClock();
        frames_.Told(*message, clock_);
        return true;
    }
    // A sync request in the extended form names the value the window's next
    // frame is to end on: the counter goes there now (the field's window has
    // a fixed size, and Qt repaints it on its own after the configure). Qt
    // sees the request too and answers it on its own counter.
    if (type == protocolsAtom_ && data[0] == syncRequestAtom_ && data[4] != 0) {
        if (const auto value = frames_.SkipTo((static_cast<std::uint64_t>(data[3]) << 32) | data[2])) {
            SetCounter(*value);
            xcb_flush(connection_);
        }
    }
    return false;
}

bool X11FrameSync::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    std::uint32_t window = 0, type = 0, data[5] = {};
    if (!AsClientMessage(static_cast<const xcb_generic_event_t*>(message), window, type, data)) return false;
    return Take(window, type, data);
}

void X11FrameSync::WaitFor(std::uint64_t frame, int waitMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The events Qt's reader has queued: the same messages come through
        // the filter again when Qt handles them, and say the same.
        QX11Info::peekEventQueue(
            [](xcb_generic_event_t* event, void* self) {
                std::uint32_t window = 0, type = 0, data[5] = {};
                if (AsClientMessage(event, window, type, data))
                    static_cast<X11FrameSync*>(self)->Take(window, type, data);
                return false;  // all of them
            },
            this);
        if (frames_.FateOf(frame).kind != FrameFate::Kind::Pending || waited.elapsed() >= waitMs) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
