#include "keyboard/keystate.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The Russian layout's letters and the Latin keys they sit on.
struct KeyPlace {
    char16_t letter;
    char key;
};
constexpr KeyPlace kRussianLayout[] = {
    {u'Й', 'Q'}, {u'Ц', 'W'}, {u'У', 'E'}, {u'К', 'R'}, {u'Е', 'T'}, {u'Н', 'Y'}, {u'Г', 'U'}, {u'Ш', 'I'}, {u'Щ', 'O'},
    {u'З', 'P'}, {u'Ф', 'A'}, {u'Ы', 'S'}, {u'В', 'D'}, {u'А', 'F'}, {u'П', 'G'}, {u'Р', 'H'}, {u'О', 'J'}, {u'Л', 'K'},
    {u'Д', 'L'}, {u'Я', 'Z'}, {u'Ч', 'X'}, {u'С', 'C'}, {u'М', 'V'}, {u'И', 'B'}, {u'Т', 'N'}, {u'Ь', 'M'},
};

}  // namespace

KeyTracker::KeyTracker() {
    clock_.start();
    qApp->installEventFilter(this);
}

bool KeyTracker::IsDown(int vk) const {
    if (down_.count(vk)) return true;
    const auto it = released_.find(vk);
    return it != released_.end() && clock_.elapsed() - it->second < kTapMs;
}

int KeyTracker::VirtualKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as the virtual keys
    if (qtKey == Qt::Key_Shift) return VK_SHIFT;
    if (qtKey == Qt::Key_Escape) return VK_ESCAPE;
    const QChar upper = QChar(static_cast<char16_t>(qtKey)).toUpper();
    for (const KeyPlace& p : kRussianLayout)
        if (upper == QChar(p.letter)) return p.key;
    return 0;
}

bool KeyTracker::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // One key event reaches several objects on its way; the window's
            // copy is enough.
            if (!watched->isWidgetType()) break;
            auto* k = static_cast<QKeyEvent*>(e);
            const bool keypad = k->modifiers() & Qt::KeypadModifier;
            const int digit = keypad ? 0 : MainRowDigit(k->nativeScanCode());
            const int vk = digit ? digit : VirtualKey(k->key(), keypad);
            if (vk == 0) break;
            if (e->type() == QEvent::KeyPress)
                down_.insert(vk);
            else if (!k->isAutoRepeat() && down_.erase(vk))
                released_[vk] = clock_.elapsed();
            break;
        }
        case QEvent::ApplicationDeactivate:
            down_.clear();  // what happens elsewhere is not ours to see
            released_.clear();
            break;
        default: break;
    }
    return false;
}

KeyTracker& ProgramKeys() {
    static KeyTracker tracker;
    return tracker;
}
