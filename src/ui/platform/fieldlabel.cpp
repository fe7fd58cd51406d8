#include "platform/fieldlabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/displaysync.h"
#include "platform/waylandpresentation.h"

namespace {

constexpr std::uint64_t kKeptFrames = 4096;  // far more than the pictures of one game

}  // namespace


FieldLabel::FieldLabel(QWidget* parent) : QWidget(parent), canvas_(1, 1) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is complete after every drawing; the screen catches up in
    // the next paint, or at once when the game presents it.
    canvas_.OnChanged([this](const QRect& area) {
        unshown_ += area;
        update(area);
    });
    canvas_.OnPresent([this] { return PresentNow(); });
    canvas_.OnFrames([this] { return lastFrame_; },
                     [this](std::uint64_t frame, int waitMs) { return FateOf(frame, waitMs); });
}

FieldLabel::~FieldLabel() = default;

// A flash is timed by what the player saw, so the changed part goes to the
// display server now rather than when the event loop gets to it, and the time
// is taken once the server has it on the screen.
//
// On Wayland the compositor tells later when it showed each commit: the time
// taken here stands until then.
double FieldLabel::PresentNow() {
    lastFrame_ = 0;
    if (!unshown_.isEmpty() && isVisible()) {
        if (!presentationAsked_ && window()->windowHandle()) {
            presentationAsked_ = true;
            presentation_ = WaylandPresentation::ForWindow(window()->windowHandle());
        }
        if (presentation_) lastFrame_ = presentation_->FollowNextCommit();
        repaint(unshown_);
        // Another commit of the window's before the compositor's next
        // refresh (a side text, say) replaces this one, which is then
        // "discarded" although its pixels are shown with that next commit:
        // so the next commit is followed too.
        if (lastFrame_ != 0) {
            successors_[lastFrame_] = presentation_->FollowNextCommit();
            // A game asks only about its own pictures: older ones are let go,
            // so a long session does not keep one entry a picture.
            if (lastFrame_ > kKeptFrames)
                successors_.erase(successors_.begin(), successors_.lower_bound(lastFrame_ - kKeptFrames));
        }
    }
    unshown_ = QRegion();
    return WaitForDisplay();
}

FrameFate FieldLabel::FateOf(std::uint64_t frame, int waitMs) {
    if (!presentation_) return {};
    const FrameFate fate = presentation_->FateOf(frame, waitMs);
    if (fate.kind != FrameFate::Kind::Discarded) return fate;
    const auto next = successors_.find(frame);
    if (next == successors_.end()) return fate;
    const FrameFate replaced = presentation_->FateOf(next->second, waitMs);
    return replaced.kind == FrameFate::Kind::Shown ? replaced : fate;
}

void FieldLabel::SetFieldSize(int width, int height) {
    setFixedSize(width, height);
    canvas_.Resize(width, height, devicePixelRatioF());
}

void FieldLabel::paintEvent(QPaintEvent* e) {
    // A window moved to a screen of another scale brings its picture along.
    canvas_.SetPixelRatio(devicePixelRatioF());
    const QRect area = e->rect();
    const qreal r = canvas_.Image().devicePixelRatio();
    QPainter p(this);
    p.drawImage(QRectF(area), canvas_.Image(), QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r));
}

void FieldLabel::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void FieldLabel::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}
