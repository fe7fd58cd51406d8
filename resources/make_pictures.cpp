// Draws the program's pictures. Run it from this folder after changing a
// drawing:  QT_QPA_PLATFORM=offscreen build/.../make_pictures resources/pictures
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBlue(0, 0, 255), kFuchsia(255, 0, 255), kLime(0, 255, 0), kRed(255, 0, 0), kYellow(255, 255, 0);

QImage Canvas(int w, int h) { return QImage(w, h, QImage::Format_RGB888); }

void Grid(QPainter& p, QPoint origin, int columns, int rows, int cell, QPoint lit, QColor litColor) {
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            p.fillRect(origin.x() + c * cell, origin.y() + r * cell, cell - 1, cell - 1,
                       QPoint(c, r) == lit ? litColor : kBlue);
}

void OutlinedText(QPainter& p, const QRect& box, const QString& text, QFont font, QColor fill) {
    QPainterPath path;
    const QFontMetrics fm(font);
    const int x = box.x() + (box.width() - fm.horizontalAdvance(text)) / 2;
    path.addText(x, box.y() + fm.ascent(), font, text);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.fillPath(path, fill);
}

// The help picture: a small field, one square lit. White is see-through.
QImage Help() {
    QImage img = Canvas(80, 80);
    img.fill(Qt::white);
    QPainter p(&img);
    Grid(p, {4, 4}, 3, 3, 24, {1, 1}, kFuchsia);
    return img;
}

QImage Title() {
    QImage img = Canvas(400, 300);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(12, 24, 84));
    sky.setColorAt(1, QColor(40, 90, 200));
    p.fillRect(img.rect(), sky);
    // A field of squares behind the title, one of them lit the longest.
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 7; ++r) {
            const bool lit = (c == 7 && r == 1) || (c == 2 && r == 5);
            p.fillRect(8 + c * 39, 12 + r * 40, 34, 34, lit ? (c == 7 ? kFuchsia : kLime) : QColor(0, 0, 255, 200));
        }
    // The band from y 105 to 155 stays free for the closing message.
    p.fillRect(QRect(20, 14, 360, 86), QColor(255, 255, 255, 210));
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPixelSize(64);
    big.setBold(true);
    OutlinedText(p, QRect(20, 18, 360, 70), QString::fromUtf8("Квадрикс"), big, kRed);
    p.fillRect(QRect(20, 236, 360, 34), QColor(255, 255, 255, 210));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(17);
    p.setPen(QColor(12, 24, 84));
    p.setFont(small);
    p.drawText(QRect(20, 236, 360, 34), Qt::AlignCenter, QString::fromUtf8("Какой квадрат горел дольше всех?"));
    return img;
}

// The card's picture: the team's emblem, four squares of the game.
QImage Card() {
    QImage img = Canvas(205, 256);
    QPainter p(&img);
    QLinearGradient bg(0, 0, 205, 256);
    bg.setColorAt(0, QColor(230, 236, 250));
    bg.setColorAt(1, QColor(170, 190, 235));
    p.fillRect(img.rect(), bg);
    const QColor colours[4] = {kBlue, kFuchsia, kLime, kYellow};
    for (int i = 0; i < 4; ++i) p.fillRect(38 + (i % 2) * 66, 30 + (i / 2) * 66, 62, 62, colours[i]);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(20);
    f.setBold(true);
    OutlinedText(p, QRect(0, 180, 205, 30), QString::fromUtf8("команда"), f, QColor(12, 24, 84));
    OutlinedText(p, QRect(0, 208, 205, 30), QString::fromUtf8("Квадрикс"), f, kRed);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok = Help().save(out.filePath(QStringLiteral("help.png"))) &&
                    Title().save(out.filePath(QStringLiteral("title.png"))) &&
                    Card().save(out.filePath(QStringLiteral("card.png")));
    return ok ? 0 : 1;
}
