/*
 * Checks the fader widget by sending it mouse, wheel and key events and comparing its value, the
 * order of its signals and the pixels it paints. A subclass opens up the slider's geometry and
 * fixes its range so that a distance in pixels converts to a value by dividing by three; a
 * recorder collects a gesture's signals, and a style with a lowered groove brings out offset
 * errors. Events are delivered synchronously, so results can be compared right after sending. Long
 * presses are triggered by calling the timer's slot directly, except in one test that waits for
 * the real delay.
 */
#include "controls/cs_slider.h"
#include "pictures.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {

const QColor ScaleGrey(147, 147, 147);

// The faders' rules in the program's windows; for the hover rule the style sheet style switches
// mouse tracking on, so moves come with no button held as well.
const QString WindowFaderSheet = QStringLiteral(
    "QSlider::groove:vertical{width: 3px;background: rgb(0, 0, 0);border-radius:2px;margin: 2 0px;}"
    "QSlider::handle:vertical{height:24px;margin: -2 -5px;border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{border-image: "
    "url(:/prefix/image/Fader_hover.png);}");

// A fader 300 pixels long whose groove maps exactly three pixels to one value.
class Fader : public CS_Slider
{
public:
    // The size must be set before the range, because the range comes from the travel of the
    // handle, groove length minus handle length. Adding 1 before dividing by 3 rounds to the
    // nearest whole value: a travel of 255 pixels gives (255 + 1) / 3 = 85.
    explicit Fader(int width = 105, Qt::Orientation orientation = Qt::Vertical)
    {
        setOrientation(orientation);
        setTickPosition(QSlider::TicksBothSides);
        if (orientation == Qt::Vertical) {
            resize(width, 300);
            setRange(0, (grooveRect().height() - handleRect().height() + 1) / 3);
        } else {
            resize(300, width);
            setRange(0, (grooveRect().width() - handleRect().width() + 1) / 3);
        }
        // Ten differs from the single step of 1, so a page can be told from a click step.
        setPageStep(10);
        show();
    }

    // Built anew on each call from the slider's present state, so the rectangles below follow a
    // later setValue, setRange or setStyle.
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return o;
    }
    QRect grooveRect() const { return subRect(QStyle::SC_SliderGroove); }
    QRect handleRect() const { return subRect(QStyle::SC_SliderHandle); }
    // Row of the handle's top edge for a value.
    int topFor(int v) const { return grooveRect().top() + (maximum() - v) * 3; }
    // Row of the handle's middle, rounded like (top + bottom) / 2; for a handle 16 pixels high
    // that is 7 below its top edge.
    int centreFor(int v) const { return topFor(v) + (handleRect().height() - 1) / 2; }
    // Row of the scale line for a value. Without the minus 1 a height of 16 gives 8, one row under
    // centreFor.
    int tickRowFor(int v) const { return topFor(v) + handleRect().height() / 2; }
    // The distance counts from the middle of the handle, not from its edge, so a small dy can
    // still lie on the handle. Negative is above.
    QPoint beside(int dy) const { return QPoint(width() / 2, (handleRect().top() + handleRect().bottom()) / 2 + dy); }

private:
    QRect subRect(QStyle::SubControl control) const
    {
        const QStyleOptionSlider o = option();
        return style()->subControlRect(QStyle::CC_Slider, &o, control, this);
    }
};

// Every signal of a gesture, in the order it came.
class GestureLog : public QStringList
{
public:
    // The lambdas hold a plain pointer to the log, so it must exist for as long as the fader sends
    // signals. The tests create it after setting the start value, which keeps that change out of
    // the list.
    explicit GestureLog(CS_Slider &fader)
    {
        QObject::connect(&fader, &CS_Slider::sigPressValue, [this] { append(QStringLiteral("press")); });
        QObject::connect(&fader, &QSlider::sliderPressed, [this] { append(QStringLiteral("sliderPressed")); });
        QObject::connect(&fader, &QSlider::sliderMoved, [this](int v) { append(QStringLiteral("moved %1").arg(v)); });
        QObject::connect(&fader, &CS_Slider::sigReleaseValue, [this](int v) { append(QStringLiteral("release %1").arg(v)); });
    }
};

// Puts the groove below the fader's top edge and paints no slider, so every scale pixel shows.
class LoweredGrooveStyle : public QProxyStyle
{
public:
    // The handle travels 271 - 16 = 255 pixels, exactly three for each step of a range from 0 to
    // 85.
    static constexpr int GrooveTop = 20;
    static constexpr int GrooveLength = 271;
    static constexpr int HandleLength = 16;

    LoweredGrooveStyle()
        : QProxyStyle(QStringLiteral("Fusion"))
    {
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_Slider || !slider)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        if (sub == SC_SliderGroove)
            return QRect(0, GrooveTop, option->rect.width(), GrooveLength);
        if (sub == SC_SliderHandle) {
            // On an upright slider the largest value is at the top: 40 in a range of 0 to 85 gives
            // an offset of 45 * 3 = 135, and the handle starts at row 155.
            const int offset = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                       GrooveLength - HandleLength, slider->upsideDown);
            return QRect(0, GrooveTop + offset, option->rect.width(), HandleLength);
        }
        return QRect();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_Slider)
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

// held is the state of the buttons during the event, so it includes the button of a press but not
// that of a release. button is the one that changed; a move has none.
void sendMouse(QWidget &widget, QEvent::Type type, const QPointF &pos, Qt::MouseButtons held,
               Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(QPoint()) + pos, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void press(QWidget &widget, const QPointF &pos) { sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton); }
void drag(QWidget &widget, const QPointF &pos) { sendMouse(widget, QEvent::MouseMove, pos, Qt::LeftButton); }
void release(QWidget &widget, const QPointF &pos) { sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton); }

// Relies on the long-press timer being a child of the fader and the first QTimer found there; null
// if there is none.
QTimer *longPressTimer(CS_Slider &fader)
{
    return fader.findChild<QTimer *>();
}

bool isWheelAccepted(QWidget &widget, int angle)
{
    const QPoint centre = widget.rect().center();
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A new event starts out accepted. Clearing the flag first makes the result depend on the
    // widget handling it.
    event.ignore();
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

} // namespace

class tst_CS_Slider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void metaObjectHoldsTheGestureSignalsAndTheLongPressSlot();
    void valueTextFollowsTheScaleOfTheMaximum_data();
    void valueTextFollowsTheScaleOfTheMaximum();
    void pixelAndValueMapBothWays_data();
    void pixelAndValueMapBothWays();
    void clickBesideHandleStepsOnce_data();
    void clickBesideHandleStepsOnce();
    void horizontalClickStepsTowardsThePress_data();
    void horizontalClickStepsTowardsThePress();
    void moveThatRoundsToThePressPointKeepsTheClick();
    void pressStartsTheSingleShotLongPressTimer();
    void longPressJumpsAfterItsDelay();
    void longPressJumpsByWhereThePressIs_data();
    void longPressJumpsByWhereThePressIs();
    void longPressOutsideTheRangeChangesNothing();
    void autoRepeatPagesUntilTheHandlePassesThePress();
    void dragKeepsTheGrabDistanceToTheHandleEdge_data();
    void dragKeepsTheGrabDistanceToTheHandleEdge();
    void horizontalDragKeepsTheGrabDistanceToTheLeftEdge();
    void onlyAHeldLeftPressOnTheFaderDragsIt_data();
    void onlyAHeldLeftPressOnTheFaderDragsIt();
    void mouseCountsFromTheGrooveStart();
    void wheelAndKeysStepAndReportThePosition();
    void scaleLinesSitAtTheValuesTheyMark_data();
    void scaleLinesSitAtTheValuesTheyMark();
    void scaleRowsLeaveOutTheGrooveStart_data();
    void scaleRowsLeaveOutTheGrooveStart();
    void scaleIsDrawnOnlyOnVerticalFadersWithTicksOnBothSides_data();
    void scaleIsDrawnOnlyOnVerticalFadersWithTicksOnBothSides();
    void tickTextsStartWhereTheirStylePutsThem_data();
    void tickTextsStartWhereTheirStylePutsThem();
    void tickWithoutTextGetsItsLineOnly();
    void fillBarRunsFromTheLongPressValueToTheHandle();
    void valueTextIsDrawnCentredInWhite();
};

void tst_CS_Slider::initTestCase()
{
    FontSubstitutes::install();
}

void tst_CS_Slider::metaObjectHoldsTheGestureSignalsAndTheLongPressSlot()
{
    const QMetaObject &meta = CS_Slider::staticMetaObject;
    // The offset is where the class's own methods start, so the difference counts just those. moc
    // puts signals before slots, each in the order of declaration; adding, removing or reordering
    // one changes these indexes.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 3);
    QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("sigPressValue()"));
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(), QByteArray("sigReleaseValue(int)"));
    QCOMPARE(meta.method(meta.methodOffset() + 2).methodSignature(), QByteArray("onTimerLPress()"));
    QCOMPARE(meta.method(meta.methodOffset() + 2).methodType(), QMetaMethod::Slot);
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void tst_CS_Slider::valueTextFollowsTheScaleOfTheMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Value 0 has its own text. From 1 to 34 the level is -120 + 2 * value, which gives -118 and
    // -52 at the ends.
    QTest::newRow("master off") << 250 << 0 << QStringLiteral("-∞");
    QTest::newRow("master 2 dB steps start") << 250 << 1 << "-118.0";
    QTest::newRow("master 2 dB steps end") << 250 << 34 << "-52.0";
    // From 35 on the level is -50 + 0.4 * (value - 35): 134 gives -50 + 39.6 = -10.4.
    QTest::newRow("master 0.4 dB steps start") << 250 << 35 << "-50.0";
    QTest::newRow("master 0.4 dB steps end") << 250 << 134 << "-10.4";
    QTest::newRow("master 0.2 dB steps start") << 250 << 135 << "-10.0";
    QTest::newRow("master 0.2 dB steps end") << 250 << 159 << "-5.2";
    // From 160 on one value is a sixth of a dB: 170 gives -5 + 10 / 6 = -3.33, shown as -3.3, and
    // 189 gives -0.17, shown as -0.2.
    QTest::newRow("master sixth steps start") << 250 << 160 << "-5.0";
    QTest::newRow("master sixth steps inside") << 250 << 170 << "-3.3";
    QTest::newRow("master sixth steps end") << 250 << 189 << "-0.2";
    // Unity is a fixed text, not a formatted number. Above it the steps are 0.2 dB with a plus
    // sign: 214 gives 24 * 0.2 = 4.8.
    QTest::newRow("master unity") << 250 << 190 << "0dB";
    QTest::newRow("master boost start") << 250 << 191 << "+0.2";
    QTest::newRow("master boost end") << 250 << 214 << "+4.8";
    // From 215 on one value is a seventh of a dB: 216 gives 5.14, and 250 gives 5 + 35 / 7 = 10.
    QTest::newRow("master seventh steps start") << 250 << 215 << "+5.0";
    QTest::newRow("master seventh steps inside") << 250 << 216 << "+5.1";
    QTest::newRow("master top") << 250 << 250 << "+10.0";
    // With a maximum of 240 the level is (value - 120) / 10, and the middle is a plain 0.0 without
    // sign.
    QTest::newRow("band bottom") << 240 << 0 << "-12.0";
    QTest::newRow("band just below unity") << 240 << 119 << "-0.1";
    QTest::newRow("band unity has no sign") << 240 << 120 << "0.0";
    QTest::newRow("band top") << 240 << 240 << "+12.0";
    // With a maximum of 66 the text is empty, at the bottom as well as further up.
    QTest::newRow("other maximum off") << 66 << 0 << "";
    QTest::newRow("other maximum unity") << 66 << 60 << "";
}

void tst_CS_Slider::valueTextFollowsTheScaleOfTheMaximum()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, text);
    CS_Slider fader;
    fader.setRange(0, maximum);
    QCOMPARE(fader.valueText(value), text);
}

void tst_CS_Slider::pixelAndValueMapBothWays_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("bottom") << 0;
    QTest::newRow("one above the bottom") << 1;
    QTest::newRow("middle") << 47;
    // -1 asks for the fader's maximum, which is known only once the widget has its size.
    QTest::newRow("top") << -1;
}

void tst_CS_Slider::pixelAndValueMapBothWays()
{
    QFETCH(int, value);
    Fader fader;
    if (value < 0)
        value = fader.maximum();
    const int fromGrooveStart = (fader.maximum() - value) * 3;
    // pick counts from the start of the groove, while pixelPosToRangeValue takes a row of the
    // widget, hence the added groove top in the next check. One value below the maximum gives 3.
    QCOMPARE(fader.pick(fader.option(), value), fromGrooveStart);
    QCOMPARE(fader.pixelPosToRangeValue(fader.grooveRect().top() + fromGrooveStart), value);
    fader.setValue(value);
    QCOMPARE(fader.handleRect().top(), fader.topFor(value));
}

void tst_CS_Slider::clickBesideHandleStepsOnce_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expected");
    QTest::newRow("above the handle") << 40 << -3 << 41;
    // The distance does not matter: 120 pixels away is still one step, not a page or a jump.
    QTest::newRow("far above the handle") << 40 << -120 << 41;
    QTest::newRow("below the handle") << 40 << 3 << 39;
    QTest::newRow("on the centre line") << 40 << 0 << 40;
    // At either end the value stays, yet the click is still reported with moved and release.
    QTest::newRow("above at the top") << -1 << -3 << -1;
    QTest::newRow("below at the bottom") << 0 << 3 << 0;
}

void tst_CS_Slider::clickBesideHandleStepsOnce()
{
    QFETCH(int, start);
    QFETCH(int, dy);
    QFETCH(int, expected);
    Fader fader;
    if (start < 0)
        start = expected = fader.maximum();
    fader.setValue(start);
    GestureLog log(fader);

    const QPoint at = fader.beside(dy);
    press(fader, at);
    release(fader, at);

    QCOMPARE(fader.value(), expected);
    const QStringList expectedLog = {"press", "sliderPressed", QStringLiteral("moved %1").arg(expected),
                                     QStringLiteral("release %1").arg(expected)};
    QCOMPARE(log, expectedLog);
    // A timer left running would make the fader jump after the button is already up.
    QVERIFY(!longPressTimer(fader)->isActive());
}

void tst_CS_Slider::horizontalClickStepsTowardsThePress_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("expected");
    QTest::newRow("right of the handle") << 3 << 41;
    QTest::newRow("far right of the handle") << 140 << 41;
    QTest::newRow("left of the handle") << -3 << 39;
    QTest::newRow("on the centre line") << 0 << 40;
}

void tst_CS_Slider::horizontalClickStepsTowardsThePress()
{
    QFETCH(int, dx);
    QFETCH(int, expected);
    Fader fader(40, Qt::Horizontal);
    fader.setValue(40);
    const QRect handle = fader.handleRect();
    // Values grow to the right.
    QCOMPARE(handle.left(), fader.grooveRect().left() + 40 * 3);
    GestureLog log(fader);

    const QPoint at((handle.left() + handle.right()) / 2 + dx, handle.center().y());
    press(fader, at);
    release(fader, at);

    QCOMPARE(fader.value(), expected);
    QCOMPARE(log, QStringList({"press", "sliderPressed", QStringLiteral("moved %1").arg(expected),
                               QStringLiteral("release %1").arg(expected)}));
}

void tst_CS_Slider::moveThatRoundsToThePressPointKeepsTheClick()
{
    Fader fader;
    fader.setValue(40);
    GestureLog log(fader);
    const QPointF at = fader.beside(-3);

    // Rounded to whole pixels, the three positions are the same point: 0.4 and -0.3 both round to
    // 0. The move must therefore not start a drag, or the timer would stop and the click would
    // lose its step.
    press(fader, at + QPointF(0.4, -0.3));
    drag(fader, at + QPointF(-0.3, 0.4));
    QVERIFY(longPressTimer(fader)->isActive());
    release(fader, at + QPointF(0.2, 0.2));

    QCOMPARE(fader.value(), 41);
    QCOMPARE(log, QStringList({"press", "sliderPressed", "moved 41", "release 41"}));
}

void tst_CS_Slider::pressStartsTheSingleShotLongPressTimer()
{
    Fader fader;
    QTimer *timer = longPressTimer(fader);
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    press(fader, fader.beside(-20));
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 700);
    release(fader, fader.beside(-20));
    QVERIFY(!timer->isActive());
}

void tst_CS_Slider::longPressJumpsAfterItsDelay()
{
    CS_Slider fader;
    fader.setOrientation(Qt::Vertical);
    fader.setRange(0, 240);
    fader.setPageStep(1);
    fader.resize(40, 300);
    fader.show();
    fader.setValue(100);
    GestureLog log(fader);
    const QPoint above(20, 20);

    QElapsedTimer clock;
    clock.start();
    press(fader, above);
    // 190 is the jump value the fader has without being told otherwise. The macro keeps the event
    // loop running, which the timer needs, and gives up after three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(fader.value(), 190, 3000);
    // Below the delay of 700 milliseconds, since a coarse QTimer, the default kind, may fire up to
    // 5 per cent early, here after 665.
    QVERIFY(clock.elapsed() >= 650);
    // A jump is made once; the timer is not started again.
    QVERIFY(!longPressTimer(fader)->isActive());
    release(fader, above);

    QCOMPARE(fader.value(), 190);
    QCOMPARE(log, QStringList({"press", "sliderPressed", "moved 190", "release 190"}));
}

void tst_CS_Slider::longPressJumpsByWhereThePressIs_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pressedValue");
    QTest::addColumn<int>("expected");
    QTest::newRow("above the handle, below the jump value") << 30 << 50 << 60;
    // Below both the handle and the jump value the target is the bottom of the range.
    QTest::newRow("below the handle and the jump value") << 30 << 20 << 0;
    QTest::newRow("below the handle, above the jump value") << 80 << 70 << 60;
    QTest::newRow("below the handle, at the jump value") << 80 << 60 << 60;
    QTest::newRow("above the handle, which is above the jump value") << 80 << 90 << 60;
    // The press maps to the present value itself, so there is no direction to go in and nothing
    // changes.
    QTest::newRow("at the handle's edge, below the jump value") << 30 << 30 << 30;
}

void tst_CS_Slider::longPressJumpsByWhereThePressIs()
{
    QFETCH(int, start);
    QFETCH(int, pressedValue);
    QFETCH(int, expected);
    Fader fader;
    fader.longPressValue = 60;
    fader.setValue(start);
    GestureLog log(fader);
    const QPoint at(fader.width() / 2, fader.topFor(pressedValue));

    press(fader, at);
    // Calling the slot by hand acts as the timeout, without waiting 700 milliseconds.
    fader.onTimerLPress();
    QCOMPARE(fader.value(), expected);
    // Once the press is long, moves are ignored and the release makes no click step.
    drag(fader, at + QPoint(0, 30));
    release(fader, at);

    QCOMPARE(fader.value(), expected);
    QStringList expectedLog = {"press", "sliderPressed"};
    // A long press reports moved only when the value changes, unlike a click, which reports it
    // regardless.
    if (expected != start)
        expectedLog << QStringLiteral("moved %1").arg(expected);
    expectedLog << QStringLiteral("release %1").arg(expected);
    QCOMPARE(log, expectedLog);
}

void tst_CS_Slider::longPressOutsideTheRangeChangesNothing()
{
    Fader fader;
    // longPressValue is left at its starting 190, which lies beyond 66. Such a target is not
    // clamped to the top: the value stays and no moved signal comes.
    fader.setRange(0, 66);
    fader.setValue(30);
    GestureLog log(fader);
    const QPoint above = fader.beside(-40);

    press(fader, above);
    fader.onTimerLPress();
    release(fader, above);

    QCOMPARE(fader.value(), 30);
    QCOMPARE(log, QStringList({"press", "sliderPressed", "release 30"}));
}

void tst_CS_Slider::autoRepeatPagesUntilTheHandlePassesThePress()
{
    Fader fader;
    // -1 turns the jump off and lets a held press move by pages instead.
    fader.longPressValue = -1;
    fader.setValue(0);
    QTimer *timer = longPressTimer(fader);
    GestureLog log(fader);
    // 47 lies between two pages of ten, so the handle cannot stop exactly on the press and has to
    // pass it: 10, 20, 30, 40, 50.
    const QPoint at(fader.width() / 2, fader.centreFor(47));

    press(fader, at);
    fader.onTimerLPress();
    QCOMPARE(fader.value(), 10);
    QVERIFY(timer->isActive());
    // After the first page the timer runs on with a shorter interval, 50 instead of 700
    // milliseconds.
    QCOMPARE(timer->interval(), 50);
    // The bound keeps a timer that fails to stop from looping here forever; the check after the
    // loop then reports it.
    for (int repeat = 0; repeat < 10 && timer->isActive(); ++repeat)
        fader.onTimerLPress();
    QVERIFY(!timer->isActive());
    release(fader, at);

    QCOMPARE(fader.value(), 50);
    QCOMPARE(log, QStringList({"press", "sliderPressed", "moved 10", "moved 20", "moved 30", "moved 40", "moved 50",
                               "release 50"}));
}

void tst_CS_Slider::dragKeepsTheGrabDistanceToTheHandleEdge_data()
{
    QTest::addColumn<int>("grabBelowHandleTop");
    QTest::newRow("grabbed on the handle") << 5;
    // Off the handle the distance is kept too: a drag begun 60 pixels above the handle does not
    // pull it to the pointer.
    QTest::newRow("grabbed on the groove above the handle") << -60;
    QTest::newRow("grabbed on the groove below the handle") << 45;
}

void tst_CS_Slider::dragKeepsTheGrabDistanceToTheHandleEdge()
{
    QFETCH(int, grabBelowHandleTop);
    Fader fader;
    fader.setValue(40);
    GestureLog log(fader);
    const QPoint grab(fader.width() / 2, fader.handleRect().top() + grabBelowHandleTop);

    press(fader, grab);
    drag(fader, grab + QPoint(0, -30));
    QCOMPARE(fader.value(), 50);
    // A real move makes the press a drag, so a later timeout must not cause a jump.
    QVERIFY(!longPressTimer(fader)->isActive());
    // Measured from the grab point, not from the last move: 15 pixels down are five values below
    // 40, so 35.
    drag(fader, grab + QPoint(0, 15));
    QCOMPARE(fader.handleRect().top(), grab.y() + 15 - grabBelowHandleTop);
    release(fader, grab + QPoint(0, 15));

    QCOMPARE(fader.value(), 35);
    QCOMPARE(log, QStringList({"press", "sliderPressed", "moved 50", "moved 35", "release 35"}));
}

void tst_CS_Slider::horizontalDragKeepsTheGrabDistanceToTheLeftEdge()
{
    Fader fader(40, Qt::Horizontal);
    fader.setValue(40);
    GestureLog log(fader);
    const QPoint grab(fader.handleRect().left() + 5, fader.handleRect().center().y());

    press(fader, grab);
    drag(fader, grab + QPoint(30, 0));
    QCOMPARE(fader.value(), 50);
    QCOMPARE(fader.handleRect().left(), grab.x() + 30 - 5);
    release(fader, grab + QPoint(30, 0));

    QCOMPARE(log, QStringList({"press", "sliderPressed", "moved 50", "release 50"}));
}

void tst_CS_Slider::onlyAHeldLeftPressOnTheFaderDragsIt_data()
{
    QTest::addColumn<int>("pressed"); // the button of the press on the fader; none: no press
    QTest::addColumn<bool>("released");
    QTest::addColumn<int>("held");    // the buttons held during the move
    QTest::addColumn<bool>("drags");
    const int none = Qt::NoButton;
    const int left = Qt::LeftButton;
    QTest::newRow("left press held") << left << false << left << true;
    QTest::newRow("no button, never pressed") << none << false << none << false;
    QTest::newRow("no button after a click") << left << true << none << false;
    // A dialog that opened meanwhile took the release.
    QTest::newRow("no button after a press whose release went elsewhere") << left << false << none << false;
    QTest::newRow("left button held, pressed elsewhere") << none << false << left << false;
    QTest::newRow("right press held") << int(Qt::RightButton) << false << int(Qt::RightButton) << false;
    QTest::newRow("middle press held") << int(Qt::MiddleButton) << false << int(Qt::MiddleButton) << false;
}

void tst_CS_Slider::onlyAHeldLeftPressOnTheFaderDragsIt()
{
    QFETCH(int, pressed);
    QFETCH(bool, released);
    QFETCH(int, held);
    QFETCH(bool, drags);
    Fader fader(40);
    // The sheet sets the handle's size after the range was computed, so three pixels per value can
    // no longer be counted on; the test asks just for a rise.
    fader.setStyleSheet(WindowFaderSheet);
    fader.setValue(fader.maximum() / 2);
    QVERIFY(fader.hasMouseTracking());
    const QPoint grab = fader.handleRect().center();
    if (pressed != Qt::NoButton) {
        sendMouse(fader, QEvent::MouseButtonPress, grab, Qt::MouseButton(pressed), Qt::MouseButton(pressed));
        if (released)
            sendMouse(fader, QEvent::MouseButtonRelease, grab, Qt::NoButton, Qt::MouseButton(pressed));
    }
    const int before = fader.value();
    GestureLog log(fader);

    // The held buttons are given apart from the earlier press, so a lost release or a press begun
    // elsewhere can be played.
    sendMouse(fader, QEvent::MouseMove, grab + QPoint(0, -60), Qt::MouseButtons(held));

    if (drags) {
        QVERIFY(fader.value() > before);
        QCOMPARE(log, QStringList({QStringLiteral("moved %1").arg(fader.value())}));
    } else {
        QCOMPARE(fader.value(), before);
        QCOMPARE(log, QStringList());
    }
}

void tst_CS_Slider::mouseCountsFromTheGrooveStart()
{
    // setStyle does not take ownership. Declared before the fader, the style is destroyed after
    // it.
    LoweredGrooveStyle style;
    Fader fader;
    fader.setStyle(&style);
    // Three pixels a value over the span of 271 - 16 pixels.
    fader.setRange(0, 85);
    fader.setValue(40);
    QCOMPARE(fader.grooveRect().top(), LoweredGrooveStyle::GrooveTop);

    // Rows 20, 140 and 275 lie 0, 120 and 255 pixels below the groove's top; divided by three,
    // that is 0, 40 and 85 values down from 85.
    QCOMPARE(fader.pixelPosToRangeValue(20), 85);
    QCOMPARE(fader.pixelPosToRangeValue(20 + 3 * 40), 45);
    QCOMPARE(fader.pixelPosToRangeValue(20 + 255), 0);
    QCOMPARE(fader.pick(fader.option(), 45), 3 * 40);

    // The first move of a drag does not jump by the groove's offset.
    const QPoint grab(50, fader.handleRect().top() + 5);
    press(fader, grab);
    drag(fader, grab + QPoint(0, -30));
    // 30 pixels up are ten values. Counting the groove's 20 pixels in one direction only would be
    // off by six or seven.
    QCOMPARE(fader.value(), 50);
    release(fader, grab + QPoint(0, -30));
}

void tst_CS_Slider::wheelAndKeysStepAndReportThePosition()
{
    CS_Slider fader;
    fader.setOrientation(Qt::Vertical);
    fader.setRange(0, 66);
    fader.setSingleStep(1);
    // Qt limits one wheel notch to the page step, so 1 keeps a notch at one value even when the
    // system scrolls several lines.
    fader.setPageStep(1);
    fader.setValue(30);
    QSignalSpy moved(&fader, &QSlider::sliderMoved);

    QVERIFY(isWheelAccepted(fader, 120));
    QCOMPARE(fader.value(), 31);
    QVERIFY(isWheelAccepted(fader, -120));
    QCOMPARE(fader.value(), 30);
    QTest::keyPress(&fader, Qt::Key_Up);
    QCOMPARE(fader.value(), 31);
    QTest::keyRelease(&fader, Qt::Key_Up);
    QTest::keyClick(&fader, Qt::Key_Down);
    QCOMPARE(fader.value(), 30);
    QCOMPARE(moved.size(), 6);
    // Press and release of a key each report the position, so a key gives two entries and a wheel
    // notch one.
    const QList<int> reported = {31, 30, 31, 31, 30, 30};
    for (int i = 0; i < reported.size(); ++i)
        QCOMPARE(moved.at(i).at(0).toInt(), reported.at(i));

    // At the top the base slider would leave the wheel to the parent; the fader keeps it.
    fader.setValue(66);
    moved.clear();
    QVERIFY(isWheelAccepted(fader, 120));
    QCOMPARE(fader.value(), 66);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 66);
    // A key that changes nothing is still reported on release.
    QTest::keyClick(&fader, Qt::Key_A);
    QCOMPARE(moved.size(), 3);
}

void tst_CS_Slider::scaleLinesSitAtTheValuesTheyMark_data()
{
    QTest::addColumn<int>("scaleStyle");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("probeColumn");
    QTest::addColumn<int>("lastColumn");
    // 105 pixels wide: 20 % is 21, 80 % is 84, 10 % is 10 (10.5 truncated).
    QTest::newRow("style 0 runs from 20 to 80 per cent") << 0 << 21 << 70 << 84;
    // -1 means that no last column is checked; the test then looks 20 pixels from the right edge,
    // at column 85, where the shorter line must not reach.
    QTest::newRow("style 1 runs from 10 to 50 per cent") << 1 << 10 << 40 << -1;
}

void tst_CS_Slider::scaleLinesSitAtTheValuesTheyMark()
{
    QFETCH(int, scaleStyle);
    QFETCH(int, firstColumn);
    QFETCH(int, probeColumn);
    QFETCH(int, lastColumn);
    Fader fader;
    fader.setValue(fader.maximum());
    fader.scaleStyle = scaleStyle;
    fader.showScaleText = false;
    const QVector<int> ticks = {0, 20, 47, 80};
    fader.setScaleValues(ticks, {"a", "b", "c", "d"});
    const QImage image = fader.grab().toImage();

    for (int tick : ticks) {
        const int y = fader.tickRowFor(tick);
        QCOMPARE(image.pixelColor(firstColumn, y), ScaleGrey);
        QCOMPARE(image.pixelColor(probeColumn, y), ScaleGrey);
        QVERIFY(image.pixelColor(firstColumn - 1, y) != ScaleGrey);
        // Two rows above and below must be clear, so the line is at most three rows thick.
        QVERIFY(image.pixelColor(probeColumn, y - 2) != ScaleGrey);
        QVERIFY(image.pixelColor(probeColumn, y + 2) != ScaleGrey);
        if (lastColumn >= 0) {
            QCOMPARE(image.pixelColor(lastColumn, y), ScaleGrey);
            QVERIFY(image.pixelColor(lastColumn + 1, y) != ScaleGrey);
        } else {
            QVERIFY(image.pixelColor(fader.width() - 20, y) != ScaleGrey);
        }
    }
}

void tst_CS_Slider::scaleRowsLeaveOutTheGrooveStart_data()
{
    QTest::addColumn<int>("scaleStyle");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    // 105 pixels wide: 20 % is 21, 80 % is 84, 10 % is 10, 50 % is 52 (both truncated).
    QTest::newRow("style 0") << 0 << 21 << 84;
    QTest::newRow("style 1") << 1 << 10 << 52;
}

void tst_CS_Slider::scaleRowsLeaveOutTheGrooveStart()
{
    QFETCH(int, scaleStyle);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    LoweredGrooveStyle style;
    Fader fader;
    fader.setStyle(&style);
    fader.setRange(0, 85);
    fader.scaleStyle = scaleStyle;
    fader.showScaleText = false;
    // With a handle of 16 the rows are 0 + 8, 40 * 3 + 8 and 85 * 3 + 8, that is 8, 128 and 263;
    // the groove's top of 20 is not added.
    fader.setScaleValues({85, 45, 0}, {"+12", " 0", "-12"});
    const QImage image = fader.grab().toImage();

    // Three pixels a value from the top edge plus half the handle, whatever the groove's offset.
    for (int row : {8, 128, 263}) {
        QCOMPARE(image.pixelColor(firstColumn, row), ScaleGrey);
        QCOMPARE(image.pixelColor(lastColumn, row), ScaleGrey);
        QVERIFY(image.pixelColor(firstColumn - 1, row) != ScaleGrey);
        QVERIFY(image.pixelColor(lastColumn + 1, row) != ScaleGrey);
        // The style paints no slider here, so the rows right next to the line can be checked: it
        // is exactly one pixel thick.
        QVERIFY(image.pixelColor(firstColumn, row - 1) != ScaleGrey);
        QVERIFY(image.pixelColor(firstColumn, row + 1) != ScaleGrey);
    }
}

void tst_CS_Slider::scaleIsDrawnOnlyOnVerticalFadersWithTicksOnBothSides_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("tickPosition");
    QTest::addColumn<int>("scaleStyle");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("vertical, both sides") << int(Qt::Vertical) << int(QSlider::TicksBothSides) << 0 << true;
    QTest::newRow("vertical, left only") << int(Qt::Vertical) << int(QSlider::TicksLeft) << 0 << false;
    QTest::newRow("vertical, no ticks") << int(Qt::Vertical) << int(QSlider::NoTicks) << 0 << false;
    QTest::newRow("horizontal, both sides") << int(Qt::Horizontal) << int(QSlider::TicksBothSides) << 0 << false;
    // A style number of 2 draws no scale at all, rather than falling back to style 0.
    QTest::newRow("unknown scale style") << int(Qt::Vertical) << int(QSlider::TicksBothSides) << 2 << false;
}

void tst_CS_Slider::scaleIsDrawnOnlyOnVerticalFadersWithTicksOnBothSides()
{
    QFETCH(int, orientation);
    QFETCH(int, tickPosition);
    QFETCH(int, scaleStyle);
    QFETCH(bool, drawn);
    CS_Slider fader;
    fader.setOrientation(Qt::Orientation(orientation));
    fader.setTickPosition(QSlider::TickPosition(tickPosition));
    fader.scaleStyle = scaleStyle;
    fader.setRange(0, 240);
    fader.resize(orientation == Qt::Vertical ? QSize(100, 300) : QSize(300, 100));
    fader.setScaleValues({0, 60, 120, 180, 240}, {"-12", "-6", " 0", "+6", "+12"});
    const QImage image = fader.grab().toImage();

    int grey = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            grey += image.pixelColor(x, y) == ScaleGrey;
    }
    QCOMPARE(grey > 0, drawn);
}

void tst_CS_Slider::tickTextsStartWhereTheirStylePutsThem_data()
{
    QTest::addColumn<int>("scaleStyle");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("belowLine");
    // 105 pixels wide: 55 % is 57 (57.75 truncated).
    QTest::newRow("style 0 above the line at the left edge") << 0 << 0 << -2;
    QTest::newRow("style 1 below the line at 55 per cent") << 1 << 57 << 3;
}

void tst_CS_Slider::tickTextsStartWhereTheirStylePutsThem()
{
    QFETCH(int, scaleStyle);
    QFETCH(int, left);
    QFETCH(int, belowLine);
    Fader fader;
    fader.setValue(0);
    fader.scaleStyle = scaleStyle;
    const int tick = fader.maximum() / 2;
    fader.setScaleValues({tick}, {"+12"});
    // Two grabs that differ just in the texts: their difference is the ink of the text, free of
    // lines, groove and handle.
    fader.showScaleText = false;
    const QImage linesOnly = fader.grab().toImage();
    fader.showScaleText = true;
    const QImage withText = fader.grab().toImage();

    const QPoint baseline(left, fader.tickRowFor(tick) + belowLine);
    const QRect ink = differingPixels(withText, linesOnly);
    // The same text is painted alone at the expected baseline, and the boxes around the ink are
    // compared, so colour plays no part.
    const QRect expected = inkOf(fader.size(), [&](QPainter &painter) {
        painter.setFont(fader.font());
        painter.drawText(baseline, QStringLiteral("+12"));
    });
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ink, expected);
}

void tst_CS_Slider::tickWithoutTextGetsItsLineOnly()
{
    Fader fader;
    fader.setValue(0);
    const QVector<int> ticks = {20, 47, 80};
    // Three ticks but one text, matched by position in the list: A belongs to 20, and 47 and 80
    // get a line and nothing else.
    fader.setScaleValues(ticks, {"A"});
    fader.showScaleText = false;
    const QImage linesOnly = fader.grab().toImage();
    fader.showScaleText = true;
    const QImage withText = fader.grab().toImage();

    for (int tick : ticks)
        QCOMPARE(withText.pixelColor(30, fader.tickRowFor(tick)), ScaleGrey);
    const QRect ink = differingPixels(withText, linesOnly);
    QVERIFY(!ink.isEmpty());
    // The ink lies between the rows of 20 and 47, so it can only be the text above the lowest
    // line.
    QVERIFY(ink.bottom() < fader.tickRowFor(20));
    QVERIFY(ink.top() > fader.tickRowFor(47));
}

void tst_CS_Slider::fillBarRunsFromTheLongPressValueToTheHandle()
{
    Fader fader;
    // A see-through groove, so the second pass of the base slider leaves the bar visible.
    fader.setStyleSheet(QStringLiteral("QSlider::groove:vertical { background: transparent; width: 12px; }"
                                       "QSlider::handle:vertical { background: rgb(0,0,255); height: 15px; }"));
    fader.setValue(10);
    fader.longPressValue = 60;
    const QRect groove = fader.grooveRect();
    const QRect handle = fader.handleRect();
    // The jump value 60 is above the present 10, so the bar starts at the row where the handle's
    // top edge would be for 60 and runs down to the handle.
    const int top = fader.pick(fader.option(), 60);
    // The bar is centred in the groove. For a groove 12 pixels wide (12 - 5) / 2 = 3 columns lie
    // left of the middle, and the right end is 7 further on, which makes 8 columns.
    const int left = (groove.left() + groove.right()) / 2 - (groove.width() - 5) / 2;
    const int right = left + groove.width() - 5;
    QVERIFY(top < handle.top());
    const QColor green(0, 255, 0);

    // Without the switch the same spot must not be green, or the checks below would prove nothing.
    QVERIFY(fader.grab().toImage().pixelColor(left + 1, (top + handle.top()) / 2) != green);
    fader.showFillBar = true;
    const QImage image = fader.grab().toImage();
    const int middle = (top + handle.top()) / 2;
    QCOMPARE(image.pixelColor(left, middle), green);
    QCOMPARE(image.pixelColor(right, middle), green);
    QCOMPARE(image.pixelColor(left, top), green);
    // Both ends count: the bar covers the row at its top and reaches the row right above the
    // handle.
    QCOMPARE(image.pixelColor(left, handle.top() - 1), green);
    QVERIFY(image.pixelColor(left - 1, middle) != green);
    QVERIFY(image.pixelColor(right + 1, middle) != green);
    QVERIFY(image.pixelColor(left, top - 1) != green);
}

void tst_CS_Slider::valueTextIsDrawnCentredInWhite()
{
    Fader fader(200);
    fader.setTickPosition(QSlider::NoTicks);
    fader.setRange(0, 240);
    fader.setValue(240);
    const QImage plain = fader.grab().toImage();
    // With a maximum of 240 the value 240 shows as +12.0. It is the one thing that changes between
    // the two pictures, so their difference is the text.
    fader.showValueText = true;
    const QImage withValue = fader.grab().toImage();

    const QRect ink = differingPixels(withValue, plain);
    QVERIFY(!ink.isEmpty());
    QVERIFY(qAbs(ink.center().x() - fader.width() / 2) <= 2);
    QVERIFY(qAbs(ink.center().y() - fader.height() / 2) <= 3);
    QVERIFY(ink.width() > QFontMetrics(fader.font()).horizontalAdvance(QStringLiteral("+12.0")) / 2);
    bool white = false;
    // Antialiased edges are not pure white, so one full white pixel in the middle row is enough.
    for (int x = ink.left(); x <= ink.right(); ++x)
        white = white || withValue.pixelColor(x, ink.center().y()) == Qt::white;
    QVERIFY(white);
}

MIROVA_TEST_MAIN(QApplication, tst_CS_Slider)
#include "tst_cs_slider.moc"
