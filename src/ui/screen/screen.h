// The field's screen: the game's port (game/screenport.h) with a back end
// for each display system behind it, all in this folder:
//   x11screen      X11: a bare server (times `server`), one under a
//                  compositing manager, or XWayland (times `sent`)
//   waylandscreen  Wayland with presentation feedback (`presented`) and
//                  without it (`sent`)
//   noscreen       no display (the offscreen platform): `sent`
#pragma once

#include <memory>
#include <string_view>

#include "game/screenport.h"

class QWindow;

// What a screen puts on the display: a widget whose changed area is painted
// into its window on request.
class ShownPicture {
public:
    virtual ~ShownPicture() = default;
    // The window the picture is in; null before it is first shown.
    virtual QWindow* Window() const = 0;
    // Something is drawn that the window does not show yet, and the widget
    // is visible.
    virtual bool HasChanges() const = 0;
    // Paints the changes into the window now, not when the event loop gets
    // to them; the display system has them once the back end has sent them.
    virtual void PaintChanges() = 0;
};

// One display system's way to the screen.
class ScreenBackEnd : public Screen {
public:
    // What stood between the program and the screen at the last picture, in
    // a word or two for the trace: "x11 bare", "x11 composited", "xwayland",
    // "wayland presented", "wayland sent", "none".
    virtual std::string_view Between() const = 0;
};

// The screen of the display system the program runs on. The back end is
// chosen when the field is first presented: the application and its
// platform are there by then.
class WindowScreen final : public Screen {
public:
    explicit WindowScreen(ShownPicture& picture);
    ~WindowScreen() override;
    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int waitMs) override;
    // The back end's word; "none" before the first picture.
    std::string_view Between() const { return backEnd_ ? backEnd_->Between() : "none"; }

private:
    ShownPicture& picture_;
    std::unique_ptr<ScreenBackEnd> backEnd_;
};

// The back end for Qt's platform plugin in use (screen/backend_<system>.cpp).
std::unique_ptr<ScreenBackEnd> ChooseBackEnd(ShownPicture& picture);
