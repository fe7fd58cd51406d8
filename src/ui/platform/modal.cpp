#include "platform/modal.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// Ends the modal loop when its window is closed or gone. A minimise, or the
// desktop shown, hides the window too, but only for a while: that hide comes
// from the system and leaves the window visible to Qt, and the game goes on.
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget* window, QEventLoop* loop) : window_(window), loop_(loop) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if ((e->type() == QEvent::Hide && !window_->isVisible()) || e->type() == QEvent::Destroy) loop_->quit();
        return false;
    }

private:
    QWidget* window_;
    QEventLoop* loop_;
};

}  // namespace

namespace {

// The frame the window manager gave the last framed window: the best guess for
// the next one until its own frame is known.
QMargins lastFrame;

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
        placedWith_ = Framed(window_) ? lastFrame : QMargins();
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
                lastFrame = placedWith_ = frame;
                place_();
                break;
            }
            case QEvent::Hide:
                if (!window_->isVisible()) {
                    window_->removeEventFilter(this);
                    deleteLater();
                }
                break;
            default:
                break;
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
    return Framed(window) ? lastFrame : QMargins();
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

void ShowModal(QWidget* window) {
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(window);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) guard->removeEventFilter(&watcher);
}
