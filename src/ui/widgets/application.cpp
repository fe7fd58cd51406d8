#include "widgets/application.h"

namespace {
Text& Title() {
    static Text title;
    return title;
}
int hintHidePause = 2500;
}  // namespace

void SetApplicationTitle(std::string_view title) { Title() = Text(title); }

const Text& ApplicationTitle() { return Title(); }

void SetHintHidePause(int ms) { hintHidePause = ms; }
int HintHidePause() { return hintHidePause; }
