#ifndef CTOUCHVIEWPEQ_H
#define CTOUCHVIEWPEQ_H

#include "chart/curveresponse.h"
#include "chart/curvescene.h"
#include "share/alldata.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <array>

// The equaliser and crossover response of the current output, the curves of the
// other shown outputs, and the band, Q and corner points the user drags. The view keeps
// the points' positions and hit areas, the drag and the pulse; what the picture shows is
// handed to its scene, which draws it at the next paint.
class CTouchViewPEQ : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = CurveScene::ChannelCount;
    static constexpr int NoPoint = CurveScene::NoPoint;
    static constexpr int HighPassPoint = CurveScene::HighPassPoint;
    static constexpr int LowPassPoint = CurveScene::LowPassPoint;
    static constexpr int QIndexMax = 295;

    explicit CTouchViewPEQ(QWidget *parent = nullptr);

    // block points at one CurveBlock.
    void setCHData(const void *block, int channel);
    void upCHData(const void *block, int bandCount, int channel);
    void setEQData(int point, int channel, int freq, int qIndex, int gain);
    // filter 0 is the high-pass, 1 the low-pass.
    void setFilterType(int filter, int type, int slope);
    void setEQMode(int mode);
    void setMaxFreq(int freq);

    static void setBackgroundColor(const QColor &color);
    static void setGridColor(const QColor &color);
    static void setLabelColor(const QColor &color);
    static void setMainGridColor(const QColor &color);
    static void setFillColor(const QColor &color);

    // Nothing in the program calls these six.
    void setCurrentBand(int point);
    void setGreyCurve(bool grey);
    void setShowFilterPoints(bool show);
    // position 0..1000 across the plot; returns the corner frequency it gave.
    int setCrossoverPos(int filter, int position);
    int freqToPos(double freq) const;
    void setSectionValue(int index, double value);
    float freqToX(double freq) const;

    // The working values the curve of a block's first bandCount bands is computed from.
    static CurveResponse::Channel workingValues(const CurveBlock &block, int bandCount);
    static double gainByteToDb(int gain);
    static int dbToGainByte(double dB);
    static double qIndexToValue(int index);
    static int qValueToIndex(double q);
    static QColor channelColor(int key);

signals:
    void sigDataChange(int point, int freq, int qIndex, int gain);
    // Nothing in the program connects it.
    void sigCurrentSelectChange(int point);
    void clicked();

public slots:
    void upData();
    // Notes the current point's halo, read-out and Q handles for the next paint and steps the pulse.
    void drawDotBg();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PointRects
    {
        QRectF dot;
        QRectF rightHandle;
        QRectF leftHandle;
    };

    static bool isCorner(int point);
    bool currentLoaded() const;
    CurveBlock &currentBlock();
    CurveResponse::Channel &currentWorking();
    double &cornerFreq(int point);

    void loadChannel(int channel, int bandCount);
    void calcScale();
    void calcDotPos();
    int hitTest(const QPoint &pos);
    void addToHitArea(const QRectF &rect);
    void setCrossoverFreq(int filter, int freq);
    double xToFreq(int x) const;

    // Notes the grid of the next paint from the geometry and colours of the moment.
    void drawBackground();
    bool canDraw() const;
    // Notes what the next paint draws: the positions are worked out at once, for the mouse.
    void redrawAll();
    CurveScene::Scene sceneInputs();
    // Notes that the next paint draws the curves alone.
    void drawCurves();
    void advancePulse();
    void endStroke();

    bool dragTo(const QPoint &pos);
    void dragQ(int steps);
    bool dragCorner(int x);
    void dragBand(const QPoint &pos);
    void storeDraggedPoint();
    void emitBandValues(int band);

    std::array<CurveBlock, ChannelCount> m_blocks{};
    std::array<CurveResponse::Channel, ChannelCount> m_working{};
    CurveResponse::Geometry m_geometry;

    QMap<int, QPointF> m_curvePoints;
    std::array<PointRects, BandCount> m_bandRects;
    QRectF m_highPassRect;
    QRectF m_lowPassRect;
    QList<int> m_hitList;
    QRectF m_hitArea;

    int m_currentChannel = 0;
    int m_currentPoint = NoPoint;
    bool m_pressed = false;
    bool m_rightHandle = false;
    bool m_leftHandle = false;
    bool m_cornerHitTest = true;
    int m_eqMode = 0;
    int m_maxFreq = 20000;
    int m_pressX = 0;
    int m_pressQIndex = 0;

    CurveScene m_scene;
    int m_pulsePhase = 0;
    bool m_pulseRising = true;
    QTimer *pulseTimer;
    // Band and corner values set one after another are the steps of a stroke (a fader, the
    // wheel): the scene draws them the cheap way until the stroke has paused this long.
    bool m_inStroke = false;
    QTimer *m_strokeEnd;

    static QColor s_backgroundColor;
    static QColor s_gridColor;
    static QColor s_mainGridColor;
    static QColor s_labelColor;
    static QColor s_fillColor;
};

#endif // CTOUCHVIEWPEQ_H
