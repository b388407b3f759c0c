/*
 * Checks the switch by what it paints. Most tests size a button to 100 x 30, change its state by a
 * click or a call, grab it into an image and measure the knob there with knobBox(). Signal spies
 * separate toggles by the user, which emit checkedChanged, from silent changes through
 * setChecked(). The rest cover text, pictures, font, repaints and the order of the meta object's
 * methods.
 */
#include "controls/switchbutton.h"
#include "paintcounter.h"
#include "pictures.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QApplication>
#include <QPainter>

namespace {

// The colours the tests expect from a button whose colours were not set. knobBox() relies on them
// too, so a changed default breaks the measurements as well as the colour checks.
const QColor TrackOff(190, 190, 190);
const QColor TrackOn(209, 233, 255);
const QColor KnobOff(80, 80, 80);
const QColor KnobOn(100, 184, 255);

// The file goes into the current directory, and its suffix selects the image format. The full path
// is returned so that it can be passed to setImage().
QString writePicture(const QString &name, const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString path = QDir::current().filePath(name);
    picture.save(path);
    return path;
}

// The sum of the three channel differences; alpha is ignored. TrackOff to KnobOff is 3 * 110 =
// 330, TrackOn to KnobOn is 109 + 49 + 0 = 158.
int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The knob's extent along the middle row and down the knob's middle column,
// counting a pixel as knob when it is nearer the knob colour than the track colour.
QRect knobBox(const QImage &image, bool on)
{
    const QColor knob = on ? KnobOn : KnobOff;
    const QColor track = on ? TrackOn : TrackOff;
    const auto isKnob = [&](int x, int y) {
        // Smoothed edge pixels go to the nearer colour. In the off state the greys 80 and 190 meet
        // at 135: a grey of 134 counts as knob, while 135 is a tie and counts as track.
        return distance(image.pixelColor(x, y), knob) < distance(image.pixelColor(x, y), track);
    };
    // A null rectangle united with a pixel gives that pixel, so the box starts at the first hit
    // and not at the origin.
    QRect box;
    for (int x = 0; x < image.width(); ++x) {
        if (isKnob(x, image.height() / 2))
            box |= QRect(x, image.height() / 2, 1, 1);
    }
    // The row scan has to come first, as it supplies this column. A round knob reaches its full
    // height only there.
    const int column = box.center().x();
    for (int y = 0; y < image.height(); ++y) {
        if (isKnob(column, y))
            box |= QRect(column, y, 1, 1);
    }
    return box;
}

} // namespace

class tst_SwitchButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void metaObjectListsTheSignalAndTheSlotsInOrder();
    void constructorGivesBoldTwelvePixelFont();
    void pressTogglesAndDrawsTheKnobAtTheOtherEnd();
    void oddWidthLeavesTheKnobOnePixelShort();
    void everyKindOfPressToggles_data();
    void everyKindOfPressToggles();
    void setCheckedMovesTheKnobWithoutTheSignal();
    void eachStyleDrawsTrackAndKnobWhereItSays_data();
    void eachStyleDrawsTrackAndKnobWhereItSays();
    void textIsCentredInTheHalfBesideTheKnob_data();
    void textIsCentredInTheHalfBesideTheKnob();
    void resizeKeepsTheKnobAtTheEndOfTheNewSize_data();
    void resizeKeepsTheKnobAtTheEndOfTheNewSize();
    void pictureStyleDrawsOnlyThePictureOfTheStateCentred();
    void pictureStyleDefaultsToTheLogo();
    void fontSizeIsAlwaysTwelvePixels();
    void radiusAloneDoesNotRepaint();
};

void tst_SwitchButton::initTestCase()
{
    // Installed before the first test, so the buttons and the text drawn for comparison resolve
    // their fonts alike.
    FontSubstitutes::install();
}

void tst_SwitchButton::metaObjectListsTheSignalAndTheSlotsInOrder()
{
    // methodCount() includes the inherited methods, so methodOffset() is subtracted to leave the
    // 13 of this class. The indices follow declaration order with the signal first: a method
    // inserted or moved in the class shifts them, and the list and the offsets 5 (setBgColor) and
    // 12 (setFontSize) must follow.
    const QMetaObject &meta = SwitchButton::staticMetaObject;
    const QList<QByteArray> expected = {
        "checkedChanged(bool)", "updateValue()", "onPress()", "setChecked(bool)", "setButtonStyle(ButtonStyle)",
        "setBgColor(QColor,QColor)", "setSliderColor(QColor,QColor)", "setTextColor(QColor,QColor)",
        "setText(QString,QString)", "setImage(QString,QString)", "setSpace(int)", "setRectRadius(int)",
        "setFontSize(QFont)"};
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(meta.method(meta.methodOffset() + i).methodSignature(), expected.at(i));
    QCOMPARE(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    QCOMPARE(meta.method(meta.methodOffset() + 5).parameterNames(), QList<QByteArray>({"bgColorOff", "bgColorOn"}));
    QCOMPARE(meta.method(meta.methodOffset() + 12).parameterNames(), QList<QByteArray>({"font"}));
}

void tst_SwitchButton::constructorGivesBoldTwelvePixelFont()
{
    SwitchButton button;
    QCOMPARE(button.font().family(), QStringLiteral("Microsoft Yahei"));
    QCOMPARE(button.font().pixelSize(), 12);
    QCOMPARE(button.font().weight(), int(QFont::Bold));
}

void tst_SwitchButton::pressTogglesAndDrawsTheKnobAtTheOtherEnd()
{
    SwitchButton button;
    button.resize(100, 30);
    QSignalSpy changed(&button, &SwitchButton::checkedChanged);
    // The rectangle knob takes half the width less the spacing of 2 on both sides: 100 / 2 - 4 =
    // 46 wide and 30 - 4 = 26 high.
    QCOMPARE(knobBox(button.grab().toImage(), false), QRect(2, 2, 46, 26));

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    const QImage on = button.grab().toImage();
    QCOMPARE(knobBox(on, true), QRect(52, 2, 46, 26));
    // The knob covers x from 52 to 97, so 51 and 98 are the first track pixels on either side of
    // it.
    QCOMPARE(on.pixelColor(51, 15), TrackOn);
    QCOMPARE(on.pixelColor(98, 15), TrackOn);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QCOMPARE(knobBox(button.grab().toImage(), false), QRect(2, 2, 46, 26));
}

void tst_SwitchButton::oddWidthLeavesTheKnobOnePixelShort()
{
    SwitchButton button;
    button.resize(101, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    const QImage on = button.grab().toImage();
    // Half of 101 is rounded down to 50, so the knob sits as at width 100 and ends at x = 97. An
    // even margin of 2 would let it reach 98, which must show the track instead.
    QCOMPARE(knobBox(on, true), QRect(52, 2, 46, 26));
    QCOMPARE(on.pixelColor(98, 15), TrackOn);
}

void tst_SwitchButton::everyKindOfPressToggles_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
    // NoButton marks the row that calls onPress() directly instead of clicking.
    QTest::newRow("onPress") << int(Qt::NoButton);
}

void tst_SwitchButton::everyKindOfPressToggles()
{
    QFETCH(int, button);
    SwitchButton switchButton;
    switchButton.resize(100, 30);
    switchButton.grab();
    QSignalSpy changed(&switchButton, &SwitchButton::checkedChanged);
    for (int press = 0; press < 3; ++press) {
        if (button == Qt::NoButton)
            switchButton.onPress();
        else
            QTest::mouseClick(&switchButton, Qt::MouseButton(button));
    }
    // Three presses from off must give on, off, on, one signal each; a press that was lost or
    // counted twice would break the sequence.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    QCOMPARE(changed.at(2).at(0).toBool(), true);
    QCOMPARE(knobBox(switchButton.grab().toImage(), true), QRect(52, 2, 46, 26));
}

void tst_SwitchButton::setCheckedMovesTheKnobWithoutTheSignal()
{
    SwitchButton button;
    button.resize(100, 30);
    QSignalSpy changed(&button, &SwitchButton::checkedChanged);

    button.setChecked(true);
    const QImage on = button.grab().toImage();
    QCOMPARE(knobBox(on, true), QRect(52, 2, 46, 26));
    // Setting the state it already has must not move the knob another step: the picture has to
    // stay identical.
    button.setChecked(true);
    QCOMPARE(button.grab().toImage(), on);
    button.setChecked(false);
    QCOMPARE(knobBox(button.grab().toImage(), false), QRect(2, 2, 46, 26));
    QCOMPARE(changed.size(), 0);

    // The next click starts from the state set silently.
    button.setChecked(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
}

void tst_SwitchButton::eachStyleDrawsTrackAndKnobWhereItSays_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QRect>("knob");
    QTest::addColumn<QPoint>("track");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QPoint>("farEnd");
    // 100 x 30, spacing 2; the far end is the track's end away from the knob.
    QTest::newRow("rectangle off") << 0 << false << QRect(2, 2, 46, 26) << QPoint(75, 15) << QPoint(0, 0)
                                   << QPoint(98, 15);
    QTest::newRow("rectangle on") << 0 << true << QRect(52, 2, 46, 26) << QPoint(25, 15) << QPoint(99, 29)
                                  << QPoint(1, 15);
    // The inner circle is 30 - 4 = 26 across. When on it starts at 100 - 2 - 26 = 72.
    QTest::newRow("circle in off") << 1 << false << QRect(2, 2, 26, 26) << QPoint(50, 15) << QPoint(1, 1)
                                   << QPoint(98, 15);
    QTest::newRow("circle in on") << 1 << true << QRect(72, 2, 26, 26) << QPoint(50, 15) << QPoint(98, 1)
                                  << QPoint(1, 15);
    // The outer circle is 28 across and touches the widget's side, covering x from 0 to 27. The
    // track is drawn lower than the knob here, so the point (50, 1) lies outside it.
    QTest::newRow("circle out off") << 2 << false << QRect(0, 1, 28, 28) << QPoint(50, 15) << QPoint(50, 1)
                                    << QPoint(96, 15);
    QTest::newRow("circle out on") << 2 << true << QRect(72, 1, 28, 28) << QPoint(50, 15) << QPoint(50, 28)
                                   << QPoint(3, 15);
}

void tst_SwitchButton::eachStyleDrawsTrackAndKnobWhereItSays()
{
    QFETCH(int, style);
    QFETCH(bool, on);
    QFETCH(QRect, knob);
    QFETCH(QPoint, track);
    QFETCH(QPoint, outside);
    QFETCH(QPoint, farEnd);
    SwitchButton button;
    button.resize(100, 30);
    button.setButtonStyle(SwitchButton::ButtonStyle(style));
    // Painting once in the off state first makes the second grab show a change of state on a
    // button already drawn in this style.
    button.grab();
    button.setChecked(on);
    const QImage image = button.grab().toImage();

    QCOMPARE(knobBox(image, on), knob);
    QCOMPARE(image.pixelColor(knob.center()), on ? KnobOn : KnobOff);
    QCOMPARE(image.pixelColor(track), on ? TrackOn : TrackOff);
    QCOMPARE(image.pixelColor(farEnd), on ? TrackOn : TrackOff);
    // The outside point must match neither track nor knob in either state, which shows that the
    // shape leaves it uncovered.
    QVERIFY(image.pixelColor(outside) != TrackOn && image.pixelColor(outside) != TrackOff);
    QVERIFY(image.pixelColor(outside) != KnobOn && image.pixelColor(outside) != KnobOff);
}

void tst_SwitchButton::textIsCentredInTheHalfBesideTheKnob_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QRect>("within");
    // The two areas are not mirror images: the on text is centred in 54 pixels from the left edge,
    // the off text in 48 pixels from x = 50.
    QTest::newRow("on text left of the knob") << true << QRect(0, 0, 54, 30);
    QTest::newRow("off text right of the knob") << false << QRect(50, 0, 48, 30);
}

void tst_SwitchButton::textIsCentredInTheHalfBesideTheKnob()
{
    QFETCH(bool, on);
    QFETCH(QRect, within);
    SwitchButton button;
    button.resize(100, 30);
    button.setChecked(on);
    const QColor offColour(200, 0, 0);
    const QColor onColour(0, 150, 0);
    button.setTextColor(offColour, onColour);
    // Colours and state are set before this grab, so the text is the only difference between the
    // two pictures and their differing pixels are the glyphs.
    const QImage plain = button.grab().toImage();
    button.setText(QStringLiteral("OFF"), QStringLiteral("开"));
    const QImage withText = button.grab().toImage();

    const QString text = on ? QStringLiteral("开") : QStringLiteral("OFF");
    // The same text is drawn straight with a painter in the button's font, which gives the
    // expected place without fixed numbers that would depend on the installed font.
    const QRect expected = inkOf(button.size(), [&](QPainter &painter) {
        painter.setFont(button.font());
        painter.drawText(within, Qt::AlignCenter, text);
    });
    QCOMPARE(differingPixels(withText, plain), expected);
    // Fully covered pixels of the glyphs show the pen of the state.
    QSet<QRgb> inked;
    // The bounds are inclusive because QRect::bottom() and right() name the last row and column
    // inside the rectangle.
    for (int y = expected.top(); y <= expected.bottom(); ++y) {
        for (int x = expected.left(); x <= expected.right(); ++x)
            inked.insert(withText.pixel(x, y));
    }
    QVERIFY(inked.contains((on ? onColour : offColour).rgb()));
    QVERIFY(!inked.contains((on ? offColour : onColour).rgb()));
}

void tst_SwitchButton::resizeKeepsTheKnobAtTheEndOfTheNewSize_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QRect>("knob");
    // From 100 x 30 to 200 x 30.
    QTest::newRow("rectangle on") << 0 << true << QRect(102, 2, 96, 26);
    // The rectangle knob grows with the button: 200 / 2 - 4 = 96. The round knobs below keep their
    // size and only move, to 200 - 2 - 26 = 172 and 200 - 28 = 172.
    QTest::newRow("rectangle off") << 0 << false << QRect(2, 2, 96, 26);
    QTest::newRow("circle in on") << 1 << true << QRect(172, 2, 26, 26);
    QTest::newRow("circle out on") << 2 << true << QRect(172, 1, 28, 28);
}

void tst_SwitchButton::resizeKeepsTheKnobAtTheEndOfTheNewSize()
{
    QFETCH(int, style);
    QFETCH(bool, on);
    QFETCH(QRect, knob);
    QWidget window;
    window.resize(300, 60);
    SwitchButton button(&window);
    button.setButtonStyle(SwitchButton::ButtonStyle(style));
    button.resize(100, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The state is set at the old width, so the resize that follows has to move a knob already at
    // its end.
    button.setChecked(on);

    button.resize(200, 30);
    QCOMPARE(knobBox(button.grab().toImage(), on), knob);

    // The next toggle starts from the new end and moves one step of half the width.
    QTest::mouseClick(&button, Qt::LeftButton);
    // Right after the click the knob has moved by 100. The rectangle knob thereby reaches its
    // other end, 102 - 100 = 2, while a round one stands at 172 - 100 = 72.
    QCOMPARE(knobBox(button.grab().toImage(), !on), knob.translated(on ? -100 : 100, 0));
}

void tst_SwitchButton::pictureStyleDrawsOnlyThePictureOfTheStateCentred()
{
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    SwitchButton button;
    button.resize(100, 30);
    button.setButtonStyle(SwitchButton::ButtonStyle_Image);
    // The two pictures differ in size as well as colour, so centring must use the size of the
    // picture being shown.
    button.setImage(writePicture(QStringLiteral("off.png"), QSize(10, 6), red),
                    writePicture(QStringLiteral("on.png"), QSize(8, 8), blue));
    button.setText(QStringLiteral("off"), QStringLiteral("on"));

    // (100 - 1) / 2 - 10 / 2 = 44 and (30 - 1) / 2 - 6 / 2 = 11.
    const QImage off = button.grab().toImage();
    QRect redPixels;
    for (int y = 0; y < off.height(); ++y) {
        for (int x = 0; x < off.width(); ++x) {
            const QColor c = off.pixelColor(x, y);
            if (c == red)
                redPixels |= QRect(x, y, 1, 1);
            // Checked for each pixel, so no trace of the track or the knob may remain beside the
            // picture.
            QVERIFY(c != TrackOff && c != KnobOff);
        }
    }
    QCOMPARE(redPixels, QRect(44, 11, 10, 6));

    QTest::mouseClick(&button, Qt::LeftButton);
    const QImage on = button.grab().toImage();
    // The 8 x 8 picture starts at 49 - 4 = 45 and 14 - 4 = 10 and ends at (52, 17). Its corners
    // must be blue and the pixels just beside them not.
    QCOMPARE(on.pixelColor(45, 10), blue);
    QCOMPARE(on.pixelColor(52, 17), blue);
    QVERIFY(on.pixelColor(44, 10) != blue);
    QVERIFY(on.pixelColor(53, 17) != blue);
    // This was the top left pixel of the off picture, which must be gone after the toggle.
    QVERIFY(on.pixelColor(44, 11) != red);
}

void tst_SwitchButton::pictureStyleDefaultsToTheLogo()
{
    const QImage logo(QStringLiteral(":/prefix/image/Logo.png"));
    // Without this check a missing resource would leave an empty logo, and the comparison would
    // say nothing about it.
    QVERIFY(!logo.isNull());
    SwitchButton button;
    button.resize(logo.width() + 21, logo.height() + 11);
    button.setButtonStyle(SwitchButton::ButtonStyle_Image);
    const QImage drawn = button.grab().toImage();

    // QImage equality also compares the format, so the expected picture takes over that of the
    // grab.
    QImage expected(button.size(), drawn.format());
    expected.fill(button.palette().color(QPalette::Window));
    QPainter painter(&expected);
    painter.drawImage((button.width() - 1) / 2 - logo.width() / 2, (button.height() - 1) / 2 - logo.height() / 2, logo);
    painter.end();
    QCOMPARE(drawn, expected);
}

void tst_SwitchButton::fontSizeIsAlwaysTwelvePixels()
{
    SwitchButton button;
    // The size of the given font is dropped whether it is in points or pixels, while its other
    // traits, such as italic, are kept.
    button.setFontSize(QFont(QStringLiteral("Microsoft Yahei"), 20));
    QCOMPARE(button.font().pixelSize(), 12);
    QFont pixelFont;
    pixelFont.setPixelSize(30);
    pixelFont.setItalic(true);
    button.setFontSize(pixelFont);
    QCOMPARE(button.font().pixelSize(), 12);
    QVERIFY(button.font().italic());
}

void tst_SwitchButton::radiusAloneDoesNotRepaint()
{
    SwitchButton button;
    button.resize(100, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCoreApplication::processEvents();
    // Created only after the window is exposed and pending events are handled, so the paints of
    // the first show are not counted.
    PaintCounter counter(button);

    button.setRectRadius(12);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    // The spacing drawn by default is already 2, yet setting it again must repaint. It also proves
    // that the counter works, so the zero above means something.
    button.setSpace(2);
    QTRY_VERIFY(counter.paints > 0);
}

MIROVA_TEST_MAIN(QApplication, tst_SwitchButton)
#include "tst_switchbutton.moc"
