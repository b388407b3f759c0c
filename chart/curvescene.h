#ifndef CURVESCENE_H
#define CURVESCENE_H

#include "chart/curveresponse.h"
#include "share/alldata.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QVector>
#include <array>
#include <vector>

class QPainter;

// The curve view's picture: the grid, the curves of the current and the other shown channels,
// the points and the current point's marks, drawn at a paint from what the view noted since
// the last one, so many changes in one turn of the event loop cost one drawing. What did not
// change is kept: the grid with the curves below the current one, the curves above it with
// the points, the composed picture and every computed curve.
class CurveScene
{
public:
    static constexpr int ChannelCount = 16;
    static constexpr int NoPoint = -1;
    static constexpr int HighPassPoint = 100;
    static constexpr int LowPassPoint = 200;

    // What the grid is drawn from: the same values draw the same pixels.
    struct Grid
    {
        QSize size;
        qreal ratio = 1.0;
        CurveResponse::Geometry geometry;
        QColor background;
        QColor grid;
        QColor mainGrid;
        QColor label;

        bool operator==(const Grid &other) const;
        bool operator!=(const Grid &other) const { return !(*this == other); }
        bool isEmpty() const;
    };

    // What a redraw of the view saw.
    struct Scene
    {
        std::array<CurveResponse::Channel, ChannelCount> working{};
        int channel = 0;
        // Bit i: channel i, not the current one, shows its curve.
        quint32 shown = 0;
        bool grey = false;
        QColor fill;
        QMap<int, QPointF> points;
        int currentPoint = NoPoint;
        // A step of a stroke: until a redraw that is not one, the current curve may show up to
        // a sixteenth of one of the picture's pixels from where it is, and only where it moved
        // further is drawn anew.
        bool step = false;
    };

    // The current point as one call of the view's drawDotBg saw it; bypass marks the caption instead.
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

    // The two Q handles' squares as drawn beside a band point.
    struct QHandles
    {
        QRectF left;
        QRectF right;
    };

    static bool isBand(int point);
    static QColor channelColor(int key);
    // For a point at (x, y) with the band's gain and Q index, and dots of the diameter given:
    // below the point for a gain over 5 dB, above it otherwise.
    static QHandles qHandles(float x, float y, double gain, int qIndex, int dotDiameter);
    static QRectF squareAround(const QPointF &centre, double side);

    // The grid of the next paint. The old picture and whatever was noted for it go with the old grid.
    void setGrid(const Grid &grid);
    bool hasGrid() const;
    // Every paint from now on covers the whole view with opaque pixels.
    bool coversOpaquely() const;
    // The next paint shows the grid, the curves, the points and the marks noted after this.
    void setScene(const Scene &scene);
    // The next paint shows the grid and the curves only, with the marks noted after this.
    void setCurves(const Scene &scene);
    // Drawn over the picture at the next paint and at every paint until the picture changes.
    void addMark(const Mark &mark);

    // Draws what was noted at once instead of at the next paint, for a step of a stroke; the
    // part of the view the next paint changes, or an empty rectangle when it is all of it.
    QRect drawStep();
    void paint(QPainter &painter);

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

    // An image and what it was drawn from.
    struct Layer
    {
        QImage image;
        QVector<qint64> source;
        int version = 0;
    };

    // The current curve as a composed picture shows it.
    struct CurrentCurve
    {
        int version = -1;
        bool grey = false;

        bool operator==(const CurrentCurve &other) const { return version == other.version && grey == other.grey; }
    };

    enum class Pending { Nothing, Grid, Scene, Curves };

    void drawPending();
    void noteGridDrawn();
    void drawGrid(QImage &target) const;
    void drawLevelGrid(QPainter &painter) const;
    void drawFrequencyGrid(QPainter &painter) const;
    void drawFrequencyLabel(QPainter &painter, int x, const QString &text) const;
    void calcCurves();
    void calcCurve(int channel);
    void updateBelow();
    void updateAbove();
    bool hasCurvesAbove() const;
    QVector<qint64> curveSource(int firstChannel, int endChannel) const;
    void drawCurves(QPainter &painter, const QVector<qint64> &source) const;
    void updateOverlay();
    void drawDots(QImage &target) const;
    void drawDot(QPainter &painter, int key, const QPointF &centre) const;
    void drawScene();
    void composeCurves(const QImage &above, const QRect &area);
    bool composeStep(const QImage &above);
    void composeColumns(const QImage &above, double from, double to);
    QRect currentInk() const;
    void drawCurrentCurve(QPainter &painter);
    void updateFillPath();
    QPainterPath buildFillPath(int channel) const;
    QRect marksArea() const;
    QRectF markBounds(const Mark &mark) const;
    void drawMark(const Mark &mark);
    void drawHalo(QPainter &painter, const Mark &mark) const;
    void drawReadout(QPainter &painter, const Mark &mark) const;
    QHandles bandHandles(const Mark &mark) const;
    void drawQHandles(QPainter &painter, const Mark &mark) const;
    void drawBypass();
    QRectF plotRect() const;
    int dotDiameter() const;
    int haloSize() const;

    Grid m_grid;
    Grid m_drawnGrid;
    qint64 m_gridVersion = 0;
    Pending m_pending = Pending::Nothing;
    Scene m_scene;
    std::vector<Mark> m_marks;
    std::array<CachedCurve, ChannelCount> m_curves;
    CurveResponse::SampleCache m_currentSamples;
    Layer m_below;
    Layer m_above;
    Layer m_overlay;
    Layer m_picture;
    CurrentCurve m_pictureCurve;
    // What the current curve and its fill could touch when the picture was composed.
    QRect m_pictureInk;
    // Whether the picture is the one a full redraw gives, and the current curve's samples as
    // the picture shows them, each within a sixteenth of one of the picture's pixels.
    bool m_pictureExact = false;
    QVector<QPointF> m_shownSamples;
    // The image's pixels composed since drawStep began, unless the whole picture was.
    QRect m_composed;
    bool m_composedWhole = false;
    // Where the last paint drew the marks, in the image's pixels.
    QRect m_paintedMarks;
    QPainterPath m_fillPath;
    QVector<qint64> m_fillSource;
};

#endif // CURVESCENE_H
