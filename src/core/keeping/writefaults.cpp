/*
 * Turns a failed write into a message for the player. The first failure of a kind goes to standard
 * error and then to Tell, if one is set; later ones of that kind are dropped, even when they name
 * another file.
 */
#include "keeping/writefaults.h"

#include <cstdio>

#include "text/format.h"
#include "text/shown.h"

Text WriteFaults::Message(Kind kind, const platform::FilePath& file) {
    switch (kind) {
        case Kind::History:
            return Format(
                "Не удалось записать историю игр в файл %s. Игра продолжается: строки, которые не удалось "
                "записать, программа хранит и записывает снова, пока это не получится."_w,
                {Arg(ShownPath(file))});
        case Kind::HistoryHeld:
            return Format(
                "Не удалось записать историю игр в файл %s: папку с ним держит другая программа. Игра "
                "продолжается: строки, которые не удалось записать, программа хранит и записывает снова, пока "
                "это не получится, а при выходе дописывает их в конец файла."_w,
                {Arg(ShownPath(file))});
        case Kind::Settings:
            return Format("Не удалось сохранить параметры в файл %s. Действуют прежние параметры."_w,
                          {Arg(ShownPath(file))});
    }
    return {};
}

void WriteFaults::Failed(Kind kind, const platform::FilePath& file) {
    // The kind's numeric value is the index, so a History failure does not silence a later
    // HistoryHeld or Settings one.
    bool& told = told_[static_cast<std::size_t>(kind)];
    if (told) return;
    // Set before Tell runs, so a failure of the same kind arriving during that call returns early.
    told = true;
    const Text message = Message(kind, file);
    std::fprintf(stderr, "kvadriks: %s\n", TerminalText(message).c_str());
    std::fflush(stderr);
    if (Tell) Tell(message);
}
