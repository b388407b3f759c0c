/*
 * Checks the frame that dialogs share: a frameless window with its own title bar, sized and
 * centred at each showing and dragged by that bar. FramedDialog is a small host that passes its
 * filtered events to trackDrag and its show event to sizeAndCentre, and the tests drive it with
 * mouse events made by hand. Expected sizes and places follow from the globals isMaxWindow,
 * scaleFactor and fontBaseHeight, which are reset before each test row. The font helpers and the
 * two progress dialogs are checked against the same rules.
 */
#include "SHOW/dialogframe.h"
#include "SHOW/updatingdialog.h"
#include "SHOW/waitdialog.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The smallest dialog with the common frame: a title bar as the forms build it and a body.
class FramedDialog : public QDialog
{
public:
    // The frame is declared first and so exists before the widgets. setUp comes last because it
    // takes the current size as the design size, which means resize has to run before it.
    FramedDialog()
        : frame(this)
    {
        auto *outer = new QVBoxLayout(this);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        titleBar = new QWidget(this);
        titleBar->setObjectName(QStringLiteral("widget_T"));
        titleBar->setFixedHeight(25);
        auto *row = new QHBoxLayout(titleBar);
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 6, 0);
        logo = new QLabel(titleBar);
        logo->setFixedSize(25, 25);
        title = new QLabel(QStringLiteral("提示"), titleBar);
        closeButton = new QToolButton(titleBar);
        closeButton->setFixedSize(30, 18);
        row->addWidget(logo, 3);
        row->addWidget(title, 9);
        row->addWidget(closeButton, 1);
        outer->addWidget(titleBar);
        outer->addWidget(new QWidget(this), 1);
        resize(340, 225);
        frame.setUp(titleBar, logo);
    }

    DialogFrame frame;
    QWidget *titleBar;
    QLabel *logo;
    QLabel *title;
    QToolButton *closeButton;

protected:
    // Offers each filtered event to the frame and ignores any result; whether the event is
    // consumed is left to QDialog.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        frame.trackDrag(watched, event);
        return QDialog::eventFilter(watched, event);
    }
    // Runs at every showing, so size and place are worked out anew each time and not just once.
    void showEvent(QShowEvent *) override { frame.sizeAndCentre(); }
};

// Turns the names used in the test table into widgets. Any name that is not listed yields the
// close button.
QWidget *titleBarChild(FramedDialog &dialog, const QString &name)
{
    if (name == QLatin1String("widget_T"))
        return dialog.titleBar;
    if (name == QLatin1String("label_T"))
        return dialog.logo;
    if (name == QLatin1String("label_tip"))
        return dialog.title;
    return dialog.closeButton;
}

// Catches the hover events a widget receives.
class HoverRecorder : public QObject
{
public:
    QList<QPair<QPointF, QPointF>> leaves;

protected:
    // Notes the new and the old position of each HoverLeave. The cast relies on Qt delivering that
    // type as a QHoverEvent. Returning false lets the widget handle the event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::HoverLeave) {
            const auto *hover = static_cast<QHoverEvent *>(event);
            leaves.append({hover->posF(), hover->oldPosF()});
        }
        return false;
    }
};

} // namespace

// Lets a test table hold a mouse button as a column. It specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Qt::MouseButton)

class tst_DialogFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void designSizeIsUnsetUntilStored();
    void setUpMakesAFramelessWindowWithTheLogoAndItsDesignSize();
    void showFixesTheSizeAndCentresOnTheScreen_data();
    void showFixesTheSizeAndCentresOnTheScreen();
    void everyShowingTakesTheSizeOfTheMainWindowsStateThen();
    void titleBarDragsTheDialog_data();
    void titleBarDragsTheDialog();
    void aDraggedDialogIsCentredAgainAtTheNextShow();
    void dragConditionDecidesWhichPressesStartADrag();
    void fontSizesComeFromHeights_data();
    void fontSizesComeFromHeights();
    void fontsAreTheFamilyAtAPixelSize();
    void progressDialogsSizeCentreAndSetTheirFontsAtShow_data();
    void progressDialogsSizeCentreAndSetTheirFontsAtShow();
    void clearHoverLeavesNoHoverState();
};

void tst_DialogFrame::init()
{
    resetDialogGlobals();
}

void tst_DialogFrame::designSizeIsUnsetUntilStored()
{
    QDialog dialog;
    DialogFrame frame(&dialog);
    // Width and height of -1 are what a default QSize holds, so an unset design size can be told
    // from a real one.
    QCOMPARE(frame.designSize(), QSize(-1, -1));
    QVERIFY(!frame.isDragging());
    dialog.resize(200, 120);
    frame.storeDesignSize();
    QCOMPARE(frame.designSize(), QSize(200, 120));
}

void tst_DialogFrame::setUpMakesAFramelessWindowWithTheLogoAndItsDesignSize()
{
    FramedDialog dialog;
    // The flags are compared exactly. Qt::Dialog contains the bit of Qt::Window, so this also
    // demands that the dialog type a QDialog starts with is gone.
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QVERIFY(!dialog.logo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(dialog.logo->hasScaledContents());
    QCOMPARE(dialog.frame.designSize(), QSize(340, 225));
    QVERIFY(!dialog.frame.isDragging());
}

void tst_DialogFrame::showFixesTheSizeAndCentresOnTheScreen_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    // The offscreen screen is 800 x 600.
    QTest::newRow("restored keeps the design size") << false << 1.5f << QSize(340, 225) << QPoint(230, 187);
    // 225 * 1.5 = 337.5 becomes 338. The place is half of what the screen has left: (800 - 510) /
    // 2 = 145 and (600 - 338) / 2 = 131.
    QTest::newRow("maximised scales, 337.5 rounds up") << true << 1.5f << QSize(510, 338) << QPoint(145, 131);
    QTest::newRow("maximised by 1") << true << 1.0f << QSize(340, 225) << QPoint(230, 187);
    QTest::newRow("maximised by 0.5, 112.5 rounds up") << true << 0.5f << QSize(170, 113) << QPoint(315, 243);
    // The height leaves 600 - 675 = -75, and half of it, -37.5, becomes -37 and not -38. Size
    // rounds while place truncates, so the two must not share one rounding rule.
    QTest::newRow("larger than the screen truncates toward zero") << true << 3.0f << QSize(1020, 675)
                                                                  << QPoint(-110, -37);
}

void tst_DialogFrame::showFixesTheSizeAndCentresOnTheScreen()
{
    QFETCH(bool, maximised);
    QFETCH(float, factor);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    // The places in the table hold for this screen size alone, so a different platform setup fails
    // here with a clear reason.
    QCOMPARE(QApplication::primaryScreen()->geometry().size(), QSize(800, 600));
    isMaxWindow = maximised;
    scaleFactor = factor;
    FramedDialog dialog;
    QCOMPARE(dialog.frame.targetSize(), size);
    dialog.show();
    QCOMPARE(dialog.size(), size);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    QCOMPARE(dialog.pos(), place);
    // The design size must survive a scaled showing; otherwise the next one would scale the scaled
    // size again.
    QCOMPARE(dialog.frame.designSize(), QSize(340, 225));
}

void tst_DialogFrame::everyShowingTakesTheSizeOfTheMainWindowsStateThen()
{
    scaleFactor = 1.5f;
    FramedDialog dialog;
    dialog.show();
    QCOMPARE(dialog.geometry(), QRect(230, 187, 340, 225));
    dialog.hide();
    // The state changes while the dialog is hidden and takes effect at the next show. Going back
    // to 340 x 225 afterwards proves that scaling starts from the design size.
    isMaxWindow = true;
    dialog.show();
    QCOMPARE(dialog.geometry(), QRect(145, 131, 510, 338));
    dialog.hide();
    isMaxWindow = false;
    dialog.show();
    QCOMPARE(dialog.geometry(), QRect(230, 187, 340, 225));

    dialog.hide();
    // A size passed in replaces the design size for this call: (800 - 400) / 2 = 200 and (600 -
    // 300) / 2 = 150.
    dialog.frame.sizeAndCentre(QSize(400, 300));
    QCOMPARE(dialog.geometry(), QRect(200, 150, 400, 300));
    QCOMPARE(dialog.maximumSize(), QSize(400, 300));
}

void tst_DialogFrame::titleBarDragsTheDialog_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("drags");
    QTest::newRow("title bar") << "widget_T" << Qt::LeftButton << true;
    QTest::newRow("logo") << "label_T" << Qt::LeftButton << true;
    QTest::newRow("title text") << "label_tip" << Qt::LeftButton << true;
    QTest::newRow("any button") << "label_tip" << Qt::RightButton << true;
    // A tool button accepts the press itself, so it never becomes a drag of the title bar.
    QTest::newRow("close button") << "toolButton_Close" << Qt::LeftButton << false;
}

void tst_DialogFrame::titleBarDragsTheDialog()
{
    QFETCH(QString, pressed);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, drags);
    FramedDialog dialog;
    dialog.show();
    const QPoint start = dialog.pos();
    QWidget *target = titleBarChild(dialog, pressed);
    // Fractional positions show where rounding takes place: the cursor position and the grabbed
    // point are each rounded before one is subtracted from the other.
    const QPointF local(4.6, 3.4);
    // The grabbed point is measured in the title bar, even when the press lands on one of its
    // labels.
    const QPointF inTitleBar = local + QPointF(target->mapTo(dialog.titleBar, QPoint(0, 0)));
    const QPointF global = local + QPointF(target->mapToGlobal(QPoint(0, 0)));

    // The last two arguments are the buttons held and the button that caused the event: both are
    // set for a press, a move has no causing button, and a release has none held.
    sendMouse(target, QEvent::MouseButtonPress, local, global, button, button);
    QCOMPARE(dialog.frame.isDragging(), drags);
    const QPointF to = global + QPointF(40.4, -30.6);
    sendMouse(target, QEvent::MouseMove, local + QPointF(40.4, -30.6), to, button, Qt::NoButton);
    // For the title bar itself the press is at (234.6, 190.4) and the move ends at (275, 159.8),
    // rounded to (275, 160). Less the grabbed point (5, 3), the dialog lands at (270, 157).
    QCOMPARE(dialog.pos(), drags ? to.toPoint() - inTitleBar.toPoint() : start);
    const QPoint afterMove = dialog.pos();

    sendMouse(target, QEvent::MouseButtonRelease, local, to, Qt::NoButton, button);
    QVERIFY(!dialog.frame.isDragging());
    // A move after the release must be ignored, however far it goes.
    sendMouse(target, QEvent::MouseMove, local, to + QPointF(100, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), afterMove);
}

void tst_DialogFrame::aDraggedDialogIsCentredAgainAtTheNextShow()
{
    FramedDialog dialog;
    dialog.show();
    sendMouse(dialog.titleBar, QEvent::MouseButtonPress, {10, 10}, {240, 197}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(dialog.titleBar, QEvent::MouseMove, {60, 60}, {290, 247}, Qt::LeftButton, Qt::NoButton);
    sendMouse(dialog.titleBar, QEvent::MouseButtonRelease, {60, 60}, {290, 247}, Qt::NoButton, Qt::LeftButton);
    // The cursor ends at (290, 247) and holds the point (10, 10) of the title bar, which puts the
    // corner at (280, 237).
    QCOMPARE(dialog.pos(), QPoint(280, 237));
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(230, 187));
}

void tst_DialogFrame::dragConditionDecidesWhichPressesStartADrag()
{
    FramedDialog dialog;
    QList<QObject *> watched;
    // The condition records each object it is asked about and accepts the left button alone.
    dialog.frame.setDragCondition([&watched](QObject *object, const QMouseEvent *press) {
        watched.append(object);
        return press->button() == Qt::LeftButton;
    });
    dialog.show();

    sendMouse(dialog.title, QEvent::MouseButtonPress, {5, 5}, {300, 200}, Qt::RightButton, Qt::RightButton);
    QVERIFY(!dialog.frame.isDragging());
    // A refused press must leave nothing behind that a later move could act on.
    sendMouse(dialog.title, QEvent::MouseMove, {50, 50}, {350, 250}, Qt::RightButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), QPoint(230, 187));
    sendMouse(dialog.title, QEvent::MouseButtonRelease, {50, 50}, {350, 250}, Qt::NoButton, Qt::RightButton);

    sendMouse(dialog.titleBar, QEvent::MouseButtonPress, {5, 5}, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(dialog.frame.isDragging());
    sendMouse(dialog.titleBar, QEvent::MouseMove, {50, 50}, {350, 250}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), QPoint(345, 245));
    // The first press was sent to the title label, yet the condition saw the title bar: a plain
    // QLabel ignores the press and Qt passes it on to the parent. Two entries for two presses also
    // show that moves and releases do not ask the condition.
    QCOMPARE(watched, (QList<QObject *>{dialog.titleBar, dialog.titleBar}));
}

void tst_DialogFrame::fontSizesComeFromHeights_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("textShare");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("heightShare");
    QTest::addColumn<int>("widget");
    // Sizes are cut to whole pixels, not rounded: 25 * 0.5 = 12.5 gives 12, and in the next row 31
    // * 0.6 = 18.6 gives 18.
    QTest::newRow("base 30, a 25 high button") << 30 << 0.6 << 18 << 25 << 0.5 << 12;
    QTest::newRow("fractions are dropped") << 31 << 0.6 << 18 << 31 << 0.5 << 15;
    QTest::newRow("other shares") << 30 << 0.7 << 21 << 30 << 0.6 << 18;
    QTest::newRow("base 0 gives 0") << 0 << 0.6 << 0 << 0 << 0.5 << 0;
}

void tst_DialogFrame::fontSizesComeFromHeights()
{
    QFETCH(int, base);
    QFETCH(double, textShare);
    QFETCH(int, text);
    QFETCH(int, height);
    QFETCH(double, heightShare);
    QFETCH(int, widget);
    fontBaseHeight = base;
    QWidget sized;
    // A fixed height applies at once, so the widget need not be shown to be measured.
    sized.setFixedHeight(height);
    QCOMPARE(DialogFrame::textPixelSize(textShare), text);
    QCOMPARE(DialogFrame::heightPixelSize(&sized, heightShare), widget);
}

void tst_DialogFrame::fontsAreTheFamilyAtAPixelSize()
{
    const QFont font = DialogFrame::font(12);
    QCOMPARE(font.family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(font.pixelSize(), 12);
    QCOMPARE(font.weight(), int(QFont::Normal));
    QCOMPARE(DialogFrame::textPixelSize(), 18);

    QWidget form;
    auto *low = new QPushButton(&form);
    low->setFixedHeight(25);
    auto *high = new QPushButton(&form);
    high->setFixedHeight(40);
    QCOMPARE(DialogFrame::heightPixelSize(low), 12);
    // Each button gets a size from its own height, 25 giving 12 and 40 giving 20, whereas
    // setPixelSize further down gives the whole list one size.
    DialogFrame::setOwnHeightPixelSize(form.findChildren<QPushButton *>());
    QCOMPARE(low->font().pixelSize(), 12);
    QCOMPARE(high->font().pixelSize(), 20);
    DialogFrame::setPixelSize(form.findChildren<QPushButton *>(), 18);
    QCOMPARE(low->font().pixelSize(), 18);
    QCOMPARE(high->font().family(), QStringLiteral("Microsoft YaHei"));
}

void tst_DialogFrame::progressDialogsSizeCentreAndSetTheirFontsAtShow_data()
{
    QTest::addColumn<bool>("waiting"); // the wait dialog, else the upgrade progress dialog
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("barHeight"); // 0: whatever the form's layout gives it
    QTest::newRow("wait, restored") << true << false << QRect(100, 225, 600, 150) << 0;
    // At 900 wide the dialog exceeds the 800 of the screen, so its left edge goes to (800 - 900) /
    // 2 = -50.
    QTest::newRow("wait, maximised by 1.5, wider than the screen") << true << true << QRect(-50, 187, 900, 225) << 0;
    QTest::newRow("upgrade progress, restored") << false << false << QRect(230, 187, 340, 225) << 25;
    // The dialog grows but its bar stays 25 high, so the bar's font is the same as in the restored
    // state.
    QTest::newRow("upgrade progress, maximised by 1.5") << false << true << QRect(145, 131, 510, 338) << 25;
}

void tst_DialogFrame::progressDialogsSizeCentreAndSetTheirFontsAtShow()
{
    QFETCH(bool, waiting);
    QFETCH(bool, maximised);
    QFETCH(QRect, geometry);
    QFETCH(int, barHeight);
    isMaxWindow = maximised;
    scaleFactor = 1.5f;
    WaitDialog wait;
    UpdatingDialog updating;
    // The two dialogs have different types, so one branch is cast to the common base to give the
    // conditional a single reference type.
    QDialog &dialog = waiting ? static_cast<QDialog &>(wait) : updating;
    QProgressBar *bar = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // Attached before the show, because the font is set while the dialog is being shown.
    auto *barFonts = new FontChangeRecorder(bar);
    dialog.show();
    QCOMPARE(dialog.geometry(), geometry);
    QCOMPARE(dialog.minimumSize(), geometry.size());
    QCOMPARE(dialog.maximumSize(), geometry.size());
    const QFont label = dialog.findChild<QLabel *>(QStringLiteral("label"))->font();
    QCOMPARE(label.family(), QStringLiteral("Microsoft YaHei"));
    // The label has the same 18 pixels in both states: its size does not follow scaleFactor.
    QCOMPARE(label.pixelSize(), 18);
    QCOMPARE(bar->font().family(), QStringLiteral("Microsoft YaHei"));
    // Set once, from the height the bar had at its form font: half of it.
    QCOMPARE(barFonts->heightsAndSizes.size(), 1);
    const QPair<int, int> heightAndSize = barFonts->heightsAndSizes.first();
    QVERIFY(heightAndSize.first > 0);
    if (barHeight > 0)
        QCOMPARE(heightAndSize.first, barHeight);
    // Integer division matches the cut to whole pixels: a bar 25 high gets 12.
    QCOMPARE(heightAndSize.second, heightAndSize.first / 2);
    if (waiting)
        wait.dialogHide();
}

void tst_DialogFrame::clearHoverLeavesNoHoverState()
{
    QPushButton button;
    HoverRecorder recorder;
    button.installEventFilter(&recorder);
    // Sets the hover state by hand, so the test does not depend on where the real pointer is.
    button.setAttribute(Qt::WA_UnderMouse, true);
    DialogFrame::clearHover(&button);
    QVERIFY(!button.testAttribute(Qt::WA_UnderMouse));
    // Clearing the attribute is not enough: the button must also receive one leave event, so that
    // it can drop its highlighted look.
    QCOMPARE(recorder.leaves.size(), 1);
    QCOMPARE(recorder.leaves.first().first, QPointF(100, 50));
    QCOMPARE(recorder.leaves.first().second, QPointF(0, 0));
}

MIROVA_TEST_MAIN(QApplication, tst_DialogFrame)
#include "tst_dialogframe.moc"
