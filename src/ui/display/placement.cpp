#include "display/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// The frame the window manager gave the last framed window: the best guess for
// the next one until its own frame is known. One for the program, written
// only when a window has been framed.
class LastFrame {
public:
    static QMargins Guess() { return Stored(); }
    static void Remember(const QMargins& frame) { Stored() = frame; }

private:
    static QMargins& Stored() {
        static QMargins frame;
        return frame;
    }
};

QMargins FrameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool Framed(const QWidget* window) { return !(window->windowFlags() & Qt::FramelessWindowHint); }

// Places a window once more when the window manager has framed it: only
// then is its frame known, and a manager may have put it somewhere of its
// own choosing. After that the window is the player's to move. The watcher
// goes when the window is closed.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget* window, std::function<void()> place) : QObject(window), window_(window) {
        Reset(std::move(place));
        window->installEventFilter(this);
    }
    void Reset(std::function<void()> place) {
        place_ = std::move(place);
        placedWith_ = Framed(window_) ? LastFrame::Guess() : QMargins();
        framed_ = false;
    }
    const QMargins& PlacedWith() const { return placedWith_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowActivate: {
                if (framed_ || !window_->isVisible()) break;
                const QMargins frame = FrameOf(window_);
                if (frame.isNull()) break;
                framed_ = true;
                placedWith_ = frame;
                LastFrame::Remember(frame);
                place_();
                break;
            }
            case QEvent::Hide:
                if (!window_->isVisible()) {
                    window_->removeEventFilter(this);
                    deleteLater();
                }
                break;
            default: break;
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> place_;
    QMargins placedWith_;
    bool framed_ = false;
};

FrameWatcher* WatcherOf(QWidget* window) {
    for (QObject* child : window->children())
        if (auto* w = dynamic_cast<FrameWatcher*>(child)) return w;
    return nullptr;
}

}  // namespace

void PlaceWhenFramed(QWidget* window, std::function<void()> place) {
    if (FrameWatcher* watcher = WatcherOf(window))
        watcher->Reset(place);
    else
        new FrameWatcher(window, place);
    place();
}

QMargins ExpectedFrame(QWidget* window) {
    if (const FrameWatcher* watcher = WatcherOf(window)) return watcher->PlacedWith();
    return Framed(window) ? LastFrame::Guess() : QMargins();
}

void MoveToCentre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The size the window will have on screen: its layout may not have run yet.
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    const QMargins frame = ExpectedFrame(window);
    const QSize outer = window->size().grownBy(frame);
    const QRect area = screen->availableGeometry();
    window->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

void CentreOnScreen(QWidget* window) {
    PlaceWhenFramed(window, [window] { MoveToCentre(window); });
}
