/*
 * Draws the equaliser curves of several channels and lets the user drag the current channel's
 * bands and filter corners. Each channel has two forms: m_blocks keeps the integer values as
 * delivered, m_working the doubles used for drawing, and an edit has to reach both. Setters and
 * mouse handlers change values, drop the cached position of the point that moved and call
 * redrawAll, which refills the positions and hands a scene to m_scene; paintEvent merely paints
 * that. A drag changes m_working first, then storeDraggedPoint rounds it into m_blocks and emits
 * sigDataChange.
 */
#include "ctouchviewpeq.h"

#include "share/debugpos.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace {

constexpr int PulseIntervalMs = 100;
constexpr int PulseStep = 10;
constexpr int StrokePauseMs = 250;
constexpr int ReleaseSignalDelayMs = 200;
constexpr int QStepsPerPixel = 5;
constexpr double MaxDragGain = 12.0;
// Lower end for dragged bands as well as for the corners.
constexpr int MinCornerFreq = 20;
// A dragged x maps back to a frequency with this base, not with e.
constexpr double DragBase = 2.71828;
// Number of Q texts whose value the view reads; beyond it every index is the widest Q.
constexpr int LastReadQIndex = 291;
constexpr double NarrowestQ = 28.852;
constexpr double WidestQ = 0.404;

// Whole pixels of a position; a band at 0 Hz lies at minus infinity and still gets one, far off the view.
int truncated(double position)
{
    // Converting an infinite or far too large double to int is undefined in C++, so the limit
    // comes before the conversion.
    return int(qBound(-1e6, position, 1e6));
}

// A Q handle takes presses within twice its side around its top left corner.
QRectF grabSquare(const QRectF &handle)
{
    return CurveScene::squareAround(QPointF(truncated(handle.x()), truncated(handle.y())), 2 * handle.width());
}

const std::array<double, BandwidthQCount> &qValues()
{
    // The texts are converted once, at the first call; later lookups, such as those at each mouse
    // move, reuse the numbers.
    static const std::array<double, BandwidthQCount> values = [] {
        std::array<double, BandwidthQCount> result{};
        for (int index = 0; index < BandwidthQCount; ++index)
            result[index] = bandwidthQTexts[index].toDouble();
        return result;
    }();
    return values;
}

} // namespace

// The colours are static and so shared by the views. Their setters just store: grid colours reach
// the picture at the next drawBackground, on a resize or setMaxFreq, and the fill colour at the
// next redraw.
QColor CTouchViewPEQ::s_backgroundColor(25, 25, 25);
QColor CTouchViewPEQ::s_gridColor(255, 255, 255);
QColor CTouchViewPEQ::s_mainGridColor(255, 255, 255);
QColor CTouchViewPEQ::s_labelColor(255, 255, 255);
QColor CTouchViewPEQ::s_fillColor(0, 250, 0, 80);

CTouchViewPEQ::CTouchViewPEQ(QWidget *parent)
    : QWidget(parent)
    , pulseTimer(new QTimer(this))
    , m_strokeEnd(new QTimer(this))
{
    // Slot 0 holds no data until the first upCHData.
    m_blocks[0].bandCount = -1;
    // Without tracking, Qt sends move events only while a button is held, and hovering could not
    // select a point.
    setMouseTracking(true);
    pulseTimer->setInterval(PulseIntervalMs);
    connect(pulseTimer, &QTimer::timeout, this, &CTouchViewPEQ::upData);
    m_strokeEnd->setSingleShot(true);
    m_strokeEnd->setInterval(StrokePauseMs);
    connect(m_strokeEnd, &QTimer::timeout, this, &CTouchViewPEQ::endStroke);
    calcScale();
}

// Stores the raw copy alone. sceneInputs converts it when the channel is shown beside the current
// one; upCHData is the call that makes a channel current. The pointer must lead to a complete
// CurveBlock.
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
    // The count is used to index the band arrays in workingValues, so it is checked before
    // anything is changed.
    if (bandCount < 0 || bandCount > BandCount) {
        DEBUG_POS << "CTouchViewPEQ::upCHData Error:" << bandCount;
        return;
    }
    m_currentChannel = channel;
    m_blocks[channel] = *static_cast<const CurveBlock *>(block);
    loadChannel(channel, bandCount);
    // Cached positions, overlapping hits and the selection belong to the channel shown before.
    m_curvePoints.clear();
    m_hitList.clear();
    m_currentPoint = NoPoint;
    redrawAll();
    update();
}

// Takes one point's new values from outside and emits nothing. Calls in quick succession form a
// stroke: each restarts the 250 ms timer, and while it runs the scene may be drawn in steps, until
// endStroke makes the full picture.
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
    if (CurveScene::isBand(point)) {
        // The gain is narrowed to a byte first and the decibels are derived from that byte, so
        // both forms hold the same value.
        block.gain[point] = uint8_t(gain);
        block.qIndex[point] = qIndex;
        block.freq[point] = freq;
        working.bands[point] = {double(freq), gainByteToDb(block.gain[point]), qIndexToValue(qIndex)};
    } else if (isCorner(point)) {
        int32_t &stored = point == HighPassPoint ? block.hpFreq : block.lpFreq;
        // An unchanged corner needs no redraw and neither starts nor prolongs a stroke.
        if (freq == stored)
            return;
        stored = freq;
        (point == HighPassPoint ? working.hpFreq : working.lpFreq) = freq;
    }
    if (CurveScene::isBand(point) || isCorner(point)) {
        m_hitList.clear();
        m_currentPoint = point;
        // Dropping this one entry makes calcDotPos place the moved point anew and keep the others.
        m_curvePoints.remove(point);
        m_inStroke = true;
        m_strokeEnd->start();
    }
    redrawAll();
    // The scene must be up to date before a step is drawn. An empty rectangle, whether the step
    // was skipped or drawStep gave none, falls back to updating the whole view.
    const QRect changed = m_inStroke && isVisible() && canDraw() ? m_scene.drawStep() : QRect();
    if (changed.isEmpty())
        update();
    else
        update(changed);
}

// The picture a full redraw gives, once the steps have paused.
void CTouchViewPEQ::endStroke()
{
    m_inStroke = false;
    redrawAll();
    update();
}

// Filter 0 is the high pass and 1 the low pass, whose corner also becomes the current point;
// another number leaves the values alone and just redraws.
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
    redrawAll();
    repaint();
}

void CTouchViewPEQ::setEQMode(int mode)
{
    // Any mode but 0 makes dragBand change the gain alone and keep the band's frequency.
    m_eqMode = mode;
}

void CTouchViewPEQ::setMaxFreq(int freq)
{
    m_maxFreq = freq;
    // The scale comes first, because the grid and the positions are both derived from it;
    // positions cached under the old scale would be wrong.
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

// Selects without emitting sigCurrentSelectChange, so a caller that mirrors a selection gets no
// echo.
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
    // The flag lives in the channel's block, so the next upCHData for the channel replaces it with
    // the one delivered.
    currentBlock().greyCurve = grey ? 1 : 0;
    drawCurves();
    repaint();
}

void CTouchViewPEQ::setShowFilterPoints(bool show)
{
    // Affects hit testing alone; calcDotPos goes on placing the corners.
    m_cornerHitTest = show;
}

// Maps a position of 0 to 1000 onto the logarithmic frequency axis and returns the corner as
// setCrossoverFreq limited it, which can differ from the one asked for. On a plot from 20 to 20000
// Hz, position 500 gives about 632 Hz, the geometric middle. Both ends are set directly, so
// rounding cannot miss them.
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

// The reverse of the mapping in setCrossoverPos. The result is cut to a whole number, so it can
// come out one below the position that was set.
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
    // Every curve is drawn from tables rebuilt from its channel's own types and slopes first,
    // so the value never reaches the picture.
    redrawAll();
    repaint();
}

float CTouchViewPEQ::freqToX(double freq) const
{
    return float(m_geometry.freqToX(freq));
}

// bandCount must not exceed BandCount; upCHData checks it and sceneInputs passes BandCount itself.
// Bands beyond the count keep their default values.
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

// The byte counts tenths of a decibel around 120: 150 is +3.0 dB, 60 is -6.0 dB and 0 is -12.0 dB.
double CTouchViewPEQ::gainByteToDb(int gain)
{
    return gain > 119 ? (gain - 120) / 10.0 : -(120 - gain) / 10.0;
}

// Rounds down, not to the nearest: 3.04 dB gives 150, while -3.04 dB gives 89. The dragged range
// of -12 to 12 dB becomes 0 to 240 and fits a byte.
int CTouchViewPEQ::dbToGainByte(double dB)
{
    return int(std::floor(120 + 10 * dB));
}

// Q falls as the index rises. Both ends are fixed values, so an index outside the table is not
// looked up.
double CTouchViewPEQ::qIndexToValue(int index)
{
    if (index <= 0)
        return NarrowestQ;
    if (index > LastReadQIndex)
        return WidestQ;
    return qValues()[index];
}

// Finds the first table entry not above q, which relies on the entries falling. The upper bound
// lies just under 28.852, so that the narrowest Q maps back to index 0. Indexes above 291 share
// the value 0.404 and therefore come back as QIndexMax.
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
    return CurveScene::channelColor(key);
}

void CTouchViewPEQ::upData()
{
    // The pulse goes on through a stroke; a redraw anyone else asks for ends it.
    if (sender() != pulseTimer)
        m_inStroke = false;
    redrawAll();
    update();
}

void CTouchViewPEQ::drawDotBg()
{
    if (m_currentPoint == NoPoint) {
        // With nothing selected the pulse has nothing to animate, and the idle view stops
        // redrawing itself.
        pulseTimer->stop();
        return;
    }
    // Restarting a running timer at each redraw would keep pushing its next tick back.
    if (!pulseTimer->isActive())
        pulseTimer->start(PulseIntervalMs);
    advancePulse();
    if (!m_scene.hasGrid())
        return;
    CurveScene::Mark mark;
    mark.point = m_currentPoint;
    mark.phase = m_pulsePhase;
    // Relies on calcDotPos having run: value() would give the origin for a position that is not
    // cached.
    mark.centre = m_curvePoints.value(m_currentPoint);
    if (CurveScene::isBand(m_currentPoint)) {
        mark.band = currentWorking().bands[m_currentPoint];
        mark.qIndex = currentBlock().qIndex[m_currentPoint];
        mark.handlesFilled = m_rightHandle || m_leftHandle;
    }
    m_scene.addMark(mark);
}

void CTouchViewPEQ::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // Only a band has a Q index; any other point leaves nothing to read.
    m_pressQIndex = CurveScene::isBand(m_currentPoint) ? currentBlock().qIndex[m_currentPoint] : 0;
    // Q drags are measured from this x and from the index stored above, not from the previous
    // move.
    m_pressX = event->pos().x();
    // hitTest keeps the overlapped points it did not return. With dots 2 and 5 under the cursor it
    // returns 5 and leaves 2 in the list, which a press within the hit area then takes, so stacked
    // points can be reached.
    if (!m_hitList.isEmpty() && m_hitArea.contains(QPointF(event->pos())))
        m_currentPoint = m_hitList.takeLast();
    else
        m_currentPoint = hitTest(event->pos());
    if (m_currentPoint == NoPoint) {
        redrawAll();
        update();
        setFocus();
    } else if (CurveScene::isBand(m_currentPoint)) {
        // A press reports the band's stored values before any drag; a corner is reported once it
        // moves.
        emitBandValues(m_currentPoint);
    }
}

void CTouchViewPEQ::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    if (!CurveScene::isBand(m_currentPoint))
        return;
    // The last word on a band, once the drag has settled.
    QTimer::singleShot(ReleaseSignalDelayMs, this, [this] {
        // Tested again because the selection can change during the 200 ms; the band current by
        // then is the one reported. As the timer's context is this view, nothing runs once the
        // view is destroyed.
        if (CurveScene::isBand(m_currentPoint))
            emitBandValues(m_currentPoint);
    });
}

void CTouchViewPEQ::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // With no button held the press is over, even when its release went elsewhere: this is a hover.
    if (event->buttons() == Qt::NoButton)
        m_pressed = false;
    if (event->buttons() == Qt::LeftButton && m_pressed) {
        // A corner that cannot go further ends the move here, without a redraw or a repeated
        // signal.
        if (!dragTo(pos))
            return;
    } else if (!m_pressed) {
        // Hovering over a point selects it; over empty ground the last selection stays.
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
    // Repaints at once rather than through the event queue, so the picture keeps up with the
    // pointer.
    repaint();
    if (m_pressed)
        storeDraggedPoint();
}

void CTouchViewPEQ::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_scene.paint(painter);
}

void CTouchViewPEQ::resizeEvent(QResizeEvent *)
{
    // Same order as in setMaxFreq: scale, positions, grid, then the scene.
    calcScale();
    m_curvePoints.clear();
    drawBackground();
    if (currentLoaded())
        redrawAll();
}

bool CTouchViewPEQ::isCorner(int point)
{
    return point == HighPassPoint || point == LowPassPoint;
}

bool CTouchViewPEQ::currentLoaded() const
{
    // The constructor puts -1 into slot 0. Another channel becomes current solely through
    // upCHData, which fills its block in the same call.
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
    // Returns a reference into the working values; a point other than HighPassPoint is taken as
    // the low pass.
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

// Fills in missing positions only, so whoever moves a point must remove its entry from
// m_curvePoints first. The grab areas are refreshed together with the position.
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
        // The dot's area is 22 pixels wide around the whole-pixel position: x = 100.7 is cut to
        // 100 and covers 89 to 111.
        rects.dot = QRectF(truncated(x) - 11, truncated(y) - 11, 22, 22);
        const CurveScene::QHandles handles = CurveScene::qHandles(x, y, values.gain, block.qIndex[band], h);
        rects.rightHandle = grabSquare(handles.right);
        rects.leftHandle = grabSquare(handles.left);
    }
    if (!m_curvePoints.contains(HighPassPoint)) {
        // The plot's top is +12 dB, so this corner sits at the -7 dB level and the low pass at -10
        // dB. The gap keeps them apart when both have the same frequency.
        const QPointF centre(freqToX(working.hpFreq), float(CurveResponse::Top + 19 * m_geometry.pixelsPerDb));
        m_curvePoints.insert(HighPassPoint, centre);
        m_highPassRect = CurveScene::squareAround(centre, 20);
    }
    if (!m_curvePoints.contains(LowPassPoint)) {
        const QPointF centre(freqToX(working.lpFreq), float(CurveResponse::Top + 22 * m_geometry.pixelsPerDb));
        m_curvePoints.insert(LowPassPoint, centre);
        m_lowPassRect = CurveScene::squareAround(centre, 20);
    }
}

int CTouchViewPEQ::hitTest(const QPoint &pos)
{
    m_hitList.clear();
    // A zero width marks the area as empty, so the first rectangle added replaces it instead of
    // extending the old one.
    if (m_hitArea.width() > 0 && m_hitArea.height() > 0)
        m_hitArea.setWidth(0);
    const QPointF point(pos);
    const bool bandCurrent = CurveScene::isBand(m_currentPoint);
    for (int band = 0; band < currentWorking().bandCount; ++band) {
        // The match made last decides: it sets the handle flags and its point ends the list, from
        // where it is returned. The handles tested are those of the band that was current on
        // entry.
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
            // A corner displaces the band hits found so far. The low pass is tested second and so
            // wins where both corners overlap.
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

// Keeps the high-pass corner at or below the low-pass one by limiting the corner being set; the
// other does not move. With the low pass at 1000 Hz, a high pass of 5000 becomes 1000 and one of
// 10 becomes 20.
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
    // The inverse of the scale's freqToX, valid within the plot; the callers handle positions at
    // or beyond its edges themselves.
    return std::pow(DragBase, (x - CurveResponse::Left) / m_geometry.pixelsPerLn + CurveResponse::Ln20);
}

// Takes the grid's values now; the grid is drawn at the next paint, and only when they changed.
void CTouchViewPEQ::drawBackground()
{
    m_scene.setGrid({size(), devicePixelRatioF(), m_geometry, s_backgroundColor, s_gridColor, s_mainGridColor,
                     s_labelColor});
    // Nothing under an opaque picture needs painting first: a repaint of the view paints the view alone.
    setAttribute(Qt::WA_OpaquePaintEvent, m_scene.coversOpaquely());
}

// Before any channel's data arrive there is nothing but the grid to draw.
bool CTouchViewPEQ::canDraw() const
{
    return m_scene.hasGrid() && currentLoaded();
}

void CTouchViewPEQ::redrawAll()
{
    if (!canDraw())
        return;
    // Order matters: sceneInputs copies the positions computed here, and the marks are added to
    // the scene set just before them.
    calcDotPos();
    m_scene.setScene(sceneInputs());
    drawDotBg();
    if (currentBlock().greyCurve) {
        CurveScene::Mark bypass;
        bypass.bypass = true;
        m_scene.addMark(bypass);
    }
}

CurveScene::Scene CTouchViewPEQ::sceneInputs()
{
    CurveScene::Scene inputs;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (channel != m_currentChannel && channelData[channel].showCurve) {
            // Converted afresh from the raw copy, as setCHData does not touch the working values.
            // Whatever an edit left in m_working alone is lost once its channel is no longer
            // current.
            loadChannel(channel, BandCount);
            // One bit per channel: 0 and 3 shown beside the current one give 1 + 8 = 9. The
            // current channel is passed separately.
            inputs.shown |= 1u << channel;
        }
    }
    // Must follow the loop, which has just refreshed the values of the other channels.
    inputs.working = m_working;
    inputs.channel = m_currentChannel;
    inputs.grey = currentBlock().greyCurve != 0;
    inputs.fill = s_fillColor;
    inputs.points = m_curvePoints;
    inputs.currentPoint = m_currentPoint;
    inputs.step = m_inStroke;
    return inputs;
}

void CTouchViewPEQ::drawCurves()
{
    if (canDraw())
        m_scene.setCurves(sceneInputs());
}

// Moves the phase between 0 and 100 in steps of 10, resting one call at 0 where the direction
// turns. It advances at each redraw and not just at the timer's tick, so the pulse runs faster
// during a drag.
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

bool CTouchViewPEQ::dragTo(const QPoint &pos)
{
    // The handles go first: with one of them grabbed the current point is a band too, and its gain
    // and frequency must stay as they are. The left handle counts mirrored, so pulling either one
    // outward widens the band.
    if (m_rightHandle)
        dragQ(pos.x() - m_pressX);
    else if (m_leftHandle)
        dragQ(m_pressX - pos.x());
    else if (isCorner(m_currentPoint))
        return dragCorner(pos.x());
    else if (CurveScene::isBand(m_currentPoint))
        dragBand(pos);
    return true;
}

void CTouchViewPEQ::dragQ(int pixels)
{
    // The handle flags survive a press on empty ground, so the current point need not be a band
    // here.
    if (!CurveScene::isBand(m_currentPoint) || m_currentPoint >= currentWorking().bandCount)
        return;
    // From index 100, 10 pixels outward give 150, and 30 pixels inward give -50, which is held at
    // 0. Returning to the pressed spot restores the index.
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
        // An exact comparison works because setCrossoverFreq stores whole numbers, which a double
        // holds exactly.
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
    // The plot's top stands for +12 dB. At 10 pixels per dB, a pointer 30 pixels below it gives 9
    // dB; beyond either end the gain stays at 12 or -12.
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

// Brings the raw copy in line with a drag and reports it. Frequencies are cut to whole hertz and
// the gain to tenths, while the working values keep the finer position.
void CTouchViewPEQ::storeDraggedPoint()
{
    CurveBlock &block = currentBlock();
    if (CurveScene::isBand(m_currentPoint)) {
        const CurveResponse::Band &band = currentWorking().bands[m_currentPoint];
        block.freq[m_currentPoint] = int(band.freq);
        block.gain[m_currentPoint] = uint8_t(dbToGainByte(band.gain));
        block.qIndex[m_currentPoint] = qValueToIndex(band.q);
        emitBandValues(m_currentPoint);
    } else if (isCorner(m_currentPoint)) {
        const int freq = int(cornerFreq(m_currentPoint));
        (m_currentPoint == HighPassPoint ? block.hpFreq : block.lpFreq) = freq;
        // A corner has neither Q nor gain, so both go out as 0.
        emit sigDataChange(m_currentPoint, freq, 0, 0);
    }
}

void CTouchViewPEQ::emitBandValues(int band)
{
    const CurveBlock &block = currentBlock();
    // Sends the raw form, so a receiver gets the Q index and the gain byte, not the Q value and
    // decibels.
    emit sigDataChange(band, block.freq[band], block.qIndex[band], block.gain[band]);
}
