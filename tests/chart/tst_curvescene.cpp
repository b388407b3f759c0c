#include "chart/ctouchviewpeq.h"
#include "chart/curvescene.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

const QSize ViewSize(800, 300);
constexpr int MaxFreq = 20000;

CurveBlock defaultBlock()
{
    ChannelRecord record{};
    AllData::setRecordDefaults(record);
    return record.curve;
}

CurveScene::Grid gridAt(qreal ratio)
{
    CurveScene::Grid grid;
    grid.size = ViewSize;
    grid.ratio = ratio;
    grid.geometry = CurveResponse::geometry(ViewSize, MaxFreq);
    grid.background = QColor(0, 0, 0);
    grid.grid = QColor(0, 0, 90);
    grid.mainGrid = QColor(0, 0, 160);
    grid.label = QColor(0, 255, 0);
    return grid;
}

// What the view's paint puts on a screen of the grid's ratio.
QImage painted(CurveScene &scene, const CurveScene::Grid &grid)
{
    QImage image(grid.size * grid.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(grid.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.paint(painter);
    return image;
}

QImage fullRedraw(const CurveScene::Grid &grid, CurveScene::Scene scene)
{
    CurveScene fresh;
    fresh.setGrid(grid);
    scene.step = false;
    fresh.setScene(scene);
    return painted(fresh, grid);
}

// The lines whose antialiased edges move with the current curve: the curve's own and its
// fill's side from the plot's bottom left corner up to the curve's second sample.
QVector<QLineF> movingEdges(const CurveResponse::Channel &values, const CurveResponse::Geometry &geometry)
{
    const QVector<QPointF> samples = CurveResponse::samples(
        values, CurveResponse::filterSections(0, values.hpFreq, values.hpType, values.hpSlope, MaxFreq),
        CurveResponse::filterSections(1, values.lpFreq, values.lpType, values.lpSlope, MaxFreq), geometry);
    const QPointF bottomLeft(CurveResponse::Left, CurveResponse::Top + geometry.plotHeight);
    QVector<QLineF> edges = {QLineF(bottomLeft, samples.at(1))};
    for (int index = 1; index < samples.size(); ++index)
        edges.append(QLineF(samples.at(index - 1), samples.at(index)));
    return edges;
}

double distanceTo(const QPointF &point, const QVector<QLineF> &lines)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const QLineF &line : lines) {
        const QPointF along = line.p2() - line.p1();
        const double length = QPointF::dotProduct(along, along);
        const double t = length > 0 ? qBound(0.0, QPointF::dotProduct(point - line.p1(), along) / length, 1.0) : 0.0;
        const QPointF offset = point - (line.p1() + t * along);
        nearest = qMin(nearest, std::hypot(offset.x(), offset.y()));
    }
    return nearest;
}

int channelDifference(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))), qAbs(qBlue(a) - qBlue(b)));
}

} // namespace

class tst_CurveScene : public QObject
{
    Q_OBJECT
private slots:
    void aStrokeStepIsAFullRedrawWithEdgesWithinASixteenthOfTheirShade_data();
    void aStrokeStepIsAFullRedrawWithEdgesWithinASixteenthOfTheirShade();
};

void tst_CurveScene::aStrokeStepIsAFullRedrawWithEdgesWithinASixteenthOfTheirShade_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("device pixel ratio 1") << qreal(1);
    QTest::newRow("device pixel ratio 2") << qreal(2);
}

// A fader's steps as the view hands them over. Until the stroke ends, the picture may show the
// current curve up to a sixteenth of a pixel from where it is: only pixels of its moving edges
// may differ from a full redraw's, within 2 pixels of them (the pen's half width and half a
// pixel's diagonal), and by a sixteenth of 255 at most.
void tst_CurveScene::aStrokeStepIsAFullRedrawWithEdgesWithinASixteenthOfTheirShade()
{
    QFETCH(qreal, ratio);
    const CurveScene::Grid grid = gridAt(ratio);
    // A shown curve under the current one and one over it, both crossing where the fader moves it.
    CurveBlock under = defaultBlock();
    under.gain[13] = 170;
    CurveBlock over = defaultBlock();
    over.gain[17] = 60;
    CurveBlock current = defaultBlock();
    CurveScene::Scene scene;
    scene.working[0] = CTouchViewPEQ::workingValues(under, BandCount);
    scene.working[2] = CTouchViewPEQ::workingValues(over, BandCount);
    scene.shown = 1u << 0 | 1u << 2;
    scene.channel = 1;
    scene.fill = QColor(0, 250, 0, 80);
    scene.working[1] = CTouchViewPEQ::workingValues(current, BandCount);
    CurveScene stroke;
    stroke.setGrid(grid);
    stroke.setScene(scene);
    painted(stroke, grid);
    scene.step = true;
    for (int step = 1; step <= 24; ++step) {
        current.gain[15] = uint8_t(120 + step);
        scene.working[1] = CTouchViewPEQ::workingValues(current, BandCount);
        stroke.setScene(scene);
        const QImage partial = painted(stroke, grid);
        const QImage full = fullRedraw(grid, scene);
        const QVector<QLineF> edges = movingEdges(scene.working[1], grid.geometry);
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                const int difference = channelDifference(partial.pixel(x, y), full.pixel(x, y));
                if (difference == 0)
                    continue;
                const double distance = distanceTo(QPointF(x + 0.5, y + 0.5) / ratio, edges);
                QVERIFY2(difference <= 16 && distance < 2,
                         qPrintable(QStringLiteral("step %1, pixel (%2, %3): %4 off, %5 pixels from an edge")
                                        .arg(step)
                                        .arg(x)
                                        .arg(y)
                                        .arg(difference)
                                        .arg(distance)));
            }
        }
    }
}

MIROVA_TEST_MAIN(QGuiApplication, tst_CurveScene)

#include "tst_curvescene.moc"
