// Every text the game writes on the field, with where and how it stands:
// the welcome, the title, the captions of the judged squares and the result
// banners. The canvas records each text with the font and box it had.
#include "qt/imagecanvas.h"
#include "support/gamefixture.h"

namespace {

struct DrawnText {
    int x, y;
    Text text;
    Color font, box;
    int points;
    bool bold;
    bool operator==(const DrawnText&) const = default;
};

void PrintTo(const DrawnText& t, std::ostream* os) {
    *os << "(" << t.x << ", " << t.y << ") \"" << cp1251::ToUtf8(t.text) << "\" font " << std::hex << t.font << " box "
        << t.box << std::dec << " " << t.points << " pt" << (t.bold ? " bold" : "");
}

// Draws on a real image and notes every text with the canvas state it met.
class RecordingCanvas final : public FieldCanvas {
public:
    RecordingCanvas(int width, int height) : image(width, height) {}
    int Width() const override { return image.Width(); }
    int Height() const override { return image.Height(); }
    void SetPenColor(Color c) override { image.SetPenColor(c); }
    void SetPenWidth(int w) override { image.SetPenWidth(w); }
    void SetBrushColor(Color c) override {
        box_ = c;
        image.SetBrushColor(c);
    }
    void SetFontColor(Color c) override {
        font_ = c;
        image.SetFontColor(c);
    }
    void SetFontSize(int points) override {
        points_ = points;
        image.SetFontSize(points);
    }
    void SetFontBold(bool bold) override {
        bold_ = bold;
        image.SetFontBold(bold);
    }
    void Rectangle(int l, int t, int r, int b) override { image.Rectangle(l, t, r, b); }
    void TextOut(int x, int y, std::string_view text) override {
        texts.push_back({x, y, Text(text), font_, box_, points_, bold_});
        image.TextOut(x, y, text);
    }
    void Repaint() override {
        // The field's own font comes back: 8 points, regular, black.
        font_ = clBlack;
        points_ = 8;
        bold_ = false;
        box_ = clWhite;
        image.Repaint();
    }

    ImageCanvas image;
    std::vector<DrawnText> texts;

private:
    Color font_ = clBlack, box_ = clWhite;
    int points_ = 8;
    bool bold_ = false;
};

class FieldTexts : public GameFixture<RecordingCanvas> {
protected:
    // A game of 6 squares with three flashes, up to the answer: unless told,
    // 2 for 320 ms, 4 for 310 ms, 5 for 305 ms.
    void Play(std::initializer_list<std::pair<int, double>> flashes = {{2, 320.0}, {4, 310.0}, {5, 305.0}}) {
        random.Add({0});  // 3 flashes
        game.N2Click();
        for (auto [square, ms] : flashes) {
            random.Add({square, 50});
            game.Timer1Timer();
            clock.Advance(ms);
            game.Timer1Timer();
        }
    }
    // A press on the given square, what it draws alone.
    void Press(int pressed) {
        canvas.texts.clear();
        const TSquare& s = game.Squares()[static_cast<std::size_t>(pressed)];
        game.Label1MouseDown(s.Left + 1, s.Top + 1);
    }
    // Then a press on the given square, and the banner's tick.
    void PlayAndPress(int pressed) {
        Play();
        Press(pressed);
        game.Timer1Timer();
    }
    DrawnText Caption(int square, std::string_view text, Color box) const {
        const TSquare& s = game.Squares()[static_cast<std::size_t>(square)];
        return {s.Left + 3, s.Top + 5, Text(text), clYellow, box, 14, true};
    }
};

TEST_F(FieldTexts, Welcome) {
    game.Timer1Timer();
    EXPECT_EQ(canvas.texts, (std::vector<DrawnText>{
                                {105, 5, Text("Добро пожаловать в игру"_w), clBlue, clWhite, 18, false},
                                {65, 195, Text("Квадрикс"_w), clRed, clLime, 40, false},
                            }));
}

TEST_F(FieldTexts, VictoryCaptionsAndBanner) {
    game.Timer1Timer();
    PlayAndPress(2);
    EXPECT_EQ(canvas.texts, (std::vector<DrawnText>{
                                Caption(0, "0", clBlue),
                                Caption(1, "0", clBlue),
                                Caption(2, "320", clBlue),
                                Caption(3, "0", clBlue),
                                Caption(4, "310", clBlue),
                                Caption(5, "305", clBlue),
                                Caption(2, "320", clLime),
                                // The captions left the font bold: so is the banner.
                                {5, 0, Text("УРА! Вася!"_w), clBlue, clLime, 20, true},
                            }));
}

TEST_F(FieldTexts, DefeatCaptionsAndBanner) {
    game.Timer1Timer();
    PlayAndPress(4);
    EXPECT_EQ(canvas.texts, (std::vector<DrawnText>{
                                Caption(0, "0", clBlue),
                                Caption(1, "0", clBlue),
                                Caption(2, "320", clBlue),
                                Caption(3, "0", clBlue),
                                Caption(4, "310", clBlue),
                                Caption(5, "305", clBlue),
                                Caption(4, "310", clRed),
                                Caption(2, "320", clLime),
                                {5, 0, Text("Увы! Вася, Вы проиграли!"_w), clBlack, clRed, 18, true},
                            }));
}

// A time only sent (a compositor stood between and told nothing) carries a
// mark wherever it is shown after the answer; the history keeps the number.
TEST_F(FieldTexts, ATimeOnlySentIsMarked) {
    game.Timer1Timer();
    Play();
    const ::Flash& four = game.Flashes()[1];
    screen.Shown(four.shownFrame, four.shownAt, TimeSource::Sent);  // the dark edge stays the server's
    Press(4);
    EXPECT_EQ(canvas.texts, (std::vector<DrawnText>{
                                Caption(0, "0", clBlue),
                                Caption(1, "0", clBlue),
                                Caption(2, "320", clBlue),
                                Caption(3, "0", clBlue),
                                Caption(4, "~310", clBlue),
                                Caption(5, "305", clBlue),
                                Caption(4, "~310", clRed),
                                Caption(2, "320", clLime),
                            }));
    EXPECT_EQ(host.history.back(), Text("   Поражение! Правильный ответ 2 (320 мс), а не 4 (310 мс)!"_w));
}

// A square lit as long as the right one says so by a sign before its time,
// whatever colour its verdict gives it; the right one carries no sign.
TEST_F(FieldTexts, AnEqualTimeCarriesTheSign) {
    game.Timer1Timer();
    Play({{2, 320.0}, {4, 320.0}, {5, 305.0}});
    Press(4);
    EXPECT_EQ(canvas.texts, (std::vector<DrawnText>{
                                Caption(0, "0", clBlue),
                                Caption(1, "0", clBlue),
                                Caption(2, "320", clBlue),
                                Caption(3, "0", clBlue),
                                Caption(4, "=320", clBlue),
                                Caption(5, "305", clBlue),
                                Caption(4, "=320", clRed),
                                Caption(2, "320", clLime),
                            }));
    EXPECT_EQ(host.history.back(), Text("   Поражение! Правильный ответ 2 (320 мс), а не 4 (320 мс)!"_w));
}

// Both marks: equal, and only sent.
TEST_F(FieldTexts, AnEqualTimeOnlySentCarriesBothMarks) {
    game.Timer1Timer();
    Play({{2, 320.0}, {4, 320.0}, {5, 305.0}});
    const ::Flash& four = game.Flashes()[1];
    screen.Shown(four.shownFrame, four.shownAt, TimeSource::Sent);
    Press(2);
    ASSERT_GE(canvas.texts.size(), 5u);
    EXPECT_EQ(canvas.texts[4], Caption(4, "=~320", clBlue));
}

}  // namespace
