#include "screen/screen.h"

WindowScreen::WindowScreen(ShownPicture& picture) : picture_(picture) {}

WindowScreen::~WindowScreen() = default;

SentFrame WindowScreen::Present() {
    if (!backEnd_) backEnd_ = ChooseBackEnd(picture_);
    return backEnd_->Present();
}

FrameFate WindowScreen::FateOf(std::uint64_t frame, int waitMs) {
    return backEnd_ ? backEnd_->FateOf(frame, waitMs) : FrameFate{};
}
