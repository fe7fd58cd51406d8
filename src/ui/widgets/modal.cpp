#include "widgets/modal.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "display/placement.h"

namespace {

// Ends the modal loop when its window is closed or gone. A minimise, or the
// desktop shown, hides the window too, but only for a while: that hide comes
// from the system and leaves the window visible to Qt, and the game goes on.
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget* window, QEventLoop* loop) : window_(window), loop_(loop) { window->installEventFilter(this); }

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

QWidget* OpeningWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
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
