#include "curvescene.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QColor CurrentCurveColor(200, 200, 200);
const QColor GreyCurveColor(125, 125, 125);
const QColor DotColor(0, 135, 255);
const QColor HaloColor(0, 120, 255);
const QColor HandleColor(2, 136, 255);
const QColor BypassColor(255, 255, 255, 100);

// Ink of antialiased edges, pens and glyphs reaches this far beyond the shapes and text boxes.
constexpr double MarkMargin = 8.0;
// The current curve's 2-pixel pen with its square caps and antialiased edges, and the fill's edges.
constexpr double CurveInkMargin = 3.0;

QString gridFamily()
{
    return QStringLiteral("Norasi");
}

QString dotFamily()
{
    return QStringLiteral("Microsoft YaHei");
}

// A tiny view must not ask for a font of no pixels.
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(qMax(1, pixels));
    return font;
}

QString pointLabel(int key)
{
    if (key == CurveScene::HighPassPoint)
        return QStringLiteral("H");
    if (key == CurveScene::LowPassPoint)
        return QStringLiteral("L");
    return QString::number(key + 1);
}

QColor haloStop(int alpha)
{
    QColor color = HaloColor;
    color.setAlpha(qBound(0, alpha, 255));
    return color;
}

// The first sample and every later one that lies right of the last one taken.
QVector<QPointF> risingSamples(const QVector<QPointF> &samples)
{
    QVector<QPointF> points;
    if (samples.isEmpty())
        return points;
    points.append(samples.first());
    for (int index = 1; index < samples.size(); ++index) {
        if (samples.at(index).x() > points.last().x())
            points.append(samples.at(index));
    }
    return points;
}

// Rows this far beyond the plot are never painted, not even by a 2-pixel pen's caps and joins.
constexpr double HiddenMargin = 3.0;

int sideOutside(const QPointF &point, const QRectF &plot)
{
    if (point.y() < plot.top() - HiddenMargin)
        return -1;
    if (point.y() > plot.bottom() + HiddenMargin)
        return 1;
    return 0;
}

// Whether a curve's path leaves out one of its rising points: one that lies beyond a side of
// the plot with both its neighbours. The straight line that replaces such a run stays on that
// side too, so no visible row sees a different edge, and a curve far off the plot costs the
// rasteriser nothing. The first and the last point are always in.
bool leftOutOfPath(const QVector<QPointF> &points, int index, const QRectF &plot)
{
    if (index <= 0 || index + 1 >= points.size())
        return false;
    const int side = sideOutside(points.at(index), plot);
    return side != 0 && sideOutside(points.at(index - 1), plot) == side
        && sideOutside(points.at(index + 1), plot) == side;
}

// Lines to every point after the first that the path keeps.
void appendVisible(QPainterPath &path, const QVector<QPointF> &points, const QRectF &plot)
{
    for (int index = 1; index < points.size(); ++index) {
        if (!leftOutOfPath(points, index, plot))
            path.lineTo(points.at(index));
    }
}

QPainterPath buildCurvePath(const QVector<QPointF> &samples, const QRectF &plot)
{
    const QVector<QPointF> points = risingSamples(samples);
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.reserve(points.size());
    path.moveTo(points.first());
    appendVisible(path, points, plot);
    return path;
}

// Reuses the target's pixels when it already has the source's size and format.
void copyInto(QImage &target, const QImage &source)
{
    if (target.size() != source.size() || target.format() != source.format()
        || target.devicePixelRatio() != source.devicePixelRatio()) {
        target = source.copy();
        return;
    }
    std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
}

// The pixels of a rectangle of the source go to the same place in the target, or to at.
void copyPixels(QImage &target, const QImage &source, const QRect &from, const QPoint &at)
{
    const size_t bytes = size_t(from.width()) * size_t(source.depth() / 8);
    const size_t fromOffset = size_t(from.x()) * size_t(source.depth() / 8);
    const size_t toOffset = size_t(at.x()) * size_t(target.depth() / 8);
    for (int row = 0; row < from.height(); ++row)
        std::memcpy(target.scanLine(at.y() + row) + toOffset, source.constScanLine(from.y() + row) + fromOffset, bytes);
}

void clearLayer(QImage &layer, const QSize &size, qreal ratio)
{
    if (layer.size() != size || layer.devicePixelRatio() != ratio
        || layer.format() != QImage::Format_ARGB32_Premultiplied) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
    }
    layer.fill(Qt::transparent);
}

qint64 exactKey(double value)
{
    qint64 key;
    std::memcpy(&key, &value, sizeof key);
    return key;
}

// A step redraws the current curve where it moved by more than this, in the picture's own
// pixels: an antialiased edge's shade off by a sixteenth at most, for the stroke's last quarter
// second.
constexpr double StepTolerance = 1.0 / 16;
// The pixels of a column come from the part of the curve within the pen's half width, its
// square cap and the antialiased edge of it; beyond this the rest of the curve adds the same
// winding whatever it looks like.
constexpr double ColumnMargin = 4.0;

// The last of the elements [from, to) at or left of x, or from; their x rises.
int lastAtOrLeft(const QPainterPath &path, int from, int to, double x)
{
    int low = from;
    int high = to - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (path.elementAt(middle).x <= x)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The first of the elements [from, to) at or right of x, or to - 1.
int firstAtOrRight(const QPainterPath &path, int from, int to, double x)
{
    int low = from;
    int high = to - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (path.elementAt(middle).x >= x)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The point at x of the line from a to b, or the nearer end when x is not between them.
QPointF pointAt(const QPointF &a, const QPointF &b, double x)
{
    if (x <= a.x())
        return a;
    if (x >= b.x())
        return b;
    return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
}

// The part of a rising line strip over the columns from to to, cut at from and to: a line
// that runs far off the plot to a point far away is cut where the part ends, so the
// rasteriser walks the part's columns only.
QPainterPath curvePart(const QPainterPath &curve, double from, double to)
{
    const int count = curve.elementCount();
    const int first = lastAtOrLeft(curve, 0, count, from);
    const int last = firstAtOrRight(curve, 0, count, to);
    if (first == last)
        return QPainterPath(curve.elementAt(first));
    QPainterPath part(pointAt(curve.elementAt(first), curve.elementAt(first + 1), from));
    for (int index = first + 1; index < last; ++index)
        part.lineTo(curve.elementAt(index));
    part.lineTo(pointAt(curve.elementAt(last - 1), curve.elementAt(last), to));
    return part;
}

// The part of a fill of buildFillPath over the columns from to to: from the 0 dB line to the
// curve and back to the line, with the fill's own ends where the part reaches them and cut
// at from and to where it does not.
QPainterPath fillPart(const QPainterPath &fill, double from, double to)
{
    const int count = fill.elementCount();
    const int curveBegin = 2;
    const int curveEnd = count - 2;
    if (curveEnd <= curveBegin)
        return fill;
    const double mid = fill.elementAt(0).y;
    int first = lastAtOrLeft(fill, curveBegin, curveEnd, from);
    const int last = firstAtOrRight(fill, curveBegin, curveEnd, to);
    QPainterPath part;
    if (fill.elementAt(first).x > from) {
        part.moveTo(fill.elementAt(0));
        part.lineTo(fill.elementAt(1));
        part.lineTo(fill.elementAt(curveBegin));
    } else {
        const QPointF cut = pointAt(fill.elementAt(first), fill.elementAt(first + 1), from);
        part.moveTo(cut.x(), mid);
        part.lineTo(cut);
    }
    const double start = part.elementAt(0).x;
    for (int index = first + 1; index < last; ++index)
        part.lineTo(fill.elementAt(index));
    if (fill.elementAt(last).x < to) {
        if (last > first)
            part.lineTo(fill.elementAt(last));
        part.lineTo(fill.elementAt(curveEnd));
    } else {
        const QPointF end = pointAt(fill.elementAt(last - 1), fill.elementAt(last), to);
        part.lineTo(end);
        part.lineTo(end.x(), mid);
    }
    part.lineTo(start, mid);
    return part;
}

void prepareCurvePainter(QPainter &painter, const QRectF &clip)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
}

} // namespace

bool CurveScene::Grid::operator==(const Grid &other) const
{
    return size == other.size && ratio == other.ratio && geometry == other.geometry && background == other.background
        && grid == other.grid && mainGrid == other.mainGrid && label == other.label;
}

bool CurveScene::Grid::isEmpty() const
{
    return (size * ratio).isEmpty();
}

bool CurveScene::isBand(int point)
{
    return point >= 0 && point < BandCount;
}

QColor CurveScene::channelColor(int key)
{
    static const QColor colors[ChannelCount] = {
        QColor(211, 28, 74),   QColor(59, 163, 73),  QColor(232, 207, 29),  QColor(223, 121, 49),
        QColor(133, 32, 166),  QColor(66, 195, 226), QColor(218, 50, 212),  QColor(175, 219, 67),
        QColor(228, 172, 195), QColor(66, 141, 135), QColor(143, 92, 40),   QColor(233, 229, 185),
        QColor(128, 0, 0),     QColor(157, 234, 178), QColor(118, 120, 7),  QColor(0, 0, 117),
    };
    if (key >= 0 && key < ChannelCount)
        return colors[key];
    if (key == HighPassPoint)
        return CurrentCurveColor;
    return Qt::black;
}

// The handles sit 4 pixels further out from the point for every whole 20 Q indexes.
CurveScene::QHandles CurveScene::qHandles(float x, float y, double gain, int qIndex, int dotDiameter)
{
    const int h = dotDiameter;
    const int offset = qIndex / 20 * 4;
    const double side = 0.4 * h;
    const double top = gain > 5 ? y + 0.9 * h : y - 0.9 * h;
    return {QRectF(x - offset - 0.9 * h, top, side, side), QRectF(x + offset + 0.5 * h, top, side, side)};
}

QRectF CurveScene::squareAround(const QPointF &centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

void CurveScene::setGrid(const Grid &grid)
{
    m_grid = grid;
    m_marks.clear();
    if (grid.isEmpty()) {
        // Nothing to show: the images go, and a grid of a size again draws every one afresh.
        m_pending = Pending::Nothing;
        m_below = Layer();
        m_above = Layer();
        m_overlay = Layer();
        m_picture = Layer();
        m_drawnGrid = Grid();
        return;
    }
    m_pending = Pending::Grid;
}

bool CurveScene::hasGrid() const
{
    return !m_grid.isEmpty();
}

// The picture is drawn at the size of the view in the image's own pixels, from the grid up.
bool CurveScene::coversOpaquely() const
{
    const QSizeF exact = QSizeF(m_grid.size) * m_grid.ratio;
    return hasGrid() && m_grid.background.alpha() == 255 && exact == QSizeF(m_grid.size * m_grid.ratio);
}

void CurveScene::setScene(const Scene &scene)
{
    m_scene = scene;
    m_pending = Pending::Scene;
    // The new picture covers every pixel, and whatever was drawn over the old one.
    m_marks.clear();
}

void CurveScene::setCurves(const Scene &scene)
{
    setScene(scene);
    m_pending = Pending::Curves;
}

void CurveScene::addMark(const Mark &mark)
{
    m_marks.push_back(mark);
}

// A paint clipped to one rectangle copies that rectangle of the picture alone.
QRect CurveScene::drawStep()
{
    if (m_pending != Pending::Scene || !m_scene.step || m_grid != m_drawnGrid || m_grid.ratio != 1)
        return QRect();
    m_composed = QRect();
    m_composedWhole = false;
    drawPending();
    if (m_composedWhole || m_picture.image.isNull())
        return QRect();
    QRect area = m_composed | m_paintedMarks;
    if (!m_marks.empty())
        area |= marksArea();
    return area;
}

// The marks are drawn over the picture for this paint only: the picture stays as it was
// composed, so a pulse of the current point costs the marks and no composing.
void CurveScene::paint(QPainter &painter)
{
    drawPending();
    m_composed = QRect();
    QImage &picture = m_picture.image;
    if (picture.isNull())
        return;
    if (m_marks.empty()) {
        m_paintedMarks = QRect();
        painter.drawImage(0, 0, picture);
        return;
    }
    const QRect area = marksArea();
    m_paintedMarks = area;
    const QImage under = picture.copy(area);
    for (const Mark &mark : m_marks)
        drawMark(mark);
    painter.drawImage(0, 0, picture);
    copyPixels(picture, under, under.rect(), area.topLeft());
}

void CurveScene::drawPending()
{
    if (m_pending == Pending::Nothing)
        return;
    noteGridDrawn();
    switch (m_pending) {
    case Pending::Nothing:
        break;
    case Pending::Grid:
        drawGrid(m_picture.image);
        m_picture.source.clear();
        break;
    case Pending::Scene:
        drawScene();
        break;
    case Pending::Curves:
        calcCurves();
        updateFillPath();
        composeCurves(hasCurvesAbove() ? m_above.image : QImage(), QRect());
        m_picture.source.clear();
        break;
    }
    m_pending = Pending::Nothing;
}

// Every image drawn from an older grid is drawn again.
void CurveScene::noteGridDrawn()
{
    if (m_drawnGrid == m_grid)
        return;
    m_drawnGrid = m_grid;
    ++m_gridVersion;
}

void CurveScene::drawGrid(QImage &target) const
{
    const Grid &grid = m_drawnGrid;
    // Opaque images reach the screen as a plain copy.
    const QImage::Format format =
        grid.background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const QSize size = grid.size * grid.ratio;
    if (target.size() != size || target.format() != format || target.devicePixelRatio() != grid.ratio) {
        target = QImage(size, format);
        target.setDevicePixelRatio(grid.ratio);
    }
    target.fill(grid.background);
    QPainter painter(&target);
    QFont font(gridFamily());
    font.setPointSize(63);
    font.setPixelSize(qMax(1, int(grid.size.height() / 12 * 0.6)));
    painter.setFont(font);
    drawLevelGrid(painter);
    drawFrequencyGrid(painter);
}

void CurveScene::drawLevelGrid(QPainter &painter) const
{
    const Grid &grid = m_drawnGrid;
    const CurveResponse::Geometry &geometry = grid.geometry;
    const QPen labelPen(grid.label, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const float step = float(3 * geometry.pixelsPerDb);
    float y = CurveResponse::Top;
    for (int level = 12; level >= -12; level -= 3) {
        painter.setPen(labelPen);
        const QString text = level > 0 ? QStringLiteral("+%1").arg(level) : QString::number(level);
        painter.drawText(QRectF(CurveResponse::Left - 30, y - 10, 25, 25), Qt::AlignRight | Qt::AlignVCenter, text);
        const bool main = level % 12 == 0;
        painter.setPen(QPen(main ? grid.mainGrid : grid.grid, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(CurveResponse::Left, int(y), CurveResponse::Left + geometry.plotWidth, int(y));
        y += step;
    }
}

void CurveScene::drawFrequencyGrid(QPainter &painter) const
{
    const Grid &grid = m_drawnGrid;
    const CurveResponse::Geometry &geometry = grid.geometry;
    const int bottom = int(geometry.dbToY(-12));
    const auto line = [&](int x, const QColor &color) {
        painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(x, CurveResponse::Top, x, bottom);
    };
    const auto lineAt = [&](double freq) { return int(geometry.freqToX(freq)); };
    line(lineAt(20), grid.mainGrid);
    for (int decade = 10; decade <= 1000; decade *= 10) {
        for (int multiple = decade == 10 ? 3 : 2; multiple <= 10; ++multiple)
            line(lineAt(decade * multiple), grid.grid);
    }
    const QStringList labels = {"20", "50", "100", "200", "500", "1K", "2K", "5K", "10K"};
    const int labelFreqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    for (int index = 0; index < labels.size(); ++index)
        drawFrequencyLabel(painter, lineAt(labelFreqs[index]), labels.at(index));
    const int rightEdge = CurveResponse::Left + geometry.plotWidth;
    if (geometry.maxFreq == 20000) {
        line(rightEdge, grid.mainGrid);
        drawFrequencyLabel(painter, rightEdge, QStringLiteral("20K"));
    } else if (geometry.maxFreq == 40000) {
        line(lineAt(20000), grid.grid);
        drawFrequencyLabel(painter, lineAt(20000), QStringLiteral("20K"));
        line(rightEdge, grid.mainGrid);
        drawFrequencyLabel(painter, rightEdge, QStringLiteral("40K"));
    }
}

void CurveScene::drawFrequencyLabel(QPainter &painter, int x, const QString &text) const
{
    const Grid &grid = m_drawnGrid;
    painter.setPen(QPen(grid.label, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPointF centre(x, grid.geometry.dbToY(-12) + 10);
    painter.drawText(QRectF(centre.x() - 20, centre.y() - 7.5, 40, 15), Qt::AlignCenter, text);
}

void CurveScene::calcCurves()
{
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (channel == m_scene.channel || (m_scene.shown & (1u << channel)))
            calcCurve(channel);
    }
    updateBelow();
    updateAbove();
}

// Every curve is computed from section tables rebuilt from its own channel's types and slopes.
void CurveScene::calcCurve(int channel)
{
    const CurveResponse::Channel &working = m_scene.working[channel];
    const CurveResponse::Geometry &geometry = m_drawnGrid.geometry;
    CachedCurve &curve = m_curves[channel];
    if (curve.valid && curve.inputs == working && curve.geometry == geometry)
        return;
    const int maxFreq = geometry.maxFreq;
    const CurveResponse::Sections highPass =
        CurveResponse::filterSections(0, working.hpFreq, working.hpType, working.hpSlope, maxFreq);
    const CurveResponse::Sections lowPass =
        CurveResponse::filterSections(1, working.lpFreq, working.lpType, working.lpSlope, maxFreq);
    // The current channel is the one whose bands a drag or a fader moves, one at a time.
    if (channel == m_scene.channel)
        curve.samples = CurveResponse::samples(working, highPass, lowPass, geometry, m_currentSamples);
    else
        curve.samples = CurveResponse::samples(working, highPass, lowPass, geometry);
    curve.path = buildCurvePath(curve.samples, plotRect());
    curve.inputs = working;
    curve.geometry = geometry;
    curve.valid = true;
    ++curve.version;
}

// The grid with the shown curves below the current channel's.
void CurveScene::updateBelow()
{
    const QVector<qint64> source = curveSource(0, m_scene.channel);
    if (source == m_below.source)
        return;
    m_below.source = source;
    ++m_below.version;
    drawGrid(m_below.image);
    QPainter painter(&m_below.image);
    drawCurves(painter, source);
}

// The shown curves above the current channel's, kept only while there are any.
void CurveScene::updateAbove()
{
    const QVector<qint64> source = curveSource(m_scene.channel + 1, ChannelCount);
    if (source == m_above.source)
        return;
    m_above.source = source;
    ++m_above.version;
    if (!hasCurvesAbove()) {
        m_above.image = QImage();
        return;
    }
    clearLayer(m_above.image, m_drawnGrid.size * m_drawnGrid.ratio, m_drawnGrid.ratio);
    QPainter painter(&m_above.image);
    drawCurves(painter, source);
}

bool CurveScene::hasCurvesAbove() const
{
    return m_above.source.size() > 1;
}

// The grid, then each shown channel in the range with its curve's version.
QVector<qint64> CurveScene::curveSource(int firstChannel, int endChannel) const
{
    QVector<qint64> source = {m_gridVersion};
    for (int channel = firstChannel; channel < endChannel; ++channel) {
        if (m_scene.shown & (1u << channel))
            source << channel << m_curves[channel].version;
    }
    return source;
}

void CurveScene::drawCurves(QPainter &painter, const QVector<qint64> &source) const
{
    prepareCurvePainter(painter, plotRect());
    for (int index = 1; index < source.size(); index += 2) {
        const int channel = int(source.at(index));
        painter.setPen(QPen(channelColor(channel), 2));
        painter.drawPath(m_curves[channel].path);
    }
}

// The curves above the current one with the points on top: one image to lay over the rest.
void CurveScene::updateOverlay()
{
    QVector<qint64> source = {m_gridVersion, hasCurvesAbove() ? m_above.version : -1};
    const QMap<int, QPointF> &points = m_scene.points;
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point.key() != m_scene.currentPoint)
            source << point.key() << exactKey(point.value().x()) << exactKey(point.value().y());
    }
    if (source == m_overlay.source)
        return;
    m_overlay.source = source;
    ++m_overlay.version;
    const QSize size = m_drawnGrid.size * m_drawnGrid.ratio;
    if (!hasCurvesAbove()) {
        clearLayer(m_overlay.image, size, m_drawnGrid.ratio);
        drawDots(m_overlay.image);
        return;
    }
    // The points go over the curves as one image of their own, as they always have.
    copyInto(m_overlay.image, m_above.image);
    QImage dots;
    clearLayer(dots, size, m_drawnGrid.ratio);
    drawDots(dots);
    QPainter painter(&m_overlay.image);
    painter.drawImage(0, 0, dots);
}

// Every point but the current one.
void CurveScene::drawDots(QImage &target) const
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    const QMap<int, QPointF> &points = m_scene.points;
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point.key() != m_scene.currentPoint)
            drawDot(painter, point.key(), point.value());
    }
}

void CurveScene::drawDot(QPainter &painter, int key, const QPointF &centre) const
{
    const int diameter = dotDiameter();
    const QRectF circle = squareAround(centre, diameter);
    painter.setPen(DotColor);
    painter.setBrush(DotColor);
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(dotFamily(), int(diameter * 0.7)));
    painter.drawText(circle, Qt::AlignCenter, pointLabel(key));
}

// While nothing of the curves and points changed, a redraw (the pulse, a second one after a
// move) draws nothing but the marks; while only the current curve changed (a drag, a fader),
// only the part of the picture it covered or covers now is composed again.
void CurveScene::drawScene()
{
    calcCurves();
    updateOverlay();
    // The picture's source is what lies under and over the current curve.
    const QVector<qint64> source = {m_below.version, m_overlay.version, m_scene.channel, qint64(m_scene.fill.rgba64())};
    const CurrentCurve curve{m_curves[m_scene.channel].version, m_scene.grey};
    if (source == m_picture.source && curve == m_pictureCurve && (m_pictureExact || m_scene.step))
        return;
    const bool onlyTheCurve = !m_pictureInk.isNull() && source == m_picture.source;
    updateFillPath();
    if (onlyTheCurve && m_scene.step && composeStep(m_overlay.image)) {
        m_picture.source = source;
        m_pictureCurve = curve;
        m_pictureInk |= currentInk();
        m_pictureExact = false;
        return;
    }
    const QRect ink = currentInk();
    composeCurves(m_overlay.image, onlyTheCurve && m_pictureExact ? m_pictureInk | ink : QRect());
    m_picture.source = source;
    m_pictureCurve = curve;
    m_pictureInk = ink;
    m_pictureExact = true;
    m_shownSamples = m_curves[m_scene.channel].samples;
}

// Composes again only the columns where the current curve moved further than the tolerance
// from where the picture shows it; false when the picture cannot be kept so.
bool CurveScene::composeStep(const QImage &above)
{
    const QVector<QPointF> &samples = m_curves[m_scene.channel].samples;
    if (samples.size() != m_shownSamples.size() || m_pictureInk.isNull())
        return false;
    const QRectF plot = plotRect();
    // The samples are in the view's pixels; the picture's are smaller by its ratio.
    const double tolerance = StepTolerance / m_drawnGrid.ratio;
    const bool rising = std::adjacent_find(samples.cbegin(), samples.cend(), [](const QPointF &a, const QPointF &b) {
                            return b.x() <= a.x();
                        }) == samples.cend();
    // Rising samples are the path's points, and one the path leaves out now as then shows no move.
    const auto moved = [&](int at) {
        if (samples.at(at).x() != m_shownSamples.at(at).x())
            return true;
        if (std::abs(samples.at(at).y() - m_shownSamples.at(at).y()) <= tolerance)
            return false;
        return !(rising && leftOutOfPath(samples, at, plot) && leftOutOfPath(m_shownSamples, at, plot));
    };
    const auto compose = [&](int first, int last) {
        composeColumns(above, samples.at(first).x() - ColumnMargin, samples.at(last).x() + ColumnMargin);
        std::copy(samples.cbegin() + first, samples.cbegin() + last + 1, m_shownSamples.begin() + first);
    };
    // Moved samples closer than twice the margin are composed as one run.
    int first = -1;
    int last = -1;
    for (int at = 0; at < samples.size(); ++at) {
        if (!moved(at))
            continue;
        if (first >= 0 && samples.at(at).x() - samples.at(last).x() > 2 * ColumnMargin) {
            compose(first, last);
            first = -1;
        }
        if (first < 0)
            first = at;
        last = at;
    }
    if (first >= 0)
        compose(first, last);
    return true;
}

// The picture between the columns from and to composed again: the grid and the curves below
// from their image, the current curve's part there and its fill's, and the image above.
void CurveScene::composeColumns(const QImage &above, double from, double to)
{
    const QRectF plot = plotRect();
    const QRect columns = QRectF(QPointF(from, plot.top()), QPointF(to, plot.bottom())).toAlignedRect()
        & plot.toAlignedRect();
    if (columns.isEmpty())
        return;
    const int ratio = int(m_drawnGrid.ratio);
    const QRect pixels(columns.topLeft() * ratio, columns.size() * ratio);
    m_composed |= pixels;
    copyPixels(m_picture.image, m_below.image, pixels, pixels.topLeft());
    const double left = columns.left() - ColumnMargin;
    const double right = columns.right() + 1 + ColumnMargin;
    QPainter painter(&m_picture.image);
    painter.setClipRect(columns);
    prepareCurvePainter(painter, plot);
    painter.setPen(QPen(m_scene.grey ? GreyCurveColor : CurrentCurveColor, 2));
    painter.drawPath(curvePart(m_curves[m_scene.channel].path, left, right));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_scene.fill);
    painter.drawPath(fillPart(m_fillPath, left, right));
    if (!above.isNull()) {
        painter.setClipRect(columns);
        painter.drawImage(0, 0, above);
    }
}

// Higher channels cover lower ones and the current curve: the unchanged curves below and
// above the current one are kept as images and only the current one is drawn anew, over
// the whole picture or, in its own pixels, over the area given.
void CurveScene::composeCurves(const QImage &above, const QRect &area)
{
    const bool whole = area.isNull();
    QRect clip;
    if (whole) {
        m_composedWhole = true;
        copyInto(m_picture.image, m_below.image);
    } else {
        m_composed |= area;
        copyPixels(m_picture.image, m_below.image, area, area.topLeft());
        const int ratio = int(m_drawnGrid.ratio);
        clip = QRect(area.topLeft() / ratio, area.size() / ratio);
    }
    QPainter painter(&m_picture.image);
    if (!whole)
        painter.setClipRect(clip);
    drawCurrentCurve(painter);
    if (!above.isNull()) {
        if (whole)
            painter.setClipping(false);
        else
            painter.setClipRect(clip);
        painter.drawImage(0, 0, above);
    }
}

// What the current curve and its fill can touch, in the picture's own pixels; null where the
// picture's pixels are not whole multiples of the view's.
QRect CurveScene::currentInk() const
{
    const qreal ratio = m_drawnGrid.ratio;
    if (ratio < 1 || ratio != int(ratio))
        return QRect();
    const QRectF curve = m_curves[m_scene.channel].path.boundingRect();
    const QRectF fill = m_fillPath.boundingRect();
    const QRect ink = ((curve | fill).adjusted(-CurveInkMargin, -CurveInkMargin, CurveInkMargin, CurveInkMargin)
                       & plotRect())
                          .toAlignedRect();
    return QRect(ink.topLeft() * int(ratio), ink.size() * int(ratio));
}

void CurveScene::drawCurrentCurve(QPainter &painter)
{
    prepareCurvePainter(painter, plotRect());
    painter.setPen(QPen(m_scene.grey ? GreyCurveColor : CurrentCurveColor, 2));
    painter.drawPath(m_curves[m_scene.channel].path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_scene.fill);
    painter.drawPath(m_fillPath);
}

void CurveScene::updateFillPath()
{
    const int channel = m_scene.channel;
    const QVector<qint64> fillSource = {channel, m_curves[channel].version};
    if (fillSource == m_fillSource)
        return;
    m_fillSource = fillSource;
    m_fillPath = buildFillPath(channel);
}

// Between the curve and the 0 dB line; the odd-even rule leaves the rest empty. After the
// fill's own start come the curve's rising samples from the second on, left out where they lie
// beyond a side of the plot with both neighbours: the second is always in, and from there on
// the curve's path leaves out the same ones, so its lines are taken as they are.
QPainterPath CurveScene::buildFillPath(int channel) const
{
    const CurveResponse::Geometry &geometry = m_drawnGrid.geometry;
    const CachedCurve &curve = m_curves[channel];
    const int left = CurveResponse::Left;
    const int mid = CurveResponse::Top + geometry.plotHeight / 2;
    QPainterPath path;
    path.reserve(curve.path.elementCount() + 4);
    path.moveTo(left, mid);
    path.lineTo(left, CurveResponse::Top + geometry.plotHeight);
    const QVector<QPointF> &samples = curve.samples;
    const auto second = samples.isEmpty() ? samples.cend()
                                          : std::find_if(samples.cbegin() + 1, samples.cend(), [&](const QPointF &point) {
                                                return point.x() > samples.first().x();
                                            });
    if (second != samples.cend()) {
        path.lineTo(*second);
        const QPainterPath &line = curve.path;
        const bool secondKept = line.elementCount() > 1 && line.elementAt(1).x == second->x()
            && line.elementAt(1).y == second->y();
        for (int index = secondKept ? 2 : 1; index < line.elementCount(); ++index)
            path.lineTo(line.elementAt(index));
    }
    path.lineTo(left + geometry.plotWidth, mid);
    path.lineTo(left, mid);
    return path;
}

// The pixels of the picture the marks can touch, in the image's own pixels.
QRect CurveScene::marksArea() const
{
    QRectF area;
    for (const Mark &mark : m_marks)
        area |= markBounds(mark);
    area.adjust(-MarkMargin, -MarkMargin, MarkMargin, MarkMargin);
    const qreal ratio = m_picture.image.devicePixelRatio();
    const QRectF scaled(area.topLeft() * ratio, area.size() * ratio);
    return scaled.toAlignedRect() & m_picture.image.rect();
}

QRectF CurveScene::markBounds(const Mark &mark) const
{
    if (mark.bypass)
        return plotRect();
    const int size = haloSize();
    QRectF bounds = squareAround(mark.centre, 1.5 * size);
    if (isBand(mark.point)) {
        const double offset = mark.band.gain > 5 ? 1.5 * size : -1.5 * size;
        bounds |= squareAround(QPointF(mark.centre.x(), mark.centre.y() + offset), 1.7 * size);
        const QHandles handles = bandHandles(mark);
        bounds |= handles.left | handles.right;
    }
    return bounds;
}

void CurveScene::drawMark(const Mark &mark)
{
    if (mark.bypass) {
        drawBypass();
        return;
    }
    QPainter painter(&m_picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawHalo(painter, mark);
    if (isBand(mark.point)) {
        drawReadout(painter, mark);
        drawQHandles(painter, mark);
    }
}

void CurveScene::drawHalo(QPainter &painter, const Mark &mark) const
{
    const QPointF &centre = mark.centre;
    const int phase = mark.phase;
    const int size = haloSize();
    const QRectF square = squareAround(centre, 1.5 * size);
    QRadialGradient gradient(centre, 0.8 * size);
    gradient.setColorAt(0.0, haloStop(qMin(phase, 55) + 200));
    gradient.setColorAt(0.2, haloStop(phase + 140));
    gradient.setColorAt(0.4, haloStop(phase + 80));
    gradient.setColorAt(0.6, haloStop(qMax(phase, -20) + 20));
    gradient.setColorAt(0.8, haloStop(phase > 59 ? phase - 50 : 0));
    gradient.setColorAt(1.0, haloStop(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(square);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(dotFamily(), int(dotDiameter() * 0.7)));
    painter.drawText(square, Qt::AlignCenter, pointLabel(mark.point));
}

void CurveScene::drawReadout(QPainter &painter, const Mark &mark) const
{
    const QPointF &centre = mark.centre;
    const int size = haloSize();
    const CurveResponse::Band &band = mark.band;
    const double offset = band.gain > 5 ? 1.5 * size : -1.5 * size;
    const QRectF square = squareAround(QPointF(centre.x(), centre.y() + offset), 1.7 * size);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(dotFamily(), int(0.2 * 1.7 * size)));
    const QString text = QStringLiteral("%1Hz\n%2Q\n%3dB")
                             .arg(QString::number(band.freq, 'f', 0), QString::number(band.q, 'f', 3),
                                  QString::number(band.gain, 'f', 1));
    painter.drawText(square, Qt::AlignCenter, text);
}

CurveScene::QHandles CurveScene::bandHandles(const Mark &mark) const
{
    const CurveResponse::Band &band = mark.band;
    const CurveResponse::Geometry &geometry = m_drawnGrid.geometry;
    return qHandles(float(geometry.freqToX(band.freq)), float(geometry.dbToY(band.gain)), band.gain, mark.qIndex,
                    dotDiameter());
}

void CurveScene::drawQHandles(QPainter &painter, const Mark &mark) const
{
    const QHandles handles = bandHandles(mark);
    if (mark.handlesFilled) {
        painter.setPen(Qt::white);
        painter.setBrush(HandleColor);
    } else {
        painter.setPen(HandleColor);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRect(handles.left);
    painter.drawRect(handles.right);
}

void CurveScene::drawBypass()
{
    QPainter painter(&m_picture.image);
    QFont font(gridFamily());
    font.setWeight(50);
    font.setPixelSize(qMax(1, int(12 * m_drawnGrid.geometry.pixelsPerDb)));
    font.setWeight(75);
    painter.setFont(font);
    painter.setPen(BypassColor);
    painter.drawText(plotRect(), Qt::AlignCenter, QStringLiteral("EQ BYPASS"));
}

QRectF CurveScene::plotRect() const
{
    const CurveResponse::Geometry &geometry = m_drawnGrid.geometry;
    return QRectF(CurveResponse::Left, CurveResponse::Top, geometry.plotWidth, geometry.plotHeight);
}

// A twelfth of the view's height: the dots, their numbers and the Q handles.
int CurveScene::dotDiameter() const
{
    return m_drawnGrid.size.height() / 12;
}

// An eighth of the view's height: the halo and the read-out.
int CurveScene::haloSize() const
{
    return m_drawnGrid.size.height() / 8;
}
