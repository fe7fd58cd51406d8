/*
 * Centres a window and shows it modally, blocking the caller in a nested event loop that an event
 * filter on the window ends.
 */
#include "platform/modal.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// Ends the modal loop when its window is hidden or gone.
class HideWatcher final : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : loop_(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy) loop_->quit();
        return false;
    }

private:
    QEventLoop* loop_;
};

}  // namespace

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    // An 800x600 window in a 1920x1040 area at the origin moves to (559, 219).
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void ShowModal(QWidget* window) {
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(window);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    // A window hidden already during show() has spent its quit(), which a loop not yet running
    // ignores; exec() would then wait on.
    if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
    // The window may have been deleted inside the loop, which leaves guard null.
    if (guard) guard->removeEventFilter(&watcher);
}
