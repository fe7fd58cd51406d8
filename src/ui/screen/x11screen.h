// The field on an X server, through Qt's own xcb connection. One back end
// for the three X11 desktops, told apart as each picture is presented:
//   - a bare server (no compositing manager): the server's pixels are the
//     screen's, so the moment a picture was sent, once the server has
//     carried it out, is when the screen showed it (`server`);
//   - a compositing manager (the owner of _NET_WM_CM_S<screen>): the picture
//     is in the window, and reaches the screen when the manager composites
//     it, a frame or two later (`sent`). A manager may start or stop at any
//     moment, so the owner is asked again with every picture. Under a
//     manager each new picture is marked on the window's extended sync
//     counter (screen/x11framesync.h): one of the mutter family answers with
//     the frame that showed it, and where it tells that frame's presentation
//     time the picture has it (`presented`); where it tells none (mutter on a
//     server with no display clock, Xvfb) or does not answer (picom), `sent`;
//   - XWayland (its RandR outputs are named XWAYLAND<n>, or it offers the
//     XWAYLAND extension): a Wayland compositor stands between, always
//     (`sent`).
#pragma once

#include <cstdint>
#include <memory>

#include "screen/screen.h"
#include "screen/x11frametimings.h"

struct xcb_connection_t;
class X11FrameSync;

class X11Screen final : public ScreenBackEnd {
public:
    // Null when the program is not on Qt's xcb platform.
    static std::unique_ptr<X11Screen> ForQtConnection(ShownPicture& picture);
    X11Screen(ShownPicture& picture, xcb_connection_t* connection, int screenNumber);
    ~X11Screen() override;

    SentFrame Present() override;
    // A marked picture is pending until the manager's timings for it come,
    // where the manager answers at all; after a wait in vain it keeps its
    // sending.
    FrameFate FateOf(std::uint64_t frame, int waitMs) override;
    // Under a manager: "x11 composited" when it has not answered a marked
    // picture, "x11 composited drawn" when it answers without presentation
    // times, "x11 composited presented" when it tells them.
    std::string_view Between() const override;

    // What stood between the server and the screen at the last picture.
    bool Xwayland() const { return xwayland_; }
    bool Composited() const { return composited_; }

private:
    ShownPicture& picture_;
    xcb_connection_t* connection_;
    std::uint32_t managerSelection_ = 0;  // the atom _NET_WM_CM_S<screen>
    bool xwayland_ = false;
    bool composited_ = false;
    std::unique_ptr<X11FrameSync> sync_;  // null without the SYNC extension
    CountedFrames unmarked_;              // the pictures, where there is no sync_
    CountedFrames& Frames();
    const CountedFrames& Frames() const;
};
