// Windows that go while Qt's frame thread handles the compositor's answer to
// their last frame, natively on Wayland (tests/support/on_weston.sh: weston's
// headless back end). framehold (tests/support/framehold.c), preloaded, makes
// that moment last, and aborts the program when the GUI thread destroys the
// callback the frame thread is destroying: Qt 6.4's double destroy, which
// ends a real run in libwayland's abort in wl_proxy_unref. With the settling
// the program's start-up hooks on every window (SettleWindowsAsTheyGo, from
// ToolboxStartup) each way a window goes waits out the moment.
#include <dlfcn.h>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <atomic>

#include "display/waylandclient.h"
#include "display/waylandwindows.h"
#include "forms/startup.h"

namespace {

// The wait itself leans on Qt 6.4's plugin, the one Qt that needs it.
constexpr bool kQt64 = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

std::atomic<int>* Symbol(const char* name) { return static_cast<std::atomic<int>*>(dlsym(RTLD_DEFAULT, name)); }

// A window that paints a new picture every millisecond, as the title does
// while it fades: a frame callback is nearly always awaited.
template <class Base>
class Painting : public Base {
public:
    Painting() {
        this->resize(200, 150);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { this->update(); });
        timer_.start(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(this->rect(), QColor::fromHsv(hue_ = (hue_ + 7) % 360, 255, 255));
    }

private:
    QTimer timer_;
    int hue_ = 0;
};

}  // namespace

class WaylandFramesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(WaylandClient::QtDisplay(), "not on Qt's Wayland platform (run by tests/support/on_weston.sh)");
        holdMs_ = Symbol("kvadriks_frame_hold_ms");
        held_ = Symbol("kvadriks_frames_held");
        holding_ = Symbol("kvadriks_frame_holding");
        QVERIFY2(holdMs_ && held_ && holding_, "framehold is not preloaded");
        ToolboxStartup();  // as the program starts
    }

    // Each way a window goes, each time while the frame thread holds the
    // window's callback. A round where the hold ended before the window went
    // (the machine busy) proves nothing and is played again.
    void windowGoesWhileItsFrameIsAnswered_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("hidden") << "hide";
        QTest::newRow("closed") << "close";
        QTest::newRow("destroyed") << "delete";
        QTest::newRow("dialog accepted in its modal loop") << "accept";
    }
    void windowGoesWhileItsFrameIsAnswered() {
        QFETCH(QString, way);
        // Shorter than Qt's own wait for an answer (100 ms), after which it
        // would take the window for hidden.
        holdMs_->store(80);
        int met = 0;
        for (int round = 0; round < 30 && met < 3; ++round) {
            if (way == QLatin1String("accept"))
                met += AcceptedWhileHeld();
            else
                met += GoneWhileHeld(way);
            if (QTest::currentTestFailed()) return;
        }
        QVERIFY2(met == 3, qPrintable(QStringLiteral("the window went during a hold %1 times in 30").arg(met)));
    }

    // A window whose pictures have all been answered awaits nothing: it
    // goes at once, not after the longest wait.
    void idleWindowSettlesAtOnce() {
        if (!kQt64) QSKIP("from Qt 6.5 on a going window has nothing to wait for");
        holdMs_->store(0);
        const int before = held_->load();
        QWidget window;
        window.resize(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        QVERIFY(QTest::qWaitFor([&] { return held_->load() != before && holding_->load() == 0; }, 10000));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(SettleLastFrame(window.windowHandle(), 5000));
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    }

    // An answer that does not come within the wait leaves the wait at its
    // bound (a window the compositor does not draw).
    void waitEndsAtItsBound() {
        if (!kQt64) QSKIP("from Qt 6.5 on a going window has nothing to wait for");
        holdMs_->store(1500);
        Painting<QWidget> window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        QVERIFY(WaitForHold());
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!SettleLastFrame(window.windowHandle(), 200));
        const qint64 elapsed = waited.elapsed();
        // The frame thread is inside this hold until it ends; the holds after
        // it are short enough for the window's own wait as it goes.
        holdMs_->store(80);
        QVERIFY2(elapsed >= 200 && elapsed < 1400, qPrintable(QString::number(elapsed)));
        QVERIFY(QTest::qWaitFor([&] { return holding_->load() == 0; }, 10000));
    }

private:
    // Waits until the frame thread begins a hold; false after 10 s.
    bool WaitForHold() {
        const int before = held_->load();
        return QTest::qWaitFor([&] { return held_->load() != before; }, 10000);
    }

    // Whether the window went while its callback was held.
    int GoneWhileHeld(const QString& way) {
        QPointer<Painting<QWidget>> window = new Painting<QWidget>;
        window->setAttribute(Qt::WA_DeleteOnClose, way == QLatin1String("close"));
        window->show();
        if (!QTest::qWaitForWindowExposed(window, 10000)) {
            delete window;
            QTest::qFail("the window was never exposed", __FILE__, __LINE__);
            return 0;
        }
        const bool held = WaitForHold();
        const bool met = held && holding_->load() != 0;
        if (way == QLatin1String("hide")) {
            window->hide();
            delete window;
        } else if (way == QLatin1String("close")) {
            window->close();
        } else {
            delete window;
        }
        if (!held) QTest::qFail("no frame callback was answered in 10 s", __FILE__, __LINE__);
        if (!QTest::qWaitFor([&] { return window.isNull(); }, 10000))  // closed: deleted later
            QTest::qFail("the closed window was never deleted", __FILE__, __LINE__);
        return met;
    }

    // Whether the dialog was accepted, inside its modal loop, while its
    // callback was held.
    int AcceptedWhileHeld() {
        Painting<QDialog> dialog;
        const int before = held_->load();
        bool met = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
            if (held_->load() == before) return;
            met = holding_->load() != 0;
            dialog.accept();
        });
        watch.start(0);
        QTimer::singleShot(10000, &dialog, &QDialog::reject);  // no answer at all: the round fails below
        const int result = dialog.exec();
        if (result != QDialog::Accepted) QTest::qFail("no frame callback was answered in 10 s", __FILE__, __LINE__);
        return met;
    }

    std::atomic<int>* holdMs_ = nullptr;
    std::atomic<int>* held_ = nullptr;
    std::atomic<int>* holding_ = nullptr;
};

QTEST_MAIN(WaylandFramesTest)
#include "test_waylandwindows.moc"
