// Draws the program's pictures and its icons. Run it after changing a
// drawing:  QT_QPA_PLATFORM=offscreen build/.../make_pictures resources/pictures
// (the icons land in resources/icons: PNG sizes, SVG and the Windows .ico).
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <vector>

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

// The program's icon: a small field of squares on a dark tile, one lit, one
// judged right. One list of shapes, in units of a 256-unit square, draws
// both the PNG sizes and the SVG.
struct IconShape {
    QRectF box;
    qreal radius;
    QColor colour;
};

std::vector<IconShape> IconShapes() {
    std::vector<IconShape> shapes = {{QRectF(8, 8, 240, 240), 40, QColor(12, 24, 84)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QColor colour = r == 1 && c == 1 ? kFuchsia : r == 0 && c == 2 ? kLime : kBlue;
            shapes.push_back({QRectF(34 + c * 64, 34 + r * 64, 60, 60), 6, colour});
        }
    return shapes;
}

QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    p.setPen(Qt::NoPen);
    for (const IconShape& s : IconShapes()) {
        p.setBrush(s.colour);
        p.drawRoundedRect(s.box, s.radius, s.radius);
    }
    return img;
}

QByteArray IconSvg() {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    for (const IconShape& s : IconShapes())
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                   .arg(s.box.x())
                   .arg(s.box.y())
                   .arg(s.box.width())
                   .arg(s.box.height())
                   .arg(s.radius)
                   .arg(s.colour.name())
                   .toUtf8();
    return svg + "</svg>\n";
}

// The Windows icon file: one PNG-compressed image per size (read by every
// Windows that Qt 6 runs on). Qt's own ICO writer stores a single image.
QByteArray IconIco(const std::vector<int>& sizes) {
    std::vector<QByteArray> pngs;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Icon(size).save(&buffer, "PNG");
        pngs.push_back(png);
    }
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());  // reserved, type 1 = icon, count
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto side = static_cast<quint8>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(pngs[i].size()) << offset;
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) out.writeRawData(png.constData(), static_cast<int>(png.size()));
    return ico;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok = Help().save(out.filePath(QStringLiteral("help.png"))) &&
                    Title().save(out.filePath(QStringLiteral("title.png"))) &&
                    Card().save(out.filePath(QStringLiteral("card.png")));
    // The icons go beside the pictures, in icons/.
    QDir icons(out.filePath(QStringLiteral("../icons")));
    bool iconsOk = icons.exists() || QDir().mkpath(icons.path());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        iconsOk = iconsOk && Icon(size).save(icons.filePath(QStringLiteral("kvadriks-%1.png").arg(size)));
    QFile svg(icons.filePath(QStringLiteral("kvadriks.svg")));
    iconsOk = iconsOk && svg.open(QIODevice::WriteOnly) && svg.write(IconSvg()) > 0;
    QFile ico(icons.filePath(QStringLiteral("kvadriks.ico")));
    iconsOk = iconsOk && ico.open(QIODevice::WriteOnly) && ico.write(IconIco({16, 24, 32, 48, 64, 256})) > 0;
    return ok && iconsOk ? 0 : 1;
}
