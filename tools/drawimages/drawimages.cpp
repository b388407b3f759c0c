// Draws every picture of the program's resources into the folder given as argument.
// Run it after changing a picture and commit what it writes to image/.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>
#include <cmath>
#include <cstdio>

namespace {

// A palette shared by the drawings, so changing one colour alters each picture that uses it. Mid
// serves subdued looks such as the closed eye and tick_OFF.png, Accent the highlighted ones such
// as the hover arrows and tick.png.
const QColor Body(57, 57, 57);
const QColor Frame(34, 34, 34);
const QColor Light(220, 220, 220);
const QColor Mid(150, 150, 150);
const QColor Accent(0, 170, 230);
const QColor Red(200, 50, 50);
const QColor Green(60, 170, 90);
const QColor Amber(235, 170, 40);
// Inks for the pictures shown on the light grey title bars and buttons and on the red close button.
const QColor DeepBlue(0, 60, 130);
const QColor CloseInk(40, 12, 18);

using Drawing = std::function<void(QPainter &, const QSizeF &)>;

// Drawings work in pixels, with the origin at the top left and y growing downwards, and get the
// canvas size as their second argument.
QImage draw(int width, int height, const Drawing &drawing)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this the parts a drawing leaves out would
    // show garbage instead of being transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter, QSizeF(width, height));
    return image;
}

// The round caps matter beyond looks: they make drawPoint() leave a round dot as wide as the pen,
// which the exclamation marks rely on.
QPen pen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void cross(QPainter &p, const QSizeF &s, const QColor &colour, qreal widthShare = 0.1)
{
    // The margin comes from the width alone, so the canvas should be square. At 24 pixels it is
    // 6.72, and the strokes run from 6.72 to 17.28 with a pen 2.4 wide.
    const qreal m = s.width() * 0.28;
    p.setPen(pen(colour, s.width() * widthShare));
    p.drawLine(QPointF(m, m), QPointF(s.width() - m, s.height() - m));
    p.drawLine(QPointF(s.width() - m, m), QPointF(m, s.height() - m));
}

// The logo's mark, a fading wave, in a square of side h whose left edge is at x.
void wave(QPainter &p, qreal x, qreal h, const QColor &colour, qreal width)
{
    QPolygonF line;
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        // Two full sine periods, whose height fades from 0.3 h to 0.12 h as t goes from 0 to 1.
        // The minus sign makes the first swing go up. With h = 36 the first crest, at i = 5, lies
        // near y = 18 - 10.8 * 0.925, about 8.
        line << QPointF(x + h * (0.1 + 0.75 * t), h / 2 - h * 0.3 * std::sin(t * 4 * M_PI) * (1 - t * 0.6));
    }
    p.setPen(pen(colour, width));
    p.drawPolyline(line);
}

void logo(QPainter &p, const QSizeF &s, const QString &text, const QColor &mark, const QColor &letters)
{
    const qreal h = s.height();
    wave(p, 0, h, mark, h / 12);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A size in pixels keeps the letters independent of the screen's resolution; a height of 36
    // gives int(19.8) = 19. Where the font is not installed, Qt substitutes another and the
    // picture changes.
    font.setPixelSize(int(h * 0.55));
    p.setFont(font);
    p.setPen(letters);
    // The text starts at x = h, clear of the wave, whose line ends at 0.85 h.
    p.drawText(QRectF(h * 1.0, 0, s.width() - h, h), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void fader(QPainter &p, const QSizeF &s, bool hover, bool horizontal)
{
    // The inset of one pixel keeps the outline, which is centred on the rectangle's edge, inside
    // the image.
    const QRectF r(1, 1, s.width() - 2, s.height() - 2);
    // The gradient runs along the longer side of the pictures, and the grip line is drawn across
    // its middle. At 30 x 48 that line is level at y = 24; at 48 x 30 it is upright at x = 24.
    QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
    g.setColorAt(0, hover ? QColor(120, 200, 240) : QColor(200, 200, 200));
    g.setColorAt(0.5, hover ? Accent : QColor(110, 110, 110));
    g.setColorAt(1, hover ? QColor(120, 200, 240) : QColor(200, 200, 200));
    p.setPen(pen(Frame, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(pen(hover ? Qt::white : Frame, 2));
    if (horizontal)
        p.drawLine(QPointF(s.width() / 2, 4), QPointF(s.width() / 2, s.height() - 4));
    else
        p.drawLine(QPointF(4, s.height() / 2), QPointF(s.width() - 4, s.height() / 2));
}

void speaker(QPainter &p, const QSizeF &s, bool muted, const QColor &ink)
{
    // Heights are shares of the width too, so a canvas that is not square would distort the
    // placing.
    const qreal w = s.width();
    QPolygonF body;
    body << QPointF(w * 0.1, w * 0.38) << QPointF(w * 0.3, w * 0.38) << QPointF(w * 0.52, w * 0.18)
         << QPointF(w * 0.52, w * 0.82) << QPointF(w * 0.3, w * 0.62) << QPointF(w * 0.1, w * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(body);
    if (muted) {
        p.setPen(pen(ink, w / 10));
        p.drawLine(QPointF(w * 0.62, w * 0.36), QPointF(w * 0.9, w * 0.64));
        p.drawLine(QPointF(w * 0.9, w * 0.36), QPointF(w * 0.62, w * 0.64));
    } else {
        p.setPen(pen(ink, w / 14));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -60 and spanning 120 degrees opens both sound waves evenly to the right.
        p.drawArc(QRectF(w * 0.35, w * 0.3, w * 0.4, w * 0.4), -60 * 16, 120 * 16);
        p.drawArc(QRectF(w * 0.25, w * 0.15, w * 0.65, w * 0.7), -60 * 16, 120 * 16);
    }
}

void eye(QPainter &p, const QSizeF &s, bool open)
{
    const qreal w = s.width();
    QPainterPath lid;
    lid.moveTo(w * 0.08, w * 0.5);
    // A quadratic curve reaches halfway to its control point. The open lid therefore peaks at
    // 0.275 w, while the closed one has its control point level with its ends and becomes a
    // straight line.
    lid.quadTo(w * 0.5, open ? w * 0.05 : w * 0.5, w * 0.92, w * 0.5);
    lid.quadTo(w * 0.5, w * 0.95, w * 0.08, w * 0.5);
    p.setPen(pen(open ? Light : Mid, w / 12));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    if (open) {
        p.setPen(Qt::NoPen);
        p.setBrush(Light);
        p.drawEllipse(QPointF(w * 0.5, w * 0.5), w * 0.14, w * 0.14);
    } else {
        // Still uses the pen set for the lid, so the stroke matches it in colour and width.
        p.drawLine(QPointF(w * 0.15, w * 0.85), QPointF(w * 0.85, w * 0.15));
    }
}

void arrow(QPainter &p, const QSizeF &s, const QColor &colour)
{
    // Unlike most shapes here, this one scales width and height separately. The tip has the
    // largest y, so the arrow points down.
    const qreal w = s.width(), h = s.height();
    QPolygonF triangle;
    triangle << QPointF(w * 0.2, h * 0.35) << QPointF(w * 0.8, h * 0.35) << QPointF(w * 0.5, h * 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(triangle);
}

void tick(QPainter &p, const QSizeF &s, const QColor &colour)
{
    const qreal w = s.width();
    p.setPen(pen(colour, w / 8));
    // Drawn as one polyline so that the corner gets the pen's round join.
    p.drawPolyline(QPolygonF() << QPointF(w * 0.2, w * 0.52) << QPointF(w * 0.42, w * 0.74) << QPointF(w * 0.82, w * 0.28));
}

// Paints a disc and then lets sign draw on top of it. The sign is told only the width, so the
// canvas must be square, and it has to set its own pen because none is active when it is called.
void badge(QPainter &p, const QSizeF &s, const QColor &colour, const std::function<void(QPainter &, qreal)> &sign)
{
    const qreal w = s.width();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(w * 0.06, w * 0.06, w * 0.88, w * 0.88));
    sign(p, w);
}

void exclamation(QPainter &p, qreal w)
{
    p.setPen(pen(Qt::white, w / 9));
    p.drawLine(QPointF(w * 0.5, w * 0.25), QPointF(w * 0.5, w * 0.56));
    // Becomes a dot w / 9 across, about 5.3 pixels at 48.
    p.drawPoint(QPointF(w * 0.5, w * 0.74));
}

void whiteCross(QPainter &p, qreal w)
{
    p.setPen(pen(Qt::white, w / 9));
    // Kept between 0.33 and 0.67 of the width, well inside the badge's disc.
    p.drawLine(QPointF(w * 0.33, w * 0.33), QPointF(w * 0.67, w * 0.67));
    p.drawLine(QPointF(w * 0.67, w * 0.33), QPointF(w * 0.33, w * 0.67));
}

void whiteTick(QPainter &p, qreal w)
{
    p.setPen(pen(Qt::white, w / 9));
    p.drawPolyline(QPolygonF() << QPointF(w * 0.28, w * 0.52) << QPointF(w * 0.44, w * 0.68) << QPointF(w * 0.72, w * 0.36));
}

void warnTriangle(QPainter &p, const QSizeF &s)
{
    const qreal w = s.width();
    QPolygonF triangle;
    triangle << QPointF(w * 0.5, w * 0.08) << QPointF(w * 0.94, w * 0.88) << QPointF(w * 0.06, w * 0.88);
    // An outline in the fill's own colour rounds the corners and widens the triangle by half the
    // pen, 1.5 pixels at 48.
    p.setPen(pen(Amber, w / 16));
    p.setBrush(Amber);
    p.drawPolygon(triangle);
    p.setPen(pen(Frame, w / 10));
    p.drawLine(QPointF(w * 0.5, w * 0.34), QPointF(w * 0.5, w * 0.6));
    p.drawPoint(QPointF(w * 0.5, w * 0.76));
}

void windowBox(QPainter &p, const QSizeF &s, bool restore)
{
    const qreal w = s.width();
    p.setPen(pen(Light, w / 14));
    p.setBrush(Qt::NoBrush);
    // Two outlines shifted by 0.14 w against each other. Nothing is filled, so both stay fully
    // visible where they overlap.
    if (restore) {
        p.drawRect(QRectF(w * 0.38, w * 0.24, w * 0.38, w * 0.38));
        p.drawRect(QRectF(w * 0.24, w * 0.38, w * 0.38, w * 0.38));
    } else {
        p.drawRect(QRectF(w * 0.26, w * 0.26, w * 0.48, w * 0.48));
    }
}

void chain(QPainter &p, const QSizeF &s)
{
    const qreal w = s.width();
    p.setPen(pen(Light, w / 10));
    p.setBrush(Qt::NoBrush);
    // The radius is half the height, which makes the ends half circles. The links share the strip
    // from 0.45 w to 0.55 w and so look joined.
    p.drawRoundedRect(QRectF(w * 0.1, w * 0.35, w * 0.45, w * 0.3), w * 0.15, w * 0.15);
    p.drawRoundedRect(QRectF(w * 0.45, w * 0.35, w * 0.45, w * 0.3), w * 0.15, w * 0.15);
}

// White, so that the toggle's own lit or dark look tells whether the input is on.
void power(QPainter &p, const QSizeF &s)
{
    const qreal w = s.width();
    p.setPen(pen(Qt::white, w / 8));
    p.setBrush(Qt::NoBrush);
    // Clear of the top of the button, where the lit look is at its brightest.
    p.drawArc(QRectF(w * 0.2, w * 0.3, w * 0.6, w * 0.6), 120 * 16, 300 * 16);
    // The arc runs from 120 degrees through 300 more to 60, which leaves a gap of 60 degrees
    // centred on the top. This stroke passes through that gap.
    p.drawLine(QPointF(w * 0.5, w * 0.25), QPointF(w * 0.5, w * 0.55));
}

void eqLogo(QPainter &p, const QSizeF &s)
{
    const qreal w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    const qreal heights[] = {0.4, 0.7, 0.55, 0.85, 0.5};
    // The count must match heights. Bars are 0.12 w wide and start 0.17 w apart, so the last ends
    // at 0.9 w, mirroring the left margin of 0.1 w. They stand 0.05 h above the bottom, which
    // leaves 0.1 h over the tallest.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(i % 2 ? Accent : Light);
        const qreal bar = h * heights[i];
        p.drawRect(QRectF(w * (0.1 + i * 0.17), h - bar - h * 0.05, w * 0.12, bar));
    }
}

// Reports a failure and returns false instead of stopping, so main() can go on with the remaining
// pictures.
bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text drawing needs a QGuiApplication, even though no window is opened.
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt removes its own options from argc
    // and argv. "drawimages -platform offscreen out" thus still counts as one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawimages <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates missing parent folders.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // One output file: its name, its size in pixels, and the drawing that receives this size as s.
    struct Picture
    {
        const char *name;
        int width;
        int height;
        Drawing drawing;
    };
    // A new picture needs only a row here. Some rows repeat a drawing at the same size, such as
    // error.png and failed.png, so that each name gets its own file.
    const QList<Picture> pictures = {
        {"Close.png", 24, 24, [](QPainter &p, const QSizeF &s) { cross(p, s, Light); }},
        {"Close_1.png", 20, 20, [](QPainter &p, const QSizeF &s) { cross(p, s, CloseInk, 0.15); }},
        {"Logo.png", 150, 36, [](QPainter &p, const QSizeF &s) { logo(p, s, QStringLiteral("MIROVA"), DeepBlue, Frame); }},
        // Every dialog shows it in a 25 x 25 label: the mark alone, drawn for that square.
        {"Logo_T.png", 25, 25, [](QPainter &p, const QSizeF &s) { wave(p, s.width() * 0.025, s.height(), DeepBlue, s.height() / 8); }},
        {"Logo_A.png", 200, 48, [](QPainter &p, const QSizeF &s) { logo(p, s, QStringLiteral("MIROVA DSP"), Accent, Light); }},
        {"Max.png", 24, 24, [](QPainter &p, const QSizeF &s) { windowBox(p, s, false); }},
        {"RMax.png", 24, 24, [](QPainter &p, const QSizeF &s) { windowBox(p, s, true); }},
        {"Min.png", 24, 24, [](QPainter &p, const QSizeF &s) {
             p.setPen(pen(Light, s.width() / 12));
             p.drawLine(QPointF(s.width() * 0.26, s.height() * 0.6), QPointF(s.width() * 0.74, s.height() * 0.6));
         }},
        {"Fader.png", 30, 48, [](QPainter &p, const QSizeF &s) { fader(p, s, false, false); }},
        {"Fader_hover.png", 30, 48, [](QPainter &p, const QSizeF &s) { fader(p, s, true, false); }},
        {"Fader_H.png", 48, 30, [](QPainter &p, const QSizeF &s) { fader(p, s, false, true); }},
        {"Fader_hover_H.png", 48, 30, [](QPainter &p, const QSizeF &s) { fader(p, s, true, true); }},
        {"mute_ON.png", 32, 32, [](QPainter &p, const QSizeF &s) { speaker(p, s, true, Qt::white); }},
        {"mute_OFF.png", 32, 32, [](QPainter &p, const QSizeF &s) { speaker(p, s, false, Frame); }},
        {"Switch_Show.png", 24, 24, [](QPainter &p, const QSizeF &s) { eye(p, s, true); }},
        {"Switch_Hide.png", 24, 24, [](QPainter &p, const QSizeF &s) { eye(p, s, false); }},
        {"Switch_Null.png", 24, 24, [](QPainter &p, const QSizeF &s) {
             p.setPen(pen(Mid, 2));
             p.drawEllipse(QRectF(4, 4, s.width() - 8, s.height() - 8));
         }},
        {"pull.png", 16, 16, [](QPainter &p, const QSizeF &s) { arrow(p, s, Light); }},
        {"pull_Hover.png", 16, 16, [](QPainter &p, const QSizeF &s) { arrow(p, s, Accent); }},
        {"pull_down.png", 16, 16, [](QPainter &p, const QSizeF &s) { arrow(p, s, Mid); }},
        {"pull_down_Hover.png", 16, 16, [](QPainter &p, const QSizeF &s) { arrow(p, s, Accent); }},
        {"tick.png", 16, 16, [](QPainter &p, const QSizeF &s) { tick(p, s, Accent); }},
        {"tick_OFF.png", 16, 16, [](QPainter &p, const QSizeF &s) { tick(p, s, Mid); }},
        {"Power_ON.png", 24, 24, [](QPainter &p, const QSizeF &s) { power(p, s); }},
        {"error.png", 48, 48, [](QPainter &p, const QSizeF &s) { badge(p, s, Red, whiteCross); }},
        {"failed.png", 48, 48, [](QPainter &p, const QSizeF &s) { badge(p, s, Red, whiteCross); }},
        {"updata_failed.png", 64, 64, [](QPainter &p, const QSizeF &s) { badge(p, s, Red, whiteCross); }},
        {"success.png", 48, 48, [](QPainter &p, const QSizeF &s) { badge(p, s, Green, whiteTick); }},
        {"updata_success.png", 64, 64, [](QPainter &p, const QSizeF &s) { badge(p, s, Green, whiteTick); }},
        {"remind.png", 48, 48, [](QPainter &p, const QSizeF &s) { badge(p, s, Accent, exclamation); }},
        {"warn.png", 48, 48, [](QPainter &p, const QSizeF &s) { warnTriangle(p, s); }},
        {"Link.png", 32, 32, [](QPainter &p, const QSizeF &s) { chain(p, s); }},
        {"EQ_Logo.png", 48, 32, [](QPainter &p, const QSizeF &s) { eqLogo(p, s); }},
    };

    bool ok = true;
    // save() stands before the && so that it runs even after an earlier failure; the other way
    // round, one failed file would skip the rest.
    for (const Picture &picture : pictures)
        ok = save(draw(picture.width, picture.height, picture.drawing), out.filePath(QString::fromLatin1(picture.name)), "PNG") && ok;

    // Kept out of the table because it is saved as ICO. The bars get only 0.9 of the height, 57.6
    // of 64, so they end at y = 54.7, clear of the plate's lower edge at 62.
    const QImage icon = draw(64, 64, [](QPainter &p, const QSizeF &s) {
        p.setPen(Qt::NoPen);
        p.setBrush(Body);
        p.drawRoundedRect(QRectF(2, 2, s.width() - 4, s.height() - 4), 10, 10);
        eqLogo(p, QSizeF(s.width(), s.height() * 0.9));
    });
    // Writing this format depends on Qt's ICO image plugin; without it save() fails and the exit
    // code becomes 1.
    ok = save(icon, out.filePath(QStringLiteral("Icon.ico")), "ICO") && ok;
    return ok ? 0 : 1;
}
