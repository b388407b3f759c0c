/*
 * Checks the main window's frame: the look it takes when maximised and restored, its place on the
 * screen, dragging by the title bar, minimising, and the fade at closing. Each test gets a freshly
 * built and shown window from init, acts on it through its buttons or through mouse events sent to
 * the title bar, and reads the result through the probe. The free functions work out the expected
 * place, look and sizes from the primary screen and the window's present measures. The window
 * shares globals with the tests, so init sets some before building it and cleanup clears the
 * maximised flag.
 */
#include "dialogprobes.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "testenvironment.h"

#include "SHOW/channelwindows.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

namespace {

// Compared with the sliders' style sheets as plain text, so every space, tab and semicolon has to
// match the window's own string; an equivalent sheet written differently fails.
const QString MaximisedFaderStyle = QStringLiteral(
    "QSlider::groove:vertical{    width: 4px;\t    background: rgb(0,0,0);    border-radius:3px;    margin: 3 0px;}"
    "QSlider::handle:vertical{    height:31px;    margin: -3 -8px;    border-image: url(:/prefix/image/Fader.png);}"
    "QSlider::handle:vertical:focus{    border-image: url(:/prefix/image/Fader_hover.png);}"
    "QSlider::handle:vertical:hover{    border-image: url(:/prefix/image/Fader_hover.png);}");

// The whole screen, panels included. Centring uses this one, while the available area serves only
// to limit the corner.
QRect screenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Where a normal window of this size goes: centred on the primary screen, its top-left corner
// kept on the screen's available area (the offscreen screen, 800 x 600, is smaller than the window).
QPoint placedAt(const QSize &size)
{
    // The limit works on left and top only; the right and bottom may hang over. A window of 1250 x
    // 750 on a fully available 800 x 600 screen centres at (-225, -75), and qMax brings that to
    // (0, 0).
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centred((screenGeometry().width() - size.width()) / 2, (screenGeometry().height() - size.height()) / 2);
    return QPoint(qMax(centred.x(), available.left()), qMax(centred.y(), available.top()));
}

// Two QIcon objects can't be compared directly, so they are compared as pixels. The fixed size and
// format keep QImage's comparison to the picture itself.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool showsIcon(const QAbstractButton *button, const char *path)
{
    return iconImage(button->icon()) == iconImage(QIcon(QString::fromLatin1(path)));
}

// A widget's size is fixed when its minimum and maximum are equal; checking just the present size
// would miss one that a layout could still stretch.
bool hasFixedSize(const QWidget *widget, const QSize &size)
{
    return widget->minimumSize() == size && widget->maximumSize() == size;
}

// The colour of the icon's most opaque pixel.
QRgb inkOf(const QIcon &icon, int side)
{
    // ARGB32 holds colours not multiplied by their alpha, so the channels read here are the ink's
    // own.
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, so the first pixel with any alpha replaces it. The strict
    // comparison keeps the first of equally opaque pixels, and an empty or wholly transparent icon
    // gives black.
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
        }
    }
    // qRgb sets the alpha to 255, so the result compares equal to a colour written with qRgb even
    // where the ink itself is not fully opaque.
    return qRgb(qRed(ink), qGreen(ink), qBlue(ink));
}

// Everything of the window's look that maximising changes, one line for each part that is not
// as it should be.
QStringList lookMismatches(const MainWindowProbe &probe, bool maximised)
{
    QStringList found;
    // Collects instead of asserting, since QVERIFY would return at the first wrong part and hide
    // the others.
    const auto expect = [&found](bool holds, const QString &what) {
        if (!holds)
            found << what;
    };
    Ui::MainWindow &ui = probe.ui();
    const QString faderStyle = maximised ? MaximisedFaderStyle : QString();
    // Side of the square band number buttons. The maximised 22 goes with the 11 px radius expected
    // below: half the side, which makes the button round.
    const int band = maximised ? 22 : 18;
    expect(isMaxWindow == maximised, "isMaxWindow");
    expect(showsIcon(ui.pushButton_Max, maximised ? ":/prefix/image/RMax.png" : ":/prefix/image/Max.png"),
           "pushButton_Max icon");
    expect(ui.verticalSlider_Vol->styleSheet() == faderStyle, "verticalSlider_Vol style");
    for (int b = 0; b < BandCount; ++b) {
        const QString n = QString::number(b + 1);
        expect(probe.getQSliderObj(b)->styleSheet() == faderStyle, "verticalSlider_DB" + n + " style");
        expect(hasFixedSize(probe.getButtonNum_Obj(b), QSize(band, band)), "toolButton_num" + n + " size");
        expect(probe.getEQnumWidObj(b)->styleSheet()
                   == (maximised ? QStringLiteral("QToolButton{border-radius:11px;}") : QString()),
               "widget_num_" + n + " style");
    }
    for (int ch = 0; ch < 16; ++ch) {
        const auto *fader = probe.getCHnumWidObj(ch)->findChild<QWidget *>(QStringLiteral("verticalSlider_CH_Vol"));
        // The strips' faders need only have some style when maximised and none when normal; their
        // text is not compared. With maximised false, isEmpty() must be true, and the other way
        // round.
        expect(fader->styleSheet().isEmpty() != maximised, "strip fader style of CH" + QString::number(ch + 1));
    }
    // The icon side follows the button's present height, cut down to a whole pixel: 31 px gives
    // 24.8 and so 24. The cast has to round as the window does, or the sizes differ by one.
    const int side = int(ui.pushButton_Max->height() * 0.8);
    for (QPushButton *button : {ui.pushButton_Min, ui.pushButton_Max, ui.pushButton_Close})
        expect(button->iconSize() == QSize(side, side), button->objectName() + " icon size");
    const int mute = int(ui.toolButton_Mute->height() * 0.8);
    expect(ui.toolButton_Mute->iconSize() == QSize(mute, mute), "toolButton_Mute icon size");
    expect(fontBaseHeight == ui.toolButton_Load->height(), "fontBaseHeight");
    return found;
}

// The strips and curve buttons of the shown channels take the widths and heights of the moment.
QStringList sizeMismatches(const MainWindowProbe &probe, const QVector<QPair<int, int>> &widthsBefore)
{
    QStringList found;
    // Integer division comes first, then the 3 px are taken off: a scroll area 1000 px wide gives
    // 83 - 3 = 80. Both measures are read from the present layout, so call this after the window
    // has changed size.
    const int width = probe.ui().scrollArea_CH->width() / 12 - 3;
    const int height = probe.ui().scrollArea_OUT->height() / 12;
    for (int ch = 0; ch < 16; ++ch) {
        const QWidget *strip = probe.getCHnumWidObj(ch);
        // Strips from channelCount up are not resized, so they must still have the minimum and
        // maximum recorded before the first toggle. The shown ones must have both equal to the new
        // width.
        const QPair<int, int> expected = ch < channelCount ? qMakePair(width, width) : widthsBefore.at(ch);
        if (qMakePair(strip->minimumWidth(), strip->maximumWidth()) != expected)
            found << QStringLiteral("CH%1 widths %2..%3, not %4..%5")
                         .arg(ch + 1)
                         .arg(strip->minimumWidth())
                         .arg(strip->maximumWidth())
                         .arg(expected.first)
                         .arg(expected.second);
        const QWidget *button = probe.getButton_EqCurve_Obj(ch);
        if (ch < channelCount && button->maximumHeight() != height)
            found << QStringLiteral("TB_Curve_%1 height %2, not %3").arg(ch + 1).arg(button->maximumHeight()).arg(height);
    }
    return found;
}

// Takes minimum and maximum of all 16 strips, the hidden ones too, since sizeMismatches looks
// those up by channel. It has to run before the window is first maximised.
QVector<QPair<int, int>> stripWidths(const MainWindowProbe &probe)
{
    QVector<QPair<int, int>> widths;
    for (int ch = 0; ch < 16; ++ch)
        widths << qMakePair(probe.getCHnumWidObj(ch)->minimumWidth(), probe.getCHnumWidObj(ch)->maximumWidth());
    return widths;
}

} // namespace

class tst_MainWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void maximiseAndRestoreChangeTheWholeLook_data();
    void maximiseAndRestoreChangeTheWholeLook();
    void shownCurveKeepsItsColourThroughAMaximise();
    void menuBarStaysInTheTitleBar();
    void titleBarDragsTheNormalWindowWithTheLeftButton_data();
    void titleBarDragsTheNormalWindowWithTheLeftButton();
    void pressOnAMaximisedTitleBarStartsNoDrag();
    void resizeAfterADragCentresTheWindowAgain();
    void normalWindowIsCentredWithItsCornerOnTheAvailableArea_data();
    void normalWindowIsCentredWithItsCornerOnTheAvailableArea();
    void windowLargerThanTheScreenKeepsItsTitleBarOnIt();
    void minimisedWindowStaysShown();
    void modelButtonDoesNothing();
    void closeFadesTheWindowOutBeforeItCloses();

private:
    // Made in init and released in cleanup, so no test sees a window that another has moved or
    // maximised.
    std::unique_ptr<ProbedWindow> w;
};

void tst_MainWindowFrame::init()
{
    // Closing the window must not end the event loops of the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
    // These globals outlive a test, so they are set again each time, and before the window is
    // built, so that it starts from the same model and texts.
    modelIndex = 0;
    languageIndex = 2;
    AllData::setLanguageTexts();
    w = std::make_unique<ProbedWindow>();
    w->window.show();
    // When this fails, Qt Test skips the test function, so the tests can rely on a window that is
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w->window));
}

void tst_MainWindowFrame::cleanup()
{
    // The window goes first, so nothing it does while being destroyed can change the flag after it
    // is cleared. Some tests end maximised, and the next window would otherwise start with the
    // flag set.
    w.reset();
    isMaxWindow = false;
}

void tst_MainWindowFrame::maximiseAndRestoreChangeTheWholeLook_data()
{
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("maximise button") << false;
    QTest::newRow("title bar double click") << true;
}

void tst_MainWindowFrame::maximiseAndRestoreChangeTheWholeLook()
{
    QFETCH(bool, byDoubleClick);
    MainWindowProbe &p = w->probe;
    const QSize normal = w->window.size();
    // Taken before the first toggle and used after both, because the hidden strips must keep these
    // widths throughout.
    const QVector<QPair<int, int>> widthsBefore = stripWidths(p);
    const auto toggle = [&] {
        if (byDoubleClick)
            QTest::mouseDClick(p.ui().TitleWidget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
        else
            QTest::mouseClick(p.ui().pushButton_Max, Qt::LeftButton);
    };
    ModalDialogs dialogs;
    QVector<QSize> aboutSizes;
    // Registered before the dialog is first opened. It notes the size and closes the dialog, so
    // aboutSizes gets the maximised opening first and the normal one second.
    dialogs.setAnswer("AboutWindows", [&aboutSizes](QDialog *dialog) {
        aboutSizes << dialog->size();
        dialog->done(-1);
    });

    toggle();
    QVERIFY(w->window.isMaximized());
    QCOMPARE(w->window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QStringList wrong = lookMismatches(p, true) + sizeMismatches(p, widthsBefore);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    p.actionAbout()->trigger();

    toggle();
    QVERIFY(!w->window.isMaximized());
    QCOMPARE(w->window.size(), normal);
    QCOMPARE(w->window.pos(), placedAt(normal));
    wrong = lookMismatches(p, false) + sizeMismatches(p, widthsBefore);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    p.actionAbout()->trigger();

    const QSize design(340, 225);
    // Only the maximised dialog is scaled: a factor of 1.5 would give 510 x 338, as 337.5 rounds
    // up. The factor is read here, after the restore, so it must still be the one the first dialog
    // was sized with.
    QCOMPARE(aboutSizes, QVector<QSize>({QSize(qRound(design.width() * scaleFactor), qRound(design.height() * scaleFactor)), design}));
}

void tst_MainWindowFrame::shownCurveKeepsItsColourThroughAMaximise()
{
    MainWindowProbe &p = w->probe;
    // Set before the click, because maximising is what makes the curve buttons take their colours
    // and icons anew. Channel index 3 below is the counterpart whose curve is not shown.
    channelData[2].showCurve = 1;
    QTest::mouseClick(p.ui().pushButton_Max, Qt::LeftButton);

    QToolButton *button = p.getButton_EqCurve_Obj(2);
    QCOMPARE(button->styleSheet(), QStringLiteral("color: rgb(232,207,29);"));
    const int side = int(button->height() * 0.85);
    // value(0) gives an invalid size when the icon has none, so a missing icon fails the
    // comparison instead of reading past the list.
    QCOMPARE(button->icon().availableSizes().value(0), QSize(side, side));
    QCOMPARE(inkOf(button->icon(), side), qRgb(232, 207, 29));
    QCOMPARE(p.getButton_EqCurve_Obj(3)->styleSheet(), QStringLiteral("color: rgb(255,255,255);"));
}

void tst_MainWindowFrame::menuBarStaysInTheTitleBar()
{
    MainWindowProbe &p = w->probe;
    QWidget *title = p.ui().TitleWidget;
    QVERIFY(!p.topMenuBar()->isNativeMenuBar());
    // The first round checks the normal window and then maximises it; the second checks the
    // maximised one and restores it.
    for (int click = 0; click < 2; ++click) {
        QVERIFY(p.topMenuBar()->isVisible());
        const QRect bar(p.topMenuBar()->mapTo(title, QPoint()), p.topMenuBar()->size());
        QVERIFY2(title->rect().contains(bar), qPrintable(QStringLiteral("click %1").arg(click)));
        QTest::mouseClick(p.ui().pushButton_Max, Qt::LeftButton);
    }
}

void tst_MainWindowFrame::titleBarDragsTheNormalWindowWithTheLeftButton_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button") << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << false;
}

void tst_MainWindowFrame::titleBarDragsTheNormalWindowWithTheLeftButton()
{
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(bool, moves);
    QWidget *title = w->probe.ui().TitleWidget;
    const QPoint start = w->window.pos();
    // Fractions on purpose, to check the rounding. The press (40.4, 9.6) counts as (40, 10). With
    // the title bar at (0, 0), the cursor goes to (160.3, 67.7), which rounds to (160, 68), and
    // the window must land at (120, 58).
    const QPointF press(40.4, 9.6);
    const QPointF to = title->mapToGlobal(QPoint(40, 10)) + QPointF(120.3, 57.7);

    sendMouse(title, QEvent::MouseButtonPress, press, title->mapToGlobal(QPoint(40, 10)), button, button);
    QCOMPARE(w->probe.dragging(), moves);
    // As in real Qt events, a move names the held button but no causing one, and the release no
    // longer lists its button as held. The local point stays the same because the window follows
    // the cursor.
    sendMouse(title, QEvent::MouseMove, press, to, button, Qt::NoButton);
    sendMouse(title, QEvent::MouseButtonRelease, press, to, Qt::NoButton, button);

    // The press point, to the nearest pixel, stays under the cursor.
    QCOMPARE(w->window.pos(), moves ? to.toPoint() - QPoint(40, 10) : start);
    QVERIFY(!w->probe.dragging());
    // A later move with no button held must leave the window where the release left it.
    sendMouse(title, QEvent::MouseMove, press, to + QPointF(50, 50), Qt::NoButton, Qt::NoButton);
    QCOMPARE(w->window.pos(), moves ? to.toPoint() - QPoint(40, 10) : start);
}

void tst_MainWindowFrame::pressOnAMaximisedTitleBarStartsNoDrag()
{
    QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
    const QPoint maximisedAt = w->window.pos();
    QWidget *title = w->probe.ui().TitleWidget;
    const QPoint delta = dragBy(title, Qt::LeftButton, QPoint(80, 40));
    QCOMPARE(delta, QPoint());
    QCOMPARE(w->window.pos(), maximisedAt);

    // The same drag on the restored window must give a movement; without this, the zero above
    // could come from a drag that never works.
    QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
    QVERIFY(dragBy(title, Qt::LeftButton, QPoint(80, 40)) != QPoint());
}

void tst_MainWindowFrame::resizeAfterADragCentresTheWindowAgain()
{
    // Moves the window off its computed place first, so that the position checked after the resize
    // can't simply be the old one.
    QVERIFY(dragBy(w->probe.ui().TitleWidget, Qt::LeftButton, QPoint(-70, 33)) != QPoint());
    w->window.resize(1300, 800);
    QTRY_COMPARE(w->window.size(), QSize(1300, 800));
    QCOMPARE(w->window.pos(), placedAt(QSize(1300, 800)));
    QVERIFY(!isMaxWindow);
}

void tst_MainWindowFrame::normalWindowIsCentredWithItsCornerOnTheAvailableArea_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("fits: centred") << fullHd << fullHd << QPoint(335, 165);
    // Centring ignores the panel: (1080 - 750) / 2 = 165 as without it, where centring in the
    // available area would give 30 + 150 = 180.
    QTest::newRow("fits below a panel: centred") << fullHd << QRect(0, 30, 1920, 1050) << QPoint(335, 165);
    QTest::newRow("too high: top edge on the screen") << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720)
                                                       << QPoint(15, 0);
    // The height centres at (720 - 750) / 2 = -15, which the panel's lower edge raises to 27; the
    // width still centres at 15.
    QTest::newRow("too high under a panel: below the panel") << QRect(0, 0, 1280, 720) << QRect(0, 27, 1280, 693)
                                                              << QPoint(15, 27);
    QTest::newRow("too wide beside a side panel: right of it") << QRect(0, 0, 1280, 1024)
                                                                << QRect(64, 0, 1216, 1024) << QPoint(64, 137);
    QTest::newRow("larger both ways: top-left corner") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << QPoint(0, 0);
}

void tst_MainWindowFrame::normalWindowIsCentredWithItsCornerOnTheAvailableArea()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    // The screen and its available area are passed in, so layouts can be tried that the test's own
    // screen doesn't have.
    QCOMPARE(MainWindowProbe::normalPosition(QSize(1250, 750), screen, available), placed);
}

// The offscreen screen, 800 x 600, is smaller than the window.
void tst_MainWindowFrame::windowLargerThanTheScreenKeepsItsTitleBarOnIt()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Makes sure the limit really comes into play; on a larger screen the checks below would pass
    // by centring alone.
    QVERIFY(w->window.width() > available.width() && w->window.height() > available.height());
    QVERIFY2(available.contains(w->window.pos()), "after the start");
    QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
    QTest::mouseClick(w->probe.ui().pushButton_Max, Qt::LeftButton);
    QVERIFY(!w->window.isMaximized());
    QVERIFY2(available.contains(w->window.pos()), "after a restore");
    const QWidget *title = w->probe.ui().TitleWidget;
    QVERIFY(available.contains(title->mapToGlobal(title->rect().topLeft())));
}

void tst_MainWindowFrame::minimisedWindowStaysShown()
{
    QTest::mouseClick(w->probe.ui().pushButton_Min, Qt::LeftButton);
    QVERIFY(w->window.windowState() & Qt::WindowMinimized);
    // Qt counts a minimised window as visible, so this tells minimising apart from hiding.
    QVERIFY(w->window.isVisible());
}

void tst_MainWindowFrame::modelButtonDoesNothing()
{
    const QRect geometry = w->window.geometry();
    const Qt::WindowStates state = w->window.windowState();
    QSignalSpy writes(&w->window, &MainWindow::CommunicationWriteIO);
    QTest::mouseClick(w->probe.ui().pushButton_Mode, Qt::LeftButton);
    QCOMPARE(w->window.geometry(), geometry);
    QCOMPARE(w->window.windowState(), state);
    QVERIFY(w->window.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(writes.count(), 0);
}

void tst_MainWindowFrame::closeFadesTheWindowOutBeforeItCloses()
{
    QSignalSpy logClose(&w->window, &MainWindow::LogClose);
    QList<qreal> opacities;
    QElapsedTimer clock;
    // Grabbed before the clock starts, so the time it takes doesn't count towards the fade.
    const QImage shown = w->window.grab().toImage();
    clock.start();
    QTest::mouseClick(w->probe.ui().pushButton_Close, Qt::LeftButton);
    auto *fade = w->window.findChild<QPropertyAnimation *>();
    QVERIFY(fade);
    // It takes no input during the fade, and looks as it did all the same.
    QVERIFY(w->window.grab().toImage() == shown);
    bool shownWhileFading = true;
    // The animation writes the opacity before it sends valueChanged, so each sample is the value
    // just applied. The flag stays false once a single sample finds the window hidden.
    connect(fade, &QPropertyAnimation::valueChanged, this, [&] {
        opacities << w->window.windowOpacity();
        shownWhileFading = shownWhileFading && w->window.isVisible();
    });

    QTRY_VERIFY_WITH_TIMEOUT(!w->window.isVisible(), 10000);
    QVERIFY(clock.elapsed() >= 1200);
    QVERIFY(shownWhileFading);
    QCOMPARE(logClose.count(), 1);
    // An opacity in between proves a gradual fade rather than a jump. This also fails on an empty
    // list, so last() below has an element to read.
    QVERIFY(std::any_of(opacities.begin(), opacities.end(), [](qreal o) { return o > 0.05 && o < 0.95; }));
    // Read backwards the values must not fall, so in time they must not rise; equal neighbours
    // such as 1.0, 0.6, 0.6, 0.0 pass.
    QVERIFY(std::is_sorted(opacities.rbegin(), opacities.rend()));
    QCOMPARE(opacities.last(), 0.0);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowFrame)
#include "tst_mainwindow_frame.moc"
