#include "ctouchviewpeq.h"

#include "share/debugpos.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int PulseIntervalMs = 100;
constexpr int PulseStep = 10;
constexpr int ReleaseSignalDelayMs = 200;
constexpr int QStepsPerPixel = 5;
constexpr double MaxDragGain = 12.0;
constexpr int MinCornerFreq = 20;
// A dragged x maps back to a frequency with this base, not with e.
constexpr double DragBase = 2.71828;
// Number of Q texts whose value the view reads; beyond it every index is the widest Q.
constexpr int LastReadQIndex = 291;
constexpr double NarrowestQ = 28.852;
constexpr double WidestQ = 0.404;

const QColor CurrentCurveColor(200, 200, 200);
const QColor GreyCurveColor(125, 125, 125);
const QColor DotColor(0, 135, 255);
const QColor HaloColor(0, 120, 255);
const QColor HandleColor(2, 136, 255);
const QColor BypassColor(255, 255, 255, 100);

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
    if (key == CTouchViewPEQ::HighPassPoint)
        return QStringLiteral("H");
    if (key == CTouchViewPEQ::LowPassPoint)
        return QStringLiteral("L");
    return QString::number(key + 1);
}

// Whole pixels of a position; a band at 0 Hz lies at minus infinity and still gets one, far off the view.
int truncated(double position)
{
    return int(qBound(-1e6, position, 1e6));
}

// The Q handles sit 4 pixels further out for every whole 20 Q indexes.
int handleOffset(int qIndex)
{
    return qIndex / 20 * 4;
}

QRectF squareAround(const QPointF &centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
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

// Lines to every point after the first, leaving out a point when the path's last point and
// the next one lie beyond the same side of the plot as it does: the straight line that
// replaces such a run stays on that side too, so no visible row sees a different edge,
// and a curve far off the plot costs the rasteriser nothing.
void appendVisible(QPainterPath &path, const QVector<QPointF> &points, const QRectF &plot)
{
    for (int index = 1; index < points.size(); ++index) {
        const int side = sideOutside(points.at(index), plot);
        const bool hidden = side != 0 && index + 1 < points.size()
            && sideOutside(path.currentPosition(), plot) == side && sideOutside(points.at(index + 1), plot) == side;
        if (!hidden)
            path.lineTo(points.at(index));
    }
}

QPainterPath buildCurvePath(const QVector<QPointF> &samples, const QRectF &plot)
{
    const QVector<QPointF> points = risingSamples(samples);
    QPainterPath path;
    if (points.isEmpty())
        return path;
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

void clearLayer(QImage &layer, const QImage &like)
{
    if (layer.size() != like.size() || layer.devicePixelRatio() != like.devicePixelRatio()
        || layer.format() != QImage::Format_ARGB32_Premultiplied) {
        layer = QImage(like.size(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(like.devicePixelRatio());
    }
    layer.fill(Qt::transparent);
}

qint64 exactKey(double value)
{
    qint64 key;
    std::memcpy(&key, &value, sizeof key);
    return key;
}

const std::array<double, BandwidthQCount> &qValues()
{
    static const std::array<double, BandwidthQCount> values = [] {
        std::array<double, BandwidthQCount> result{};
        for (int index = 0; index < BandwidthQCount; ++index)
            result[index] = bandwidthQTexts[index].toDouble();
        return result;
    }();
    return values;
}

void prepareCurvePainter(QPainter &painter, const QRectF &clip)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(clip);
    painter.setBrush(Qt::NoBrush);
}

} // namespace

QColor CTouchViewPEQ::s_backgroundColor(25, 25, 25);
QColor CTouchViewPEQ::s_gridColor(255, 255, 255);
QColor CTouchViewPEQ::s_mainGridColor(255, 255, 255);
QColor CTouchViewPEQ::s_labelColor(255, 255, 255);
QColor CTouchViewPEQ::s_fillColor(0, 250, 0, 80);

CTouchViewPEQ::CTouchViewPEQ(QWidget *parent)
    : QWidget(parent)
    , pulseTimer(new QTimer(this))
{
    // Slot 0 holds no data until the first upCHData.
    m_blocks[0].bandCount = -1;
    setMouseTracking(true);
    pulseTimer->setInterval(PulseIntervalMs);
    connect(pulseTimer, &QTimer::timeout, this, &CTouchViewPEQ::upData);
    calcScale();
}

void CTouchViewPEQ::setCHData(const void *block, int channel)
{
    if (channel < 0 || channel >= ChannelCount) {
        DEBUG_POS << "CTouchViewPEQ::setCHData Error:" << channel;
        return;
    }
    m_blocks[channel] = *static_cast<const CurveBlock *>(block);
}

void CTouchViewPEQ::upCHData(const void *block, int bandCount, int channel)
{
    if (channel < 0 || channel >= ChannelCount) {
        DEBUG_POS << "CTouchViewPEQ::upCHData Error:" << channel;
        return;
    }
    if (bandCount < 0 || bandCount > BandCount) {
        DEBUG_POS << "CTouchViewPEQ::upCHData Error:" << bandCount;
        return;
    }
    m_currentChannel = channel;
    m_blocks[channel] = *static_cast<const CurveBlock *>(block);
    loadChannel(channel, bandCount);
    m_curvePoints.clear();
    m_hitList.clear();
    m_currentPoint = NoPoint;
    calcFilterSections(m_working[channel]);
    redrawAll();
    update();
}

void CTouchViewPEQ::setEQData(int point, int channel, int freq, int qIndex, int gain)
{
    if (channel < 0 || channel >= ChannelCount) {
        DEBUG_POS << "CTouchViewPEQ::setEQData Error:" << channel;
        return;
    }
    m_rightHandle = false;
    m_leftHandle = false;
    CurveBlock &block = m_blocks[channel];
    CurveResponse::Channel &working = m_working[channel];
    if (isBand(point)) {
        block.gain[point] = uint8_t(gain);
        block.qIndex[point] = qIndex;
        block.freq[point] = freq;
        working.bands[point] = {double(freq), gainByteToDb(block.gain[point]), qIndexToValue(qIndex)};
    } else if (isCorner(point)) {
        int32_t &stored = point == HighPassPoint ? block.hpFreq : block.lpFreq;
        if (freq == stored)
            return;
        stored = freq;
        (point == HighPassPoint ? working.hpFreq : working.lpFreq) = freq;
    }
    if (isBand(point) || isCorner(point)) {
        m_hitList.clear();
        m_currentPoint = point;
        m_curvePoints.remove(point);
    }
    redrawAll();
    repaint();
}

void CTouchViewPEQ::setFilterType(int filter, int type, int slope)
{
    if (filter == 0 || filter == 1) {
        CurveBlock &block = currentBlock();
        CurveResponse::Channel &working = currentWorking();
        // The type goes into the copy too: drawn later as another channel, it must not show the old one.
        uint8_t &storedType = filter == 0 ? block.hpType : block.lpType;
        uint8_t &storedSlope = filter == 0 ? block.hpSlope : block.lpSlope;
        storedType = uint8_t(type);
        storedSlope = uint8_t(slope);
        (filter == 0 ? working.hpType : working.lpType) = storedType;
        (filter == 0 ? working.hpSlope : working.lpSlope) = storedSlope;
        m_currentPoint = filter == 0 ? HighPassPoint : LowPassPoint;
        m_curvePoints.remove(m_currentPoint);
    }
    calcFilterSections(currentWorking());
    redrawAll();
    repaint();
}

void CTouchViewPEQ::setEQMode(int mode)
{
    m_eqMode = mode;
}

void CTouchViewPEQ::setMaxFreq(int freq)
{
    m_maxFreq = freq;
    calcScale();
    m_curvePoints.clear();
    drawBackground();
    redrawAll();
    update();
}

void CTouchViewPEQ::setBackgroundColor(const QColor &color)
{
    s_backgroundColor = color;
}

void CTouchViewPEQ::setGridColor(const QColor &color)
{
    s_gridColor = color;
}

void CTouchViewPEQ::setLabelColor(const QColor &color)
{
    s_labelColor = color;
}

void CTouchViewPEQ::setMainGridColor(const QColor &color)
{
    s_mainGridColor = color;
}

void CTouchViewPEQ::setFillColor(const QColor &color)
{
    s_fillColor = color;
}

void CTouchViewPEQ::setCurrentBand(int point)
{
    m_rightHandle = false;
    m_leftHandle = false;
    m_currentPoint = point;
    redrawAll();
    update();
}

void CTouchViewPEQ::setGreyCurve(bool grey)
{
    currentBlock().greyCurve = grey ? 1 : 0;
    drawCurves();
    repaint();
}

void CTouchViewPEQ::setShowFilterPoints(bool show)
{
    m_cornerHitTest = show;
}

int CTouchViewPEQ::setCrossoverPos(int filter, int position)
{
    const int point = filter == 0 ? HighPassPoint : LowPassPoint;
    m_currentPoint = point;
    const int across = qBound(0, position, 1000);
    float freq = MinCornerFreq;
    if (across == 1000)
        freq = m_maxFreq;
    else if (across > 0)
        freq = float(std::pow(DragBase, m_geometry.plotWidth / 1000.0 * across / m_geometry.pixelsPerLn
                                            + CurveResponse::Ln20));
    setCrossoverFreq(filter, int(freq));
    return int(cornerFreq(point));
}

int CTouchViewPEQ::freqToPos(double freq) const
{
    return int((std::log(freq) - CurveResponse::Ln20) * m_geometry.pixelsPerLn / (m_geometry.plotWidth / 1000.0));
}

void CTouchViewPEQ::setSectionValue(int index, double value)
{
    if (index < 0 || index >= CurveResponse::SectionCount) {
        DEBUG_POS << "CTouchViewPEQ::setSectionValue Error:" << index;
        return;
    }
    DEBUG_POS << "测试用》》》" << index << value;
    m_highPassSections[index] = value;
    redrawAll();
    repaint();
}

float CTouchViewPEQ::freqToX(double freq) const
{
    return float(m_geometry.freqToX(freq));
}

CurveResponse::Channel CTouchViewPEQ::workingValues(const CurveBlock &block, int bandCount)
{
    CurveResponse::Channel working;
    working.hpFreq = block.hpFreq;
    working.lpFreq = block.lpFreq;
    working.hpType = block.hpType;
    working.lpType = block.lpType;
    working.hpSlope = block.hpSlope;
    working.lpSlope = block.lpSlope;
    working.firstBandType = block.firstBandType;
    working.lastBandType = block.lastBandType;
    for (int band = 0; band < bandCount; ++band)
        working.bands[band] = {double(block.freq[band]), gainByteToDb(block.gain[band]), qIndexToValue(block.qIndex[band])};
    working.bandCount = bandCount;
    return working;
}

double CTouchViewPEQ::gainByteToDb(int gain)
{
    return gain > 119 ? (gain - 120) / 10.0 : -(120 - gain) / 10.0;
}

int CTouchViewPEQ::dbToGainByte(double dB)
{
    return int(std::floor(120 + 10 * dB));
}

double CTouchViewPEQ::qIndexToValue(int index)
{
    if (index <= 0)
        return NarrowestQ;
    if (index > LastReadQIndex)
        return WidestQ;
    return qValues()[index];
}

int CTouchViewPEQ::qValueToIndex(double q)
{
    if (q <= WidestQ)
        return QIndexMax;
    if (q >= 28.851)
        return 0;
    for (int index = 0; index < BandwidthQCount; ++index) {
        if (qValues()[index] <= q)
            return index;
    }
    return BandwidthQCount;
}

QColor CTouchViewPEQ::channelColor(int key)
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

void CTouchViewPEQ::upData()
{
    redrawAll();
    update();
}

void CTouchViewPEQ::drawDotBg()
{
    if (m_currentPoint == NoPoint) {
        pulseTimer->stop();
        return;
    }
    if (!pulseTimer->isActive())
        pulseTimer->start(PulseIntervalMs);
    advancePulse();
    if (!hasBackground())
        return;
    Mark mark;
    mark.point = m_currentPoint;
    mark.phase = m_pulsePhase;
    mark.centre = m_curvePoints.value(m_currentPoint);
    if (isBand(m_currentPoint)) {
        mark.band = currentWorking().bands[m_currentPoint];
        mark.qIndex = currentBlock().qIndex[m_currentPoint];
        mark.handlesFilled = m_rightHandle || m_leftHandle;
    }
    m_marks.push_back(mark);
}

void CTouchViewPEQ::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // Only a band has a Q index; any other point leaves nothing to read.
    m_pressQIndex = isBand(m_currentPoint) ? currentBlock().qIndex[m_currentPoint] : 0;
    m_pressX = event->pos().x();
    if (!m_hitList.isEmpty() && m_hitArea.contains(QPointF(event->pos())))
        m_currentPoint = m_hitList.takeLast();
    else
        m_currentPoint = hitTest(event->pos());
    if (m_currentPoint == NoPoint) {
        redrawAll();
        update();
        setFocus();
    } else if (isBand(m_currentPoint)) {
        emitBandValues(m_currentPoint);
    }
}

void CTouchViewPEQ::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    if (!isBand(m_currentPoint))
        return;
    // The last word on a band, once the drag has settled.
    QTimer::singleShot(ReleaseSignalDelayMs, this, [this] {
        if (isBand(m_currentPoint))
            emitBandValues(m_currentPoint);
    });
}

void CTouchViewPEQ::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (event->buttons() == Qt::LeftButton && m_pressed) {
        if (!dragTo(pos))
            return;
    } else if (!m_pressed) {
        const int hit = hitTest(pos);
        if (hit != NoPoint) {
            m_currentPoint = hit;
            emit sigCurrentSelectChange(hit);
            redrawAll();
            update();
        }
    }
    m_curvePoints.remove(m_currentPoint);
    redrawAll();
    repaint();
    if (m_pressed)
        storeDraggedPoint();
}

void CTouchViewPEQ::paintEvent(QPaintEvent *)
{
    drawPending();
    if (m_view.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_view);
}

void CTouchViewPEQ::resizeEvent(QResizeEvent *)
{
    calcScale();
    m_curvePoints.clear();
    drawBackground();
    if (currentLoaded())
        redrawAll();
}

bool CTouchViewPEQ::isBand(int point)
{
    return point >= 0 && point < BandCount;
}

bool CTouchViewPEQ::isCorner(int point)
{
    return point == HighPassPoint || point == LowPassPoint;
}

bool CTouchViewPEQ::currentLoaded() const
{
    return m_blocks[m_currentChannel].bandCount != -1;
}

CurveBlock &CTouchViewPEQ::currentBlock()
{
    return m_blocks[m_currentChannel];
}

CurveResponse::Channel &CTouchViewPEQ::currentWorking()
{
    return m_working[m_currentChannel];
}

double &CTouchViewPEQ::cornerFreq(int point)
{
    return point == HighPassPoint ? currentWorking().hpFreq : currentWorking().lpFreq;
}

void CTouchViewPEQ::loadChannel(int channel, int bandCount)
{
    m_working[channel] = workingValues(m_blocks[channel], bandCount);
}

void CTouchViewPEQ::calcScale()
{
    m_geometry = CurveResponse::geometry(size(), m_maxFreq);
}

// The working corner frequencies: while a corner is dragged the block is written only after the redraw.
void CTouchViewPEQ::calcFilterSections(const CurveResponse::Channel &working)
{
    m_highPassSections = CurveResponse::filterSections(0, working.hpFreq, working.hpType, working.hpSlope, m_maxFreq);
    m_lowPassSections = CurveResponse::filterSections(1, working.lpFreq, working.lpType, working.lpSlope, m_maxFreq);
}

void CTouchViewPEQ::calcCurve(int channel, const CurveResponse::Channel &working)
{
    CachedCurve &curve = m_curves[channel];
    if (curve.valid && curve.inputs == working && curve.geometry == m_geometry)
        return;
    calcFilterSections(working);
    curve.samples = CurveResponse::samples(working, m_highPassSections, m_lowPassSections, m_geometry);
    curve.path = buildCurvePath(curve.samples, plotRect());
    curve.inputs = working;
    curve.geometry = m_geometry;
    curve.valid = true;
    ++curve.version;
}

void CTouchViewPEQ::calcDotPos()
{
    const int h = height() / 12;
    const CurveResponse::Channel &working = currentWorking();
    const CurveBlock &block = currentBlock();
    for (int band = 0; band < working.bandCount; ++band) {
        if (m_curvePoints.contains(band))
            continue;
        const CurveResponse::Band &values = working.bands[band];
        const float x = float(m_geometry.freqToX(values.freq));
        const float y = float(m_geometry.dbToY(values.gain));
        m_curvePoints.insert(band, QPointF(x, y));
        PointRects &rects = m_bandRects[band];
        rects.dot = QRectF(truncated(x) - 11, truncated(y) - 11, 22, 22);
        const int offset = handleOffset(block.qIndex[band]);
        const int handleY = truncated(values.gain > 5 ? y + 0.9 * h : y - 0.9 * h);
        rects.rightHandle = squareAround(QPointF(truncated(x + offset + 0.5 * h), handleY), 0.8 * h);
        rects.leftHandle = squareAround(QPointF(truncated(x - offset - 0.9 * h), handleY), 0.8 * h);
    }
    if (!m_curvePoints.contains(HighPassPoint)) {
        const QPointF centre(freqToX(working.hpFreq), float(CurveResponse::Top + 19 * m_geometry.pixelsPerDb));
        m_curvePoints.insert(HighPassPoint, centre);
        m_highPassRect = squareAround(centre, 20);
    }
    if (!m_curvePoints.contains(LowPassPoint)) {
        const QPointF centre(freqToX(working.lpFreq), float(CurveResponse::Top + 22 * m_geometry.pixelsPerDb));
        m_curvePoints.insert(LowPassPoint, centre);
        m_lowPassRect = squareAround(centre, 20);
    }
}

int CTouchViewPEQ::hitTest(const QPoint &pos)
{
    m_hitList.clear();
    if (m_hitArea.width() > 0 && m_hitArea.height() > 0)
        m_hitArea.setWidth(0);
    const QPointF point(pos);
    const bool bandCurrent = isBand(m_currentPoint);
    for (int band = 0; band < currentWorking().bandCount; ++band) {
        if (m_bandRects[band].dot.contains(point)) {
            m_hitList.append(band);
            m_rightHandle = false;
            m_leftHandle = false;
            addToHitArea(m_bandRects[band].dot);
        } else if (bandCurrent && m_bandRects[m_currentPoint].rightHandle.contains(point)) {
            m_hitList.append(m_currentPoint);
            m_rightHandle = true;
            m_leftHandle = false;
            addToHitArea(m_bandRects[m_currentPoint].rightHandle);
        } else if (bandCurrent && m_bandRects[m_currentPoint].leftHandle.contains(point)) {
            m_hitList.append(m_currentPoint);
            m_leftHandle = true;
            m_rightHandle = false;
            addToHitArea(m_bandRects[m_currentPoint].leftHandle);
        }
    }
    if (m_cornerHitTest) {
        const std::pair<int, QRectF> corners[] = {{HighPassPoint, m_highPassRect}, {LowPassPoint, m_lowPassRect}};
        for (const auto &corner : corners) {
            if (!corner.second.contains(point))
                continue;
            m_hitList.clear();
            m_rightHandle = false;
            m_leftHandle = false;
            m_hitList.append(corner.first);
            addToHitArea(corner.second);
        }
    }
    if (m_hitList.isEmpty())
        return NoPoint;
    return m_hitList.takeLast();
}

// The area grows by one side per rectangle only, as the press test has always seen it.
void CTouchViewPEQ::addToHitArea(const QRectF &rect)
{
    if (m_hitArea.width() <= 0 || m_hitArea.height() <= 0)
        m_hitArea = rect;
    else if (rect.left() < m_hitArea.left())
        m_hitArea.setLeft(rect.left());
    else if (rect.top() < m_hitArea.top())
        m_hitArea.setTop(rect.top());
    else if (rect.right() > m_hitArea.right())
        m_hitArea.setRight(rect.right());
    else if (rect.bottom() > m_hitArea.bottom())
        m_hitArea.setBottom(rect.bottom());
}

void CTouchViewPEQ::setCrossoverFreq(int filter, int freq)
{
    CurveResponse::Channel &working = currentWorking();
    if (filter == 0) {
        if (freq > working.lpFreq && working.lpFreq <= m_maxFreq)
            working.hpFreq = working.lpFreq;
        else
            working.hpFreq = freq > m_maxFreq ? m_maxFreq : qMax(freq, MinCornerFreq);
    } else {
        if (freq < working.hpFreq && working.hpFreq >= MinCornerFreq)
            working.lpFreq = working.hpFreq;
        else
            working.lpFreq = freq > m_maxFreq ? m_maxFreq : qMax(freq, MinCornerFreq);
    }
}

double CTouchViewPEQ::xToFreq(int x) const
{
    return std::pow(DragBase, (x - CurveResponse::Left) / m_geometry.pixelsPerLn + CurveResponse::Ln20);
}

bool CTouchViewPEQ::BackgroundInputs::operator==(const BackgroundInputs &other) const
{
    return size == other.size && ratio == other.ratio && geometry == other.geometry && background == other.background
        && grid == other.grid && mainGrid == other.mainGrid && label == other.label;
}

// Takes the grid's values now; the grid is drawn at the next paint, and only when they changed.
void CTouchViewPEQ::drawBackground()
{
    m_backgroundInputs = {size(), devicePixelRatioF(), m_geometry, s_backgroundColor, s_gridColor, s_mainGridColor,
                          s_labelColor};
    // The old picture and what was to be drawn over it go with the old background.
    m_marks.clear();
    if (!hasBackground()) {
        m_background = QImage();
        m_view = QImage();
        m_pending = Pending::Nothing;
        return;
    }
    m_pending = Pending::Background;
}

void CTouchViewPEQ::updateBackground()
{
    if (!m_background.isNull() && m_drawnBackground == m_backgroundInputs)
        return;
    m_drawnBackground = m_backgroundInputs;
    const BackgroundInputs &inputs = m_drawnBackground;
    // Opaque images reach the screen as a plain copy.
    const QImage::Format format =
        inputs.background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    m_background = QImage(inputs.size * inputs.ratio, format);
    m_background.setDevicePixelRatio(inputs.ratio);
    m_background.fill(inputs.background);
    QPainter painter(&m_background);
    QFont font(gridFamily());
    font.setPointSize(63);
    font.setPixelSize(qMax(1, int(inputs.size.height() / 12 * 0.6)));
    painter.setFont(font);
    drawLevelGrid(painter);
    drawFrequencyGrid(painter);
}

bool CTouchViewPEQ::hasBackground() const
{
    return !(m_backgroundInputs.size * m_backgroundInputs.ratio).isEmpty();
}

void CTouchViewPEQ::drawLevelGrid(QPainter &painter)
{
    const BackgroundInputs &inputs = m_drawnBackground;
    const CurveResponse::Geometry &geometry = inputs.geometry;
    const QPen labelPen(inputs.label, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const float step = float(3 * geometry.pixelsPerDb);
    float y = CurveResponse::Top;
    for (int level = 12; level >= -12; level -= 3) {
        painter.setPen(labelPen);
        const QString text = level > 0 ? QStringLiteral("+%1").arg(level) : QString::number(level);
        painter.drawText(QRectF(CurveResponse::Left - 30, y - 10, 25, 25), Qt::AlignRight | Qt::AlignVCenter, text);
        const bool main = level % 12 == 0;
        painter.setPen(QPen(main ? inputs.mainGrid : inputs.grid, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(CurveResponse::Left, int(y), CurveResponse::Left + geometry.plotWidth, int(y));
        y += step;
    }
}

void CTouchViewPEQ::drawFrequencyGrid(QPainter &painter)
{
    const BackgroundInputs &inputs = m_drawnBackground;
    const CurveResponse::Geometry &geometry = inputs.geometry;
    const int bottom = int(geometry.dbToY(-12));
    const auto line = [&](int x, const QColor &color) {
        painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(x, CurveResponse::Top, x, bottom);
    };
    const auto lineAt = [&](double freq) { return int(geometry.freqToX(freq)); };
    line(lineAt(20), inputs.mainGrid);
    for (int decade = 10; decade <= 1000; decade *= 10) {
        for (int multiple = decade == 10 ? 3 : 2; multiple <= 10; ++multiple)
            line(lineAt(decade * multiple), inputs.grid);
    }
    const QStringList labels = {"20", "50", "100", "200", "500", "1K", "2K", "5K", "10K"};
    const int labelFreqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    for (int index = 0; index < labels.size(); ++index)
        drawFrequencyLabel(painter, lineAt(labelFreqs[index]), labels.at(index));
    const int rightEdge = CurveResponse::Left + geometry.plotWidth;
    if (geometry.maxFreq == 20000) {
        line(rightEdge, inputs.mainGrid);
        drawFrequencyLabel(painter, rightEdge, QStringLiteral("20K"));
    } else if (geometry.maxFreq == 40000) {
        line(lineAt(20000), inputs.grid);
        drawFrequencyLabel(painter, lineAt(20000), QStringLiteral("20K"));
        line(rightEdge, inputs.mainGrid);
        drawFrequencyLabel(painter, rightEdge, QStringLiteral("40K"));
    }
}

void CTouchViewPEQ::drawFrequencyLabel(QPainter &painter, int x, const QString &text)
{
    const BackgroundInputs &inputs = m_drawnBackground;
    painter.setPen(QPen(inputs.label, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPointF centre(x, inputs.geometry.dbToY(-12) + 10);
    painter.drawText(QRectF(centre.x() - 20, centre.y() - 7.5, 40, 15), Qt::AlignCenter, text);
}

// Before any channel's data arrive there is nothing but the grid to draw.
bool CTouchViewPEQ::canDraw() const
{
    return hasBackground() && currentLoaded();
}

// The positions are worked out at once, since the mouse handling reads them; the picture is
// drawn at the next paint from what the redraw saw.
void CTouchViewPEQ::redrawAll()
{
    if (!canDraw())
        return;
    calcDotPos();
    takeSceneInputs(Pending::Scene);
    drawDotBg();
    if (currentBlock().greyCurve) {
        Mark bypass;
        bypass.bypass = true;
        m_marks.push_back(bypass);
    }
}

void CTouchViewPEQ::takeSceneInputs(Pending kind)
{
    SceneInputs &inputs = m_sceneInputs;
    inputs.shown = 0;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (channel != m_currentChannel && channelData[channel].showCurve) {
            loadChannel(channel, BandCount);
            inputs.shown |= 1u << channel;
        }
    }
    inputs.working = m_working;
    inputs.channel = m_currentChannel;
    inputs.grey = currentBlock().greyCurve != 0;
    inputs.fill = s_fillColor;
    inputs.points = m_curvePoints;
    inputs.currentPoint = m_currentPoint;
    m_pending = kind;
    // The new picture covers every pixel, and whatever was drawn over the old one.
    m_marks.clear();
}

void CTouchViewPEQ::drawPending()
{
    if (m_pending != Pending::Nothing)
        updateBackground();
    switch (m_pending) {
    case Pending::Nothing:
        break;
    case Pending::Background:
        copyInto(m_view, m_background);
        break;
    case Pending::Scene:
        drawScene();
        break;
    case Pending::CurvesOnly:
        calcCurves();
        composeCurves(m_view, hasCurvesAbove() ? m_above.image : QImage());
        break;
    }
    m_pending = Pending::Nothing;
    for (const Mark &mark : m_marks)
        drawMark(mark);
    m_marks.clear();
}

void CTouchViewPEQ::calcCurves()
{
    const SceneInputs &inputs = m_sceneInputs;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (channel == inputs.channel || (inputs.shown & (1u << channel)))
            calcCurve(channel, inputs.working[channel]);
    }
    updateCurveLayer(m_below, 0, inputs.channel);
    updateCurveLayer(m_above, inputs.channel + 1, ChannelCount);
}

// The curves and the points that are not current; while nothing of them changed,
// a redraw (the pulse, a second one after a move) only copies them.
void CTouchViewPEQ::drawScene()
{
    calcCurves();
    updateDotsLayer();
    updateOverlay();
    const SceneInputs &inputs = m_sceneInputs;
    const QVector<qint64> source = {m_below.image.cacheKey(),
                                    m_overlay.image.cacheKey(),
                                    inputs.channel,
                                    m_curves[inputs.channel].version,
                                    inputs.grey,
                                    qint64(inputs.fill.rgba64())};
    if (source != m_scene.source) {
        m_scene.source = source;
        composeCurves(m_scene.image, m_overlay.image);
    }
    copyInto(m_view, m_scene.image);
}

void CTouchViewPEQ::drawCurves()
{
    if (canDraw())
        takeSceneInputs(Pending::CurvesOnly);
}

// Higher channels cover lower ones and the current curve: the unchanged curves below and
// above the current one are kept as images and only the current one is drawn anew.
void CTouchViewPEQ::composeCurves(QImage &target, const QImage &above)
{
    copyInto(target, m_below.image);
    QPainter painter(&target);
    drawCurrentCurve(painter);
    if (!above.isNull()) {
        painter.setClipping(false);
        painter.drawImage(0, 0, above);
    }
}

bool CTouchViewPEQ::hasCurvesAbove() const
{
    return m_above.source.size() > 1;
}

// The curves above the current one with the points on top: one image to lay over the rest.
void CTouchViewPEQ::updateOverlay()
{
    const QVector<qint64> source = {hasCurvesAbove() ? m_above.image.cacheKey() : 0, m_dots.image.cacheKey()};
    if (source == m_overlay.source)
        return;
    m_overlay.source = source;
    clearLayer(m_overlay.image, m_background);
    QPainter painter(&m_overlay.image);
    if (hasCurvesAbove())
        painter.drawImage(0, 0, m_above.image);
    painter.drawImage(0, 0, m_dots.image);
}

void CTouchViewPEQ::updateCurveLayer(CachedLayer &layer, int firstChannel, int endChannel)
{
    QVector<qint64> source = {m_background.cacheKey()};
    for (int channel = firstChannel; channel < endChannel; ++channel) {
        if (m_sceneInputs.shown & (1u << channel))
            source << channel << m_curves[channel].version;
    }
    if (source == layer.source)
        return;
    layer.source = source;
    if (firstChannel == 0)
        copyInto(layer.image, m_background);
    else
        clearLayer(layer.image, m_background);
    QPainter painter(&layer.image);
    prepareCurvePainter(painter, plotRect());
    for (int index = 1; index < source.size(); index += 2) {
        const int channel = int(source.at(index));
        drawCurve(painter, channel, channelColor(channel));
    }
}

void CTouchViewPEQ::drawCurve(QPainter &painter, int channel, const QColor &color)
{
    painter.setPen(QPen(color, 2));
    painter.drawPath(m_curves[channel].path);
}

void CTouchViewPEQ::drawCurrentCurve(QPainter &painter)
{
    const SceneInputs &inputs = m_sceneInputs;
    prepareCurvePainter(painter, plotRect());
    drawCurve(painter, inputs.channel, inputs.grey ? GreyCurveColor : CurrentCurveColor);
    const QVector<qint64> fillSource = {inputs.channel, m_curves[inputs.channel].version};
    if (fillSource != m_fillSource) {
        m_fillSource = fillSource;
        m_fillPath = buildFillPath(inputs.channel);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(inputs.fill);
    painter.drawPath(m_fillPath);
}

// Between the curve and the 0 dB line; the odd-even rule leaves the rest empty.
QPainterPath CTouchViewPEQ::buildFillPath(int channel) const
{
    const QVector<QPointF> points = risingSamples(m_curves[channel].samples);
    const int left = CurveResponse::Left;
    const int mid = CurveResponse::Top + m_geometry.plotHeight / 2;
    QPainterPath path;
    path.moveTo(left, mid);
    path.lineTo(left, CurveResponse::Top + m_geometry.plotHeight);
    appendVisible(path, points, plotRect());
    path.lineTo(left + m_geometry.plotWidth, mid);
    path.lineTo(left, mid);
    return path;
}

// Every point but the current one, kept as an image until one of them moves.
void CTouchViewPEQ::updateDotsLayer()
{
    const QMap<int, QPointF> &points = m_sceneInputs.points;
    const int current = m_sceneInputs.currentPoint;
    QVector<qint64> source = {m_background.cacheKey()};
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point.key() != current)
            source << point.key() << exactKey(point.value().x()) << exactKey(point.value().y());
    }
    if (source == m_dots.source)
        return;
    m_dots.source = source;
    clearLayer(m_dots.image, m_background);
    QPainter painter(&m_dots.image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point.key() != current)
            drawDot(painter, point.key(), point.value());
    }
}

void CTouchViewPEQ::drawDot(QPainter &painter, int key, const QPointF &centre)
{
    const int diameter = height() / 12;
    const QRectF circle = squareAround(centre, diameter);
    painter.setPen(DotColor);
    painter.setBrush(DotColor);
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(dotFamily(), int(diameter * 0.7)));
    painter.drawText(circle, Qt::AlignCenter, pointLabel(key));
}

void CTouchViewPEQ::drawMark(const Mark &mark)
{
    if (mark.bypass) {
        drawBypass();
        return;
    }
    QPainter painter(&m_view);
    painter.setRenderHint(QPainter::Antialiasing);
    drawHalo(painter, mark);
    if (isBand(mark.point)) {
        drawReadout(painter, mark);
        drawQHandles(painter, mark);
    }
}

void CTouchViewPEQ::drawHalo(QPainter &painter, const Mark &mark)
{
    const QPointF &centre = mark.centre;
    const int phase = mark.phase;
    const int size = height() / 8;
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
    painter.setFont(pixelFont(dotFamily(), int(height() / 12 * 0.7)));
    painter.drawText(square, Qt::AlignCenter, pointLabel(mark.point));
}

void CTouchViewPEQ::drawReadout(QPainter &painter, const Mark &mark)
{
    const QPointF &centre = mark.centre;
    const int size = height() / 8;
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

void CTouchViewPEQ::drawQHandles(QPainter &painter, const Mark &mark)
{
    const int h = height() / 12;
    const double side = 0.4 * h;
    const CurveResponse::Band &band = mark.band;
    const float x = freqToX(band.freq);
    const float y = float(m_geometry.dbToY(band.gain));
    const int offset = handleOffset(mark.qIndex);
    const double handleY = band.gain > 5 ? y + 0.9 * h : y - 0.9 * h;
    if (mark.handlesFilled) {
        painter.setPen(Qt::white);
        painter.setBrush(HandleColor);
    } else {
        painter.setPen(HandleColor);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRect(QRectF(x - offset - 0.9 * h, handleY, side, side));
    painter.drawRect(QRectF(x + offset + 0.5 * h, handleY, side, side));
}

void CTouchViewPEQ::drawBypass()
{
    QPainter painter(&m_view);
    QFont font(gridFamily());
    font.setWeight(50);
    font.setPixelSize(qMax(1, int(12 * m_geometry.pixelsPerDb)));
    font.setWeight(75);
    painter.setFont(font);
    painter.setPen(BypassColor);
    painter.drawText(plotRect(), Qt::AlignCenter, QStringLiteral("EQ BYPASS"));
}

void CTouchViewPEQ::advancePulse()
{
    if (m_pulsePhase > 99) {
        m_pulseRising = false;
        m_pulsePhase -= PulseStep;
    } else if (m_pulseRising) {
        m_pulsePhase += PulseStep;
    } else if (m_pulsePhase < 1) {
        m_pulseRising = true;
    } else {
        m_pulsePhase -= PulseStep;
    }
}

QRectF CTouchViewPEQ::plotRect() const
{
    return QRectF(CurveResponse::Left, CurveResponse::Top, m_geometry.plotWidth, m_geometry.plotHeight);
}

bool CTouchViewPEQ::dragTo(const QPoint &pos)
{
    if (m_rightHandle)
        dragQ(pos.x() - m_pressX);
    else if (m_leftHandle)
        dragQ(m_pressX - pos.x());
    else if (isCorner(m_currentPoint))
        return dragCorner(pos.x());
    else if (isBand(m_currentPoint))
        dragBand(pos);
    return true;
}

void CTouchViewPEQ::dragQ(int pixels)
{
    if (!isBand(m_currentPoint) || m_currentPoint >= currentWorking().bandCount)
        return;
    const int qIndex = qBound(0, m_pressQIndex + QStepsPerPixel * pixels, QIndexMax);
    currentBlock().qIndex[m_currentPoint] = qIndex;
    currentWorking().bands[m_currentPoint].q = qIndexToValue(qIndex);
}

// Returns false when the corner already sits at the edge it is pushed against.
bool CTouchViewPEQ::dragCorner(int x)
{
    const int filter = m_currentPoint == HighPassPoint ? 0 : 1;
    const double freq = cornerFreq(m_currentPoint);
    if (x <= CurveResponse::Left) {
        if (freq == MinCornerFreq)
            return false;
        setCrossoverFreq(filter, MinCornerFreq);
    } else if (x >= CurveResponse::Left + m_geometry.plotWidth) {
        if (freq == m_maxFreq)
            return false;
        setCrossoverFreq(filter, m_maxFreq);
    } else {
        setCrossoverFreq(filter, int(xToFreq(x)));
    }
    return true;
}

void CTouchViewPEQ::dragBand(const QPoint &pos)
{
    CurveResponse::Band &band = currentWorking().bands[m_currentPoint];
    band.gain = qBound(-MaxDragGain, 12 - (pos.y() - CurveResponse::Top) / m_geometry.pixelsPerDb, MaxDragGain);
    if (m_eqMode != 0)
        return;
    if (pos.x() <= CurveResponse::Left)
        band.freq = MinCornerFreq;
    else if (pos.x() >= CurveResponse::Left + m_geometry.plotWidth)
        band.freq = m_maxFreq;
    else
        band.freq = xToFreq(pos.x());
}

void CTouchViewPEQ::storeDraggedPoint()
{
    CurveBlock &block = currentBlock();
    if (isBand(m_currentPoint)) {
        const CurveResponse::Band &band = currentWorking().bands[m_currentPoint];
        block.freq[m_currentPoint] = int(band.freq);
        block.gain[m_currentPoint] = uint8_t(dbToGainByte(band.gain));
        block.qIndex[m_currentPoint] = qValueToIndex(band.q);
        emitBandValues(m_currentPoint);
    } else if (isCorner(m_currentPoint)) {
        const int freq = int(cornerFreq(m_currentPoint));
        (m_currentPoint == HighPassPoint ? block.hpFreq : block.lpFreq) = freq;
        emit sigDataChange(m_currentPoint, freq, 0, 0);
    }
}

void CTouchViewPEQ::emitBandValues(int band)
{
    const CurveBlock &block = currentBlock();
    emit sigDataChange(band, block.freq[band], block.qIndex[band], block.gain[band]);
}
