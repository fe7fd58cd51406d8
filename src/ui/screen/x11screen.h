// The field on an X server, through Qt's own xcb connection. One back end
// for the three X11 desktops, told apart as each picture is presented:
//   - a bare server (no compositing manager): the server's pixels are the
//     screen's, so the moment a picture was sent, once the server has
//     carried it out, is when the screen showed it (`server`);
//   - a compositing manager (the owner of _NET_WM_CM_S<screen>): the picture
//     is in the window, and reaches the screen when the manager composites
//     it, a frame or two later (`sent`). A manager may start or stop at any
//     moment, so the owner is asked again with every picture;
//   - XWayland (its RandR outputs are named XWAYLAND<n>, or it offers the
//     XWAYLAND extension): a Wayland compositor stands between, always
//     (`sent`).
#pragma once

#include <cstdint>
#include <memory>

#include "screen/screen.h"
#include "screen/sentframes.h"

struct xcb_connection_t;

class X11Screen final : public ScreenBackEnd {
public:
    // Null when the program is not on Qt's xcb platform.
    static std::unique_ptr<X11Screen> ForQtConnection(ShownPicture& picture);
    X11Screen(ShownPicture& picture, xcb_connection_t* connection, int screenNumber);

    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int) override { return frames_.FateOf(frame); }
    std::string_view Between() const override {
        return xwayland_ ? "xwayland" : composited_ ? "x11 composited" : "x11 bare";
    }

    // What stood between the server and the screen at the last picture.
    bool Xwayland() const { return xwayland_; }
    bool Composited() const { return composited_; }

private:
    ShownPicture& picture_;
    xcb_connection_t* connection_;
    std::uint32_t managerSelection_ = 0;  // the atom _NET_WM_CM_S<screen>
    bool xwayland_ = false;
    bool composited_ = false;
    SentFrames frames_;
};
