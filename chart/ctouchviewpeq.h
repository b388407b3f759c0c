#ifndef CTOUCHVIEWPEQ_H
#define CTOUCHVIEWPEQ_H

#include "chart/curveresponse.h"
#include "share/alldata.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QRectF>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <array>
#include <vector>

class QPainter;

// The equaliser and crossover response of the current output, the curves of the
// other shown outputs, and the band, Q and corner points the user drags.
class CTouchViewPEQ : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 16;
    static constexpr int NoPoint = -1;
    static constexpr int HighPassPoint = 100;
    static constexpr int LowPassPoint = 200;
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
    void sigCurrentSelectChange(int point);
    void clicked();

public slots:
    void upData();
    void drawDotBg();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A curve and its path, kept until the values or the geometry they came from change.
    struct CachedCurve
    {
        bool valid = false;
        CurveResponse::Channel inputs;
        CurveResponse::Geometry geometry;
        QVector<QPointF> samples;
        QPainterPath path;
        int version = 0;
    };

    // An image of curves that did not change, and what it was drawn from.
    struct CachedLayer
    {
        QImage image;
        QVector<qint64> source;
    };

    struct PointRects
    {
        QRectF dot;
        QRectF rightHandle;
        QRectF leftHandle;
    };

    // What the grid is drawn from: the same values draw the same pixels.
    struct BackgroundInputs
    {
        QSize size;
        qreal ratio = 1.0;
        CurveResponse::Geometry geometry;
        QColor background;
        QColor grid;
        QColor mainGrid;
        QColor label;

        bool operator==(const BackgroundInputs &other) const;
    };

    // What a redraw saw, kept until the next paint draws it: many changes in one turn cost one drawing.
    enum class Pending { Nothing, Background, Scene, CurvesOnly };
    struct SceneInputs
    {
        std::array<CurveResponse::Channel, ChannelCount> working{};
        int channel = 0;
        // Bit i: channel i, not the current one, shows its curve.
        quint32 shown = 0;
        bool grey = false;
        QColor fill;
        QMap<int, QPointF> points;
        int currentPoint = NoPoint;
    };

    // The current point as one call of drawDotBg drew it; bypass marks the caption instead.
    struct Mark
    {
        bool bypass = false;
        int point = NoPoint;
        int phase = 0;
        QPointF centre;
        CurveResponse::Band band;
        int qIndex = 0;
        bool handlesFilled = false;
    };

    static bool isBand(int point);
    static bool isCorner(int point);
    bool currentLoaded() const;
    CurveBlock &currentBlock();
    CurveResponse::Channel &currentWorking();
    double &cornerFreq(int point);

    void loadChannel(int channel, int bandCount);
    void calcScale();
    void calcFilterSections(const CurveResponse::Channel &working);
    void calcCurve(int channel, const CurveResponse::Channel &working);
    void calcDotPos();
    int hitTest(const QPoint &pos);
    void addToHitArea(const QRectF &rect);
    void setCrossoverFreq(int filter, int freq);
    double xToFreq(int x) const;

    void drawBackground();
    void updateBackground();
    bool hasBackground() const;
    void drawLevelGrid(QPainter &painter);
    void drawFrequencyGrid(QPainter &painter);
    void drawFrequencyLabel(QPainter &painter, int x, const QString &text);
    bool canDraw() const;
    void redrawAll();
    void takeSceneInputs(Pending kind);
    void drawPending();
    void calcCurves();
    void drawScene();
    void drawCurves();
    void composeCurves(QImage &target, const QImage &above);
    bool hasCurvesAbove() const;
    void updateOverlay();
    void updateCurveLayer(CachedLayer &layer, int firstChannel, int endChannel);
    void drawCurve(QPainter &painter, int channel, const QColor &color);
    void drawCurrentCurve(QPainter &painter);
    QPainterPath buildFillPath(int channel) const;
    void updateDotsLayer();
    void drawDot(QPainter &painter, int key, const QPointF &centre);
    void drawMark(const Mark &mark);
    void drawHalo(QPainter &painter, const Mark &mark);
    void drawReadout(QPainter &painter, const Mark &mark);
    void drawQHandles(QPainter &painter, const Mark &mark);
    void drawBypass();
    void advancePulse();
    QRectF plotRect() const;

    bool dragTo(const QPoint &pos);
    void dragQ(int steps);
    bool dragCorner(int x);
    void dragBand(const QPoint &pos);
    void storeDraggedPoint();
    void emitBandValues(int band);

    std::array<CurveBlock, ChannelCount> m_blocks{};
    std::array<CurveResponse::Channel, ChannelCount> m_working{};
    std::array<CachedCurve, ChannelCount> m_curves;
    CurveResponse::Sections m_highPassSections{};
    CurveResponse::Sections m_lowPassSections{};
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

    BackgroundInputs m_backgroundInputs;
    BackgroundInputs m_drawnBackground;
    QImage m_background;
    QImage m_view;
    Pending m_pending = Pending::Nothing;
    SceneInputs m_sceneInputs;
    std::vector<Mark> m_marks;
    CachedLayer m_below;
    CachedLayer m_above;
    CachedLayer m_dots;
    CachedLayer m_overlay;
    CachedLayer m_scene;
    QPainterPath m_fillPath;
    QVector<qint64> m_fillSource;
    int m_pulsePhase = 0;
    bool m_pulseRising = true;
    QTimer *pulseTimer;

    static QColor s_backgroundColor;
    static QColor s_gridColor;
    static QColor s_mainGridColor;
    static QColor s_labelColor;
    static QColor s_fillColor;
};

#endif // CTOUCHVIEWPEQ_H
