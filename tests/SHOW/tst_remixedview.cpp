#include "SHOW/remixedview.h"
#include "commandframes.h"
#include "controls/dlineedit.h"
#include "dialogprobes.h"
#include "logcapture.h"
#include "mixrequests.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <QWheelEvent>
#include <cstring>

namespace {

const QString LitStyle = QStringLiteral(
    "QToolButton{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(40, 158, 249, 255),"
    "stop: 0.25 rgba(35, 152, 240, 255), stop: 0.5 rgba(23, 136, 223, 255), stop: 0.75 rgba(12, 118, 200, 255), "
    "stop: 1 rgba(0, 106, 186, 255));}");

const QStringList RowNames = {
    "High_Level1", "High_Level2", "High_Level3", "High_Level4", "High_Level5", "High_Level6",
    "High_Level7", "High_Level8", "High_Level9", "High_Level10", "Low_Level_L", "Low_Level_R",
    "Player_BT_L", "Player_BT_R", "Fiber_HFC_L", "Fiber_HFC_R",
};

// An active window with one mix view and a neighbour that takes the focus away.
class MixWindow : public QWidget
{
public:
    MixWindow()
        : view(new RemixedView(this))
        , neighbour(new QLineEdit(this))
    {
        auto *row = new QHBoxLayout(this);
        row->addWidget(view);
        row->addWidget(neighbour);
        show();
        QApplication::setActiveWindow(this);
    }

    bool isReady()
    {
        if (!QTest::qWaitForWindowActive(this))
            return false;
        neighbour->setFocus(Qt::TabFocusReason);
        return neighbour->hasFocus();
    }

    DLineEdit *edit(int input) const { return view->getLineEditObj(input); }
    QToolButton *button(int input) const { return view->getButtonObj(input); }

    void type(int input, const QString &text, bool commit = true)
    {
        edit(input)->setFocus(Qt::TabFocusReason);
        edit(input)->selectAll();
        QTest::keyClicks(edit(input), text);
        if (commit)
            QTest::keyClick(edit(input), Qt::Key_Return);
    }

    void wheel(int input, int angle)
    {
        edit(input)->setFocus(Qt::TabFocusReason);
        const QPoint centre = edit(input)->rect().center();
        QWheelEvent event(centre, edit(input)->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit(input), &event);
    }

    void key(int input, Qt::Key key)
    {
        edit(input)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit(input), key);
    }

    void act(const QString &action, int input)
    {
        if (action == QLatin1String("wheel up"))
            wheel(input, 120);
        else if (action == QLatin1String("wheel down"))
            wheel(input, -120);
        else if (action == QLatin1String("key up"))
            key(input, Qt::Key_Up);
        else if (action == QLatin1String("key down"))
            key(input, Qt::Key_Down);
        else if (action == QLatin1String("click"))
            QTest::mouseClick(button(input), Qt::LeftButton);
        else
            type(input, action.mid(QStringLiteral("type ").size()));
    }

    bool isLit(int input) const { return button(input)->styleSheet() == LitStyle; }
    bool isPlain(int input) const { return button(input)->styleSheet().isEmpty(); }

    RemixedView *view;
    QLineEdit *neighbour;
};

QByteArray mixFrame(const char *bodyHex)
{
    return CommandFrames::fromHex(bodyHex);
}

} // namespace

class tst_RemixedView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsElevenOwnMethodsInOrder();
    void everyRowIsWiredToItsInput();
    void badIndexesGiveNoWidgetAndALogLine_data();
    void badIndexesGiveNoWidgetAndALogLine();
    void bindingShowsTheChannelsLevels();
    void aChannelOutsideTheOutputsLogsAndChangesNothing_data();
    void aChannelOutsideTheOutputsLogsAndChangesNothing();
    void anUnboundViewWritesAndSendsNothing();
    void slotsRefuseAnInputOutsideTheRows();
    void changesWriteTheRecordAndSendTheMixRequest_data();
    void changesWriteTheRecordAndSendTheMixRequest();
    void textThatIsNotCommittedSendsNothing_data();
    void textThatIsNotCommittedSendsNothing();
    void stepsPastTheEndsChangeNothing_data();
    void stepsPastTheEndsChangeNothing();
    void theToggleRestoresTheLevelItSwitchedOff();
    void leftAndRightAskForTheSameInputOfANeighbour();
    void focusLandsOnTheInputWithItsTextSelected();
    void fontsAndTogglesTakeTheirShowTimeSizes_data();
    void fontsAndTogglesTakeTheirShowTimeSizes();
    void everyLevelEditTakesTheSizeOfTheHighestRow_data();
    void everyLevelEditTakesTheSizeOfTheHighestRow();
};

void tst_RemixedView::init()
{
    std::memset(channelData, 0, sizeof channelData);
    isMaxWindow = false;
    scaleFactor = 1.0f;
}

void tst_RemixedView::metaObjectHoldsElevenOwnMethodsInOrder()
{
    const QMetaObject &meta = RemixedView::staticMetaObject;
    QCOMPARE(meta.className(), "RemixedView");
    const QStringList own = {"signal sigSwitchFocus(int,bool)", "slot onValue_Vol(int,int,bool)",
                             "slot onValue_Vol(int,int)", "slot onButtonMixSW(int)", "slot onEditValue(int)"};
    QCOMPARE(ownMethods(meta), senderDataMethods() + own);
}

void tst_RemixedView::everyRowIsWiredToItsInput()
{
    RemixedView view;
    QCOMPARE(view.size(), QSize(70, 650));
    QCOMPARE(view.minimumSize(), QSize(70, 650));
    auto *group = view.findChild<QButtonGroup *>();
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), RemixedView::InputCount);
    const QValidator *shared = view.getLineEditObj(0)->validator();
    const auto *validator = qobject_cast<const QIntValidator *>(shared);
    QVERIFY(validator);
    QCOMPARE(validator->bottom(), 0);
    QCOMPARE(validator->top(), 999);
    for (int input = 0; input < RemixedView::InputCount; ++input) {
        QToolButton *button = view.getButtonObj(input);
        DLineEdit *edit = view.getLineEditObj(input);
        QCOMPARE(view.getWidgetObj(input)->objectName(), "widget_" + RowNames[input]);
        QCOMPARE(button->objectName(), "TB_" + RowNames[input]);
        QCOMPARE(edit->objectName(), "lineEdit_" + RowNames[input]);
        QVERIFY(edit->parentWidget() == view.getWidgetObj(input));
        QCOMPARE(group->id(button), input);
        QCOMPARE(edit->validator(), shared);
        QCOMPARE(button->minimumSize(), QSize(22, 20));
        QCOMPARE(button->maximumSize(), QSize(22, 20));
        QCOMPARE(button->iconSize(), QSize(12, 12));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->font().family(), QStringLiteral("Algerian"));
        QCOMPARE(edit->alignment(), Qt::AlignCenter);
        QCOMPARE(edit->text(), QStringLiteral("0"));
    }
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("label_CH"))->text(), QStringLiteral("OUT1"));
}

void tst_RemixedView::badIndexesGiveNoWidgetAndALogLine_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<int>("index");
    for (const char *getter : {"getButtonObj", "getLineEditObj", "getWidgetObj"}) {
        QTest::addRow("%s(-1)", getter) << getter << -1;
        QTest::addRow("%s(16)", getter) << getter << 16;
    }
}

void tst_RemixedView::badIndexesGiveNoWidgetAndALogLine()
{
    QFETCH(QString, getter);
    QFETCH(int, index);
    RemixedView view;
    LogCapture log;
    QWidget *widget = getter == QLatin1String("getButtonObj") ? static_cast<QWidget *>(view.getButtonObj(index))
                      : getter == QLatin1String("getLineEditObj") ? view.getLineEditObj(index)
                                                                  : view.getWidgetObj(index);
    QVERIFY(!widget);
    const QStringList lines = log.linesWith(QStringLiteral("RemixedView::%1 Error").arg(getter));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral("Error %1").arg(index)));
    QVERIFY(lines.first().startsWith(QStringLiteral("[ SHOW/remixedview.cpp ]")));
}

void tst_RemixedView::bindingShowsTheChannelsLevels()
{
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[2].mix[0] = 100;
    channelData[2].mix[4] = 37;
    channelData[2].mix[15] = 1;
    channelData[3].mix[1] = 50;
    window.view->initCH(2);
    QCOMPARE(window.view->findChild<QLabel *>(QStringLiteral("label_CH"))->text(), QStringLiteral("OUT3"));
    for (int input = 0; input < RemixedView::InputCount; ++input) {
        QCOMPARE(window.edit(input)->text(), QString::number(channelData[2].mix[input]));
        QCOMPARE(window.isLit(input), channelData[2].mix[input] > 0);
        QCOMPARE(window.isPlain(input), channelData[2].mix[input] == 0);
    }
    // The edits step from the bound levels, and the changes go to channel 2.
    MixRequests sent(window.view);
    window.act(QStringLiteral("key up"), 4);
    window.act(QStringLiteral("key up"), 1);
    QCOMPARE(sent.requests, (QList<QVector<int>>{{0, 255, 16, 22, 2, 4, 255, 255}, {0, 255, 16, 22, 2, 1, 255, 255}}));
    QCOMPARE(channelData[2].mix[4], uint8_t(38));
    QCOMPARE(channelData[2].mix[1], uint8_t(1));
    QCOMPARE(channelData[3].mix[1], uint8_t(50));
}

void tst_RemixedView::aChannelOutsideTheOutputsLogsAndChangesNothing_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("16, the master") << 16;
    QTest::newRow("-1") << -1;
}

void tst_RemixedView::aChannelOutsideTheOutputsLogsAndChangesNothing()
{
    QFETCH(int, channel);
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[5].mix[3] = 20;
    channelData[MasterChannel].mix[3] = 90;
    window.view->initCH(5);
    MixRequests sent(window.view);
    LogCapture log;

    window.view->initCH(channel);

    const QStringList lines = log.linesWith(QStringLiteral("RemixedView::initCH Error:"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral("Error: %1").arg(channel)));
    QCOMPARE(window.view->findChild<QLabel *>(QStringLiteral("label_CH"))->text(), QStringLiteral("OUT6"));
    QCOMPARE(window.edit(3)->text(), QStringLiteral("20"));
    // Still bound to the channel it had.
    window.act(QStringLiteral("key up"), 3);
    QCOMPARE(sent.requests, (QList<QVector<int>>{{0, 255, 16, 22, 5, 3, 255, 255}}));
    QCOMPARE(channelData[5].mix[3], uint8_t(21));
    QCOMPARE(channelData[MasterChannel].mix[3], uint8_t(90));
}

void tst_RemixedView::anUnboundViewWritesAndSendsNothing()
{
    MixWindow window;
    QVERIFY(window.isReady());
    MixRequests sent(window.view);
    LogCapture log;
    window.view->initCH(16);
    for (const char *action : {"type 50", "wheel up", "key down", "click"})
        window.act(action, 0);
    window.act(QStringLiteral("click"), 12);
    window.view->onValue_Vol(3, 40, true);
    window.view->onButtonMixSW(7);

    QVERIFY(sent.requests.isEmpty());
    ChannelRecord zero;
    std::memset(&zero, 0, sizeof zero);
    for (const ChannelRecord &record : channelData)
        QVERIFY(std::memcmp(&record, &zero, sizeof zero) == 0);
    QVERIFY(window.isPlain(0));
    QVERIFY(window.isPlain(12));
}

void tst_RemixedView::slotsRefuseAnInputOutsideTheRows()
{
    RemixedView view;
    view.initCH(0);
    channelData[0].mix[15] = 15;
    channelData[0].mixSaved[0] = 7;
    channelData[1].mix[0] = 3;
    const ChannelRecord before = channelData[0];
    MixRequests sent(&view);
    LogCapture log;

    view.onValue_Vol(16, 50, true);
    view.onValue_Vol(-1, 50, false);
    view.onButtonMixSW(16);
    view.onButtonMixSW(-1);
    view.onEditValue(16);

    QVERIFY(sent.requests.isEmpty());
    QVERIFY(std::memcmp(&channelData[0], &before, sizeof before) == 0);
    QCOMPARE(channelData[1].mix[0], uint8_t(3));
    QCOMPARE(log.linesWith(QStringLiteral("RemixedView::getLineEditObj Error")).size(), 3);
    QCOMPARE(log.linesWith(QStringLiteral("RemixedView::getButtonObj Error")).size(), 2);
}

void tst_RemixedView::changesWriteTheRecordAndSendTheMixRequest_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QVector<int>>("request");
    QTest::addColumn<QByteArray>("frame");

    // High-level inputs go in order; the others as 13, 14, 15, 16, 11, 12.
    QTest::newRow("typed 40 into input 5 of OUT1")
        << 0 << 4 << 0 << "type 40" << 40 << true << QVector<int>{0, 255, 16, 22, 0, 4, 255, 255}
        << mixFrame("10 00 00 ffffffff 28 ffffffffff");
    QTest::newRow("typed 250 gives 100") << 1 << 13 << 5 << "type 250" << 100 << true
                                         << QVector<int>{0, 255, 16, 21, 1, 13, 255, 255}
                                         << mixFrame("10 01 01 ff 64 ffffffff");
    QTest::newRow("typed 0 switches the input off") << 3 << 0 << 55 << "type 0" << 0 << true
                                                    << QVector<int>{0, 255, 16, 22, 3, 0, 255, 255}
                                                    << mixFrame("10 00 03 00 ffffffffffffffffff");
    QTest::newRow("typed 100 on the last high-level input")
        << 0 << 9 << 0 << "type 100" << 100 << true << QVector<int>{0, 255, 16, 22, 0, 9, 255, 255}
        << mixFrame("10 00 00 ffffffffffffffffff 64");
    QTest::newRow("wheel up on low-level left of OUT3")
        << 2 << 10 << 50 << "wheel up" << 51 << true << QVector<int>{0, 255, 16, 21, 2, 10, 255, 255}
        << mixFrame("10 01 02 ffffffff 33 ff");
    QTest::newRow("wheel down on low-level right") << 2 << 11 << 1 << "wheel down" << 0 << true
                                                   << QVector<int>{0, 255, 16, 21, 2, 11, 255, 255}
                                                   << mixFrame("10 01 02 ffffffffff 00");
    QTest::newRow("key up to 100") << 7 << 6 << 99 << "key up" << 100 << true
                                   << QVector<int>{0, 255, 16, 22, 7, 6, 255, 255}
                                   << mixFrame("10 00 07 ffffffffffff 64 ffffff");
    QTest::newRow("key down on the last input of OUT16")
        << 15 << 15 << 20 << "key down" << 19 << true << QVector<int>{0, 255, 16, 21, 15, 15, 255, 255}
        << mixFrame("10 01 0f ffffff 13 ffff");
    QTest::newRow("click switches Bluetooth left off") << 5 << 12 << 37 << "click" << 0 << false
                                                       << QVector<int>{0, 255, 16, 21, 5, 12, 255, 255}
                                                       << mixFrame("10 01 05 00 ffffffffff");
    QTest::newRow("click switches a never-saved input on at 100")
        << 4 << 14 << 0 << "click" << 100 << false << QVector<int>{0, 255, 16, 21, 4, 14, 255, 255}
        << mixFrame("10 01 04 ffff 64 ffffff");
}

void tst_RemixedView::changesWriteTheRecordAndSendTheMixRequest()
{
    QFETCH(int, channel);
    QFETCH(int, input);
    QFETCH(int, before);
    QFETCH(QString, action);
    QFETCH(int, after);
    QFETCH(bool, selected);
    QFETCH(QVector<int>, request);
    QFETCH(QByteArray, frame);
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[channel].mix[input] = uint8_t(before);
    window.view->initCH(channel);
    MixRequests sent(window.view);

    window.act(action, input);

    QCOMPARE(sent.requests, QList<QVector<int>>{request});
    QCOMPARE(sent.frames, QList<QByteArray>{frame});
    QCOMPARE(int(channelData[channel].mix[input]), after);
    QCOMPARE(window.edit(input)->text(), QString::number(after));
    QCOMPARE(window.isLit(input), after > 0);
    QCOMPARE(window.isPlain(input), after == 0);
    if (selected)
        QCOMPARE(window.edit(input)->selectedText(), QString::number(after));
    // The edit steps on from the new level.
    sent.clear();
    window.act(QStringLiteral("key down"), input);
    QCOMPARE(int(channelData[channel].mix[input]), after == 0 ? 0 : after - 1);
}

void tst_RemixedView::textThatIsNotCommittedSendsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("returnPressed");
    QTest::newRow("typed and left without Return") << "77" << false;
    QTest::newRow("too much typed and left") << "250" << false;
    QTest::newRow("emptied and Return") << "" << true;
}

void tst_RemixedView::textThatIsNotCommittedSendsNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, returnPressed);
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[1].mix[2] = 30;
    window.view->initCH(1);
    MixRequests sent(window.view);

    window.type(2, typed, false);
    if (typed.isEmpty())
        QTest::keyClick(window.edit(2), Qt::Key_Backspace);
    if (returnPressed)
        QTest::keyClick(window.edit(2), Qt::Key_Return);
    window.neighbour->setFocus(Qt::MouseFocusReason);

    QVERIFY(sent.requests.isEmpty());
    QCOMPARE(channelData[1].mix[2], uint8_t(30));
    QCOMPARE(window.edit(2)->text(), QStringLiteral("30"));
    QVERIFY(window.isLit(2));
}

void tst_RemixedView::stepsPastTheEndsChangeNothing_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("back");
    QTest::newRow("wheel up at 100") << 100 << "wheel up" << "key down";
    QTest::newRow("wheel down at 0") << 0 << "wheel down" << "key up";
    QTest::newRow("key up at 100") << 100 << "key up" << "wheel down";
    QTest::newRow("key down at 0") << 0 << "key down" << "wheel up";
}

void tst_RemixedView::stepsPastTheEndsChangeNothing()
{
    QFETCH(int, level);
    QFETCH(QString, action);
    QFETCH(QString, back);
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[0].mix[11] = uint8_t(level);
    window.view->initCH(0);
    MixRequests sent(window.view);

    window.act(action, 11);
    window.act(action, 11);
    QVERIFY(sent.requests.isEmpty());
    QCOMPARE(int(channelData[0].mix[11]), level);
    QCOMPARE(window.edit(11)->text(), QString::number(level));

    // The edit's own value was brought back, so one step the other way moves off the end.
    window.act(back, 11);
    const int moved = level == 100 ? 99 : 1;
    QCOMPARE(int(channelData[0].mix[11]), moved);
    QCOMPARE(sent.requests, (QList<QVector<int>>{{0, 255, 16, 21, 0, 11, 255, 255}}));
}

void tst_RemixedView::theToggleRestoresTheLevelItSwitchedOff()
{
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[2].mix[3] = 37;
    window.view->initCH(2);
    MixRequests sent(window.view);
    QList<int> levels;
    QList<int> saved;
    auto step = [&](const QString &action) {
        window.act(action, 3);
        levels << channelData[2].mix[3];
        saved << channelData[2].mixSaved[3];
    };

    step(QStringLiteral("click"));
    step(QStringLiteral("click"));
    step(QStringLiteral("type 0"));
    step(QStringLiteral("click"));

    QCOMPARE(levels, (QList<int>{0, 37, 0, 37}));
    QCOMPARE(saved, (QList<int>{37, 37, 37, 37}));
    QCOMPARE(sent.requests.size(), 4);
    for (const QVector<int> &request : sent.requests)
        QCOMPARE(request, (QVector<int>{0, 255, 16, 22, 2, 3, 255, 255}));
    QCOMPARE(sent.frames.last(), mixFrame("10 00 02 ffffff 25 ffffffffffff"));
    QCOMPARE(window.edit(3)->text(), QStringLiteral("37"));
    QVERIFY(window.isLit(3));
}

void tst_RemixedView::leftAndRightAskForTheSameInputOfANeighbour()
{
    MixWindow window;
    QVERIFY(window.isReady());
    window.view->initCH(0);
    QSignalSpy asked(window.view, &RemixedView::sigSwitchFocus);
    MixRequests sent(window.view);

    window.key(12, Qt::Key_Right);
    window.key(0, Qt::Key_Left);
    window.key(15, Qt::Key_Right);

    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(0), (QVariantList{12, true}));
    QCOMPARE(asked.at(1), (QVariantList{0, false}));
    QCOMPARE(asked.at(2), (QVariantList{15, true}));
    // The view itself moves nothing.
    QVERIFY(window.edit(15)->hasFocus());
    QVERIFY(sent.requests.isEmpty());
}

void tst_RemixedView::focusLandsOnTheInputWithItsTextSelected()
{
    MixWindow window;
    QVERIFY(window.isReady());
    channelData[0].mix[12] = 64;
    window.view->initCH(0);

    window.view->SetLineEditFocus(12);

    QVERIFY(window.edit(12)->hasFocus());
    QCOMPARE(window.edit(12)->selectedText(), QStringLiteral("64"));
    LogCapture log;
    window.view->SetLineEditFocus(16);
    QVERIFY(window.edit(12)->hasFocus());
    QCOMPARE(log.linesWith(QStringLiteral("RemixedView::getLineEditObj Error")).size(), 1);
}

void tst_RemixedView::fontsAndTogglesTakeTheirShowTimeSizes_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QSize>("toggle");
    QTest::addColumn<int>("icon");
    QTest::newRow("restored keeps the design size") << false << 1.5f << QSize(22, 20) << 12;
    QTest::newRow("maximised by 1.5") << true << 1.5f << QSize(33, 30) << 18;
    QTest::newRow("maximised by 0.8, 17.6 rounds up, icon 9.6 truncated") << true << 0.8f << QSize(18, 16) << 9;
    QTest::newRow("maximised by 1.25, 27.5 rounds up") << true << 1.25f << QSize(28, 25) << 15;
}

void tst_RemixedView::fontsAndTogglesTakeTheirShowTimeSizes()
{
    QFETCH(bool, maximised);
    QFETCH(float, factor);
    QFETCH(QSize, toggle);
    QFETCH(int, icon);
    MixWindow window;
    isMaxWindow = maximised;
    scaleFactor = factor;

    window.view->setFontUI();
    // Twice, so the design size is not the size of the last call.
    window.view->setFontUI();

    int highest = 0;
    for (int input = 0; input < RemixedView::InputCount; ++input)
        highest = qMax(highest, window.edit(input)->height());
    for (int input = 0; input < RemixedView::InputCount; ++input) {
        QToolButton *button = window.button(input);
        QCOMPARE(button->minimumSize(), toggle);
        QCOMPARE(button->maximumSize(), toggle);
        QCOMPARE(button->iconSize(), QSize(icon, icon));
        DLineEdit *edit = window.edit(input);
        QCOMPARE(edit->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(edit->font().pixelSize(), highest / 2);
    }
    auto *label = window.view->findChild<QLabel *>(QStringLiteral("label_CH"));
    QCOMPARE(label->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(label->font().pixelSize(), label->height() / 2);
}

void tst_RemixedView::everyLevelEditTakesTheSizeOfTheHighestRow_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("design height") << 650;
    QTest::newRow("a few pixels more") << 653;
    QTest::newRow("lower, as a maximised window on a small screen gives it") << 500;
}

// The view's height is shared out among its rows a pixel more here and there; at the moment the
// sizes are read, some rows are lower than others.
void tst_RemixedView::everyLevelEditTakesTheSizeOfTheHighestRow()
{
    QFETCH(int, height);
    RemixedView view;
    view.setMinimumHeight(0);
    view.resize(70, height);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFontUI();

    QSet<int> heights;
    QSet<int> sizes;
    for (int input = 0; input < RemixedView::InputCount; ++input) {
        heights << view.getLineEditObj(input)->height();
        sizes << view.getLineEditObj(input)->font().pixelSize();
    }
    QVERIFY2(heights.size() > 1, "the rows came out alike: this height tests nothing");
    QCOMPARE(sizes, QSet<int>{*std::max_element(heights.begin(), heights.end()) / 2});
}

MIROVA_TEST_MAIN(QApplication, tst_RemixedView)
#include "tst_remixedview.moc"
