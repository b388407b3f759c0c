/*
 * Drives one loaded main window against a test device and checks channel selection, the master
 * section, the faders and the arrow-key focus walk. initTestCase() loads the window for the whole
 * run, and init() puts the shared globals, the selection and the focus back before each test or
 * table row. A typical test writes to linkMode, bridgeMode, modelIndex or channelData, calls
 * refresh() or a window method so the widgets follow, acts through simulated input, and then
 * compares widgets, records and sent frames. Taking the frames empties the batch, so anything left
 * untaken would count against the next comparison.
 */
#include "commandframes.h"
#include "deviceframes.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "share/alldata.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <memory>

using Frames = QList<QByteArray>;

// One step of the master section, as a user takes it.
enum class MasterStep { Typed, EditUp, EditDown, FaderUp, MuteClick };
// Qt Test keeps table cells as QVariant, so the enum has to be a declared metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(MasterStep)

class tst_MainWindowChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void theEndOfALoadAndEveryRefreshSendNothing();
    void refreshShowsTheRecordsOfTheCurrentChannel();
    void selectingAStripMarksItAndALinkedPartner_data();
    void selectingAStripMarksItAndALinkedPartner();
    void linkButtonIsBlueWhileTheLinkIsOnEvenWithoutAPartner_data();
    void linkButtonIsBlueWhileTheLinkIsOnEvenWithoutAPartner();
    void selectionShowsTheEqualiserModeOfTheChannel_data();
    void selectionShowsTheEqualiserModeOfTheChannel();
    void channelIndexesOutsideTheStripsAreLoggedAndIgnored();

    void masterLevelFollowsEveryWayIn_data();
    void masterLevelFollowsEveryWayIn();
    void typedTextThatIsNoNumberReadsAsZeroDecibels();
    void leavingTheMasterEditWithoutReturnKeepsTheStoredLevel();
    void aStripsMuteButtonDoesNotReachTheMaster();
    void aHeldFaderIgnoresTheDeviceAndSendsItsPositionOnRelease();
    void aFaderFollowsThePointerOnlyWhileALeftPressHoldsIt_data();
    void aFaderFollowsThePointerOnlyWhileALeftPressHoldsIt();

    void focusWalksBetweenTheMasterAndTheStrips_data();
    void focusWalksBetweenTheMasterAndTheStrips();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    Ui::MainWindow &ui() { return loaded->ui(); }
    // An edit of 0 means the level edit and any other value the delay edit, the same coding as in
    // the focus table.
    DLineEdit *stripEdit(int strip, int edit);
    bool stripMarked(int strip);
    // Refreshes the window for the current channel, as the decoder does after a reply.
    void refresh();

    // The frames helper is built on the loaded window, so it is declared second: members are
    // destroyed in reverse order and it goes first.
    std::unique_ptr<LoadedWindow> loaded;
    std::unique_ptr<DeviceFrames> frames;
};

namespace {

// A volume is the level in decibels plus 60, so 30 is -30 dB, 60 is 0 dB and 66 is +6 dB. For 31
// the product is 310, which travels as 31 in byte 2 and 0 in byte 3. 0xF0 stands where a strip's
// frame carries its channel number.
QByteArray masterLevel(int volume)
{
    // The level travels as volume x 10, split into its digits and its last digit.
    return CommandFrames::channelSetting(0xF0, {{2, volume}, {3, 0}});
}

// Muting the master travels as 64 in byte 15, whereas a strip's mute uses 127 in the same byte.
QByteArray masterMute(bool muted)
{
    return CommandFrames::channelSetting(0xF0, {{15, muted ? 64 : 0}});
}

// Returns a reference into the global records, so a test can both read the stored level and preset
// it. A preset reaches the widgets with the next refresh().
int &masterVolume()
{
    return channelData[MasterChannel].level;
}

// The style option a slider paints itself with, reached through its protected maker.
struct SliderOption : QSlider
{
    // Naming initStyleOption through this subclass gets past its protected access. The resulting
    // pointer still has the type of a QSlider member, because QSlider declares the method, so it
    // can be called on a slider that is no SliderOption.
    static QStyleOptionSlider of(const QSlider *slider)
    {
        QStyleOptionSlider option;
        void (QSlider::*init)(QStyleOptionSlider *) const = &SliderOption::initStyleOption;
        (slider->*init)(&option);
        return option;
    }
};

// Asks the slider's own style for the handle rectangle, in the slider's coordinates. A position
// computed from the value would miss the margins and handle size that differ between styles.
QPoint handleCentre(const QSlider *slider)
{
    const QStyleOptionSlider option = SliderOption::of(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Where the last move that reached a widget's own handlers was.
class LastMove : public QObject
{
public:
    // Qt drops a filter from the watched widget when the filter object is destroyed, so a local
    // LastMove needs no removal.
    explicit LastMove(QWidget *watched) { watched->installEventFilter(this); }
    // Starts outside the widget, so waiting for a real position cannot succeed before a move has
    // arrived.
    QPoint pos{-1, -1};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            pos = static_cast<QMouseEvent *>(event)->pos();
        // Returning false passes the event on, so watching does not change how the widget reacts.
        return false;
    }
};

} // namespace

// The window must be active before the tests run: widgets of an inactive window do not get
// keyboard focus, and most of the master and focus checks depend on hasFocus() or on focus leaving
// an edit.
void tst_MainWindowChannel::initTestCase()
{
    LoadedWindow::Options options;
    options.seed = 11;
    loaded = std::make_unique<LoadedWindow>(options);
    QVERIFY(loaded->start());
    QApplication::setActiveWindow(&loaded->window());
    QVERIFY(QTest::qWaitForWindowActive(&loaded->window()));
    frames = std::make_unique<DeviceFrames>(*loaded);
}

// Takes the two down in the reverse order of their creation, since DeviceFrames was given a
// reference to the loaded window.
void tst_MainWindowChannel::cleanupTestCase()
{
    frames.reset();
    loaded.reset();
}

// The globals are set before the selection and the refresh so that the widgets show them. The
// focus then moves to the window itself, which ends an edit a former test left open, and the
// frames and the log are emptied last so that nothing from this preparation is counted. Positions,
// curves and equaliser modes are not reset here, so a test relying on them sets them itself.
void tst_MainWindowChannel::init()
{
    linkMode = 0;
    bridgeMode = 0;
    modelIndex = 2;
    channelData[MasterChannel].mute = 0;
    masterVolume() = 30;
    loaded->window().onSwitchWid(0);
    refresh();
    loaded->window().setFocus();
    frames->take();
    loaded->log().clear();
}

void tst_MainWindowChannel::refresh()
{
    loaded->window().init(probe().currentCH());
}

// Finds the edit by object name inside the strip's widget, as the strips repeat the same names.
// The result is null if the name is not there.
DLineEdit *tst_MainWindowChannel::stripEdit(int strip, int edit)
{
    return probe().getCHnumWidObj(strip)->findChild<DLineEdit *>(edit == 0 ? "lineEdit_Vol" : "lineEdit_Delay");
}

// A strip counts as marked when its channel button has a style sheet at all; the colour is not
// looked at.
bool tst_MainWindowChannel::stripMarked(int strip)
{
    return !probe().getCHnumWidObj(strip)->findChild<QToolButton *>("toolButton_CH")->styleSheet().isEmpty();
}

// Being first in declaration order, this test looks at the frames received since the load before
// the other tests send settings. Those would come behind the last load request and fail the
// heartbeat comparison. The frames that init() might cause are covered as well, since it has
// already run.
void tst_MainWindowChannel::theEndOfALoadAndEveryRefreshSendNothing()
{
    const Frames received = loaded->device().receivedFrames();
    const QByteArray lastLoadRequest = CommandFrames::fromHex("f003f1a0");
    const int lastRequest = received.lastIndexOf(lastLoadRequest);
    // lastIndexOf gives -1 if the request never arrived, and mid(0) would then compare the whole
    // load with heartbeats.
    QVERIFY(lastRequest >= 0);
    for (const QByteArray &frame : received.mid(lastRequest + 1))
        QCOMPARE(frame, CommandFrames::Heartbeat);

    // The busiest state to refresh: linked pair, bridge, graphic equaliser, muted master.
    linkMode = 1;
    bridgeMode = 1;
    channelData[4].position = 6;
    channelData[5].position = 12;
    channelData[4].eqMode = 1;
    channelData[MasterChannel].mute = 1;
    loaded->window().onSwitchWid(4);
    QCOMPARE(frames->take(), Frames());
    // Both ways of updating the window are tried, selecting a channel and refreshing the current
    // one. Neither may echo the values it puts into the widgets back to the device, and sending
    // must be enabled again afterwards.
    refresh();
    QCOMPARE(frames->take(), Frames());
    QVERIFY(probe().sendEnabled());
    // init() leaves eqMode alone, so the graphic mode is taken back here.
    channelData[4].eqMode = 0;
}

void tst_MainWindowChannel::refreshShowsTheRecordsOfTheCurrentChannel()
{
    const int ch = 6;
    ChannelRecord &record = channelData[ch];
    // Gains are stored in tenths of a decibel with 120 as zero, so 85 shows as (85 - 120) / 10 =
    // -3.5. The band's slider takes the stored 85 as it is.
    record.curve.gain[3] = 85;
    record.curve.qIndex[3] = 0;
    record.curve.freq[3] = 1234;
    record.curve.hpFreq = 80;
    record.curve.lpFreq = 12000;
    record.curve.hpType = 0;
    record.curve.lpType = 1;
    record.curve.hpSlope = 4;
    record.curve.lpSlope = 7;
    masterVolume() = 50;
    channelData[MasterChannel].mute = 1;
    bridgeMode = 1;
    // Changes the current channel directly instead of through onSwitchWid(), so that the refresh
    // alone has to bring the whole panel to the new channel.
    probe().currentCH() = ch;
    refresh();

    QCOMPARE(probe().getEdit_G_Obj(3)->text(), QStringLiteral("-3.5"));
    QCOMPARE(probe().getQSliderObj(3)->value(), 85);
    QCOMPARE(probe().getEdit_Q_Obj(3)->text(), QStringLiteral("28.852"));
    QCOMPARE(probe().getEdit_F_Obj(3)->text(), QStringLiteral("1234"));
    QCOMPARE(ui().lineEdit_H_Vol->text(), QStringLiteral("80Hz"));
    QCOMPARE(ui().lineEdit_L_Vol->text(), QStringLiteral("12000Hz"));
    QCOMPARE(ui().comboBox_HT->currentIndex(), 0);
    QCOMPARE(ui().comboBox_LT->currentIndex(), 1);
    QCOMPARE(ui().comboBox_HS->currentIndex(), 4);
    QCOMPARE(ui().comboBox_LS->currentIndex(), 7);
    QCOMPARE(ui().verticalSlider_Vol->value(), 50);
    QCOMPARE(ui().lineEdit_Main_Vol->text(), QStringLiteral("-10dB"));
    QVERIFY(!ui().toolButton_Mute->styleSheet().isEmpty());
    // With the bridge on, the second strip cannot be selected. The focus walk skips it in the same
    // state.
    QVERIFY(!ui().widget_CH2->findChild<QToolButton *>("toolButton_CH")->isEnabled());
    // The link is off after init(), so no partner may be marked whatever positions the strips
    // hold.
    for (int strip = 0; strip < 16; ++strip)
        QCOMPARE(stripMarked(strip), strip == ch);
    QCOMPARE(frames->take(), Frames());
}

// Positions 6 and 12 form a pair in either order, while 6 and 13 do not. A partner is marked when
// the positions pair up and the link is on in either direction, so the last two rows each take
// away one of these conditions.
void tst_MainWindowChannel::selectingAStripMarksItAndALinkedPartner_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("left");  // position of the third strip's channel
    QTest::addColumn<int>("right"); // and of the fourth
    QTest::addColumn<bool>("partnerMarked");
    QTest::newRow("linked FL and FR") << 1 << 6 << 12 << true;
    QTest::newRow("linked in reverse order") << 2 << 12 << 6 << true;
    QTest::newRow("linked but no pair") << 1 << 6 << 13 << false;
    QTest::newRow("a pair without the link") << 0 << 6 << 12 << false;
}

void tst_MainWindowChannel::selectingAStripMarksItAndALinkedPartner()
{
    QFETCH(int, link);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, partnerMarked);
    linkMode = link;
    channelData[2].position = uint8_t(left);
    channelData[3].position = uint8_t(right);
    // A stored gain of 200 is (200 - 120) / 10 = 8.0 dB, which shows that the click loaded the
    // values of channel 2 and did not just move the mark.
    channelData[2].curve.gain[7] = 200;

    QTest::mouseClick(probe().getCHnumWidObj(2)->findChild<QToolButton *>("toolButton_CH"), Qt::LeftButton);

    QCOMPARE(probe().currentCH(), 2);
    for (int strip = 0; strip < 16; ++strip)
        QCOMPARE(stripMarked(strip), strip == 2 || (strip == 3 && partnerMarked));
    QCOMPARE(probe().getEdit_G_Obj(7)->text(), QStringLiteral("8.0"));
    // Selecting a strip is a matter of the window alone, so the device hears nothing of it.
    QCOMPARE(frames->take(), Frames());
    QVERIFY(probe().sendEnabled());
}

void tst_MainWindowChannel::linkButtonIsBlueWhileTheLinkIsOnEvenWithoutAPartner_data()
{
    QTest::addColumn<int>("link");
    QTest::newRow("link off") << 0;
    QTest::newRow("left to right") << 1;
    QTest::newRow("right to left") << 2;
}

// The button's colour follows linkMode alone, while marking a second strip also needs a matching
// position. Channel 0 is given a position without a partner so that the two can be told apart.
void tst_MainWindowChannel::linkButtonIsBlueWhileTheLinkIsOnEvenWithoutAPartner()
{
    QFETCH(int, link);
    linkMode = link;
    channelData[0].position = 19; // a centre: it pairs with nothing
    refresh();
    QCOMPARE(ui().toolButton_Link->styleSheet().contains("rgba(32, 154, 246, 255)"), link != 0);
    QVERIFY(!stripMarked(1));
}

void tst_MainWindowChannel::selectionShowsTheEqualiserModeOfTheChannel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("PEQ") << 0 << "PEQ";
    QTest::newRow("GEQ") << 1 << "GEQ";
}

// In graphic mode the Q and frequency edits are disabled and greyed in each band while the gain
// edits stay usable; in parametric mode the grey style has to be gone again.
void tst_MainWindowChannel::selectionShowsTheEqualiserModeOfTheChannel()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    channelData[9].eqMode = mode;
    loaded->window().onSwitchWid(9);
    QCOMPARE(ui().toolButton_PEQ_GEQ->text(), caption);
    QCOMPARE(ui().toolButton_PEQ_GEQ->styleSheet().isEmpty(), mode == 0);
    for (int band = 0; band < BandCount; ++band) {
        for (DLineEdit *edit : {probe().getEdit_Q_Obj(band), probe().getEdit_F_Obj(band)}) {
            QCOMPARE(edit->isEnabled(), mode == 0);
            QCOMPARE(edit->styleSheet(), mode == 0 ? QString() : QStringLiteral("QLineEdit{color: rgb(120, 120, 120);}"));
        }
        QVERIFY(probe().getEdit_G_Obj(band)->isEnabled());
    }
    // init() does not restore the equaliser mode, so later tests would find channel 9 in graphic
    // mode.
    channelData[9].eqMode = 0;
}

// Valid indexes are 0 to 15, so 16 is the first one too high and -1 the nearest one too low. The
// selection must stay at 0, and sending must still be enabled after the calls.
void tst_MainWindowChannel::channelIndexesOutsideTheStripsAreLoggedAndIgnored()
{
    loaded->window().initCH(16);
    loaded->window().onSwitchWid(-1);
    loaded->window().init(16);
    QCOMPARE(loaded->log().linesWith("MainWindow::initCH Error: 16").size(), 1);
    QCOMPARE(loaded->log().linesWith("MainWindow::onSwitchWid Error: -1").size(), 1);
    QCOMPARE(loaded->log().linesWith("MainWindow::init Error: 16").size(), 1);
    QCOMPARE(probe().currentCH(), 0);
    QVERIFY(probe().sendEnabled());
}

// The rows give the way in, the starting level and mute, and then the stored level, the exact
// frames in order and the mute state expected. A typed -70 gives -70 + 60 = -10 and is held at 0;
// +9 gives 69 and is held at 66. A step beyond either end sends nothing. The order of the two
// frames while muted depends on the way in: typing and the fader send the unmute first, stepping
// in the edit sends the level first.
void tst_MainWindowChannel::masterLevelFollowsEveryWayIn_data()
{
    QTest::addColumn<MasterStep>("step");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("volume");
    QTest::addColumn<Frames>("sent");
    QTest::addColumn<bool>("mutedAfter");
    using S = MasterStep;
    QTest::newRow("typed -70 is off") << S::Typed << "-70" << 30 << false << 0 << Frames{masterLevel(0)} << false;
    QTest::newRow("typed +9 is +6") << S::Typed << "+9" << 30 << false << 66 << Frames{masterLevel(66)} << false;
    QTest::newRow("typed -10") << S::Typed << "-10" << 30 << false << 50 << Frames{masterLevel(50)} << false;
    QTest::newRow("typed while muted unmutes first")
        << S::Typed << "0" << 30 << true << 60 << Frames{masterMute(false), masterLevel(60)} << false;
    QTest::newRow("edit stepped up") << S::EditUp << "" << 30 << false << 31 << Frames{masterLevel(31)} << false;
    QTest::newRow("edit stepped up at +6") << S::EditUp << "" << 66 << false << 66 << Frames() << false;
    QTest::newRow("edit stepped down at off") << S::EditDown << "" << 0 << false << 0 << Frames() << false;
    QTest::newRow("edit stepped while muted unmutes after")
        << S::EditDown << "" << 30 << true << 29 << Frames{masterLevel(29), masterMute(false)} << false;
    QTest::newRow("fader moved") << S::FaderUp << "" << 30 << false << 31 << Frames{masterLevel(31)} << false;
    QTest::newRow("fader moved while muted unmutes first")
        << S::FaderUp << "" << 30 << true << 31 << Frames{masterMute(false), masterLevel(31)} << false;
    QTest::newRow("mute") << S::MuteClick << "" << 30 << false << 30 << Frames{masterMute(true)} << true;
    QTest::newRow("unmute") << S::MuteClick << "" << 30 << true << 30 << Frames{masterMute(false)} << false;
}

// Presets the master, refreshes so that the widgets start from it, takes one step and then checks
// the same five results for each way in: frames, stored level, fader, mute state and mute button.
void tst_MainWindowChannel::masterLevelFollowsEveryWayIn()
{
    QFETCH(MasterStep, step);
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(bool, muted);
    QFETCH(int, volume);
    QFETCH(Frames, sent);
    QFETCH(bool, mutedAfter);
    masterVolume() = start;
    channelData[MasterChannel].mute = muted ? 1 : 0;
    refresh();
    DLineEdit *edit = ui().lineEdit_Main_Vol;

    switch (step) {
    case MasterStep::Typed:
        edit->setFocus();
        // Selecting the text first makes the typed characters replace it instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Return gives up the focus, and the edit then shows the stored level with its unit, after
        // any clamping.
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), AllData::gainText60(volume));
        break;
    case MasterStep::EditUp:
    case MasterStep::EditDown:
        edit->setFocus();
        QTest::keyClick(edit, step == MasterStep::EditUp ? Qt::Key_Up : Qt::Key_Down);
        // While the edit has the focus a stepped value is shown without its unit, hence the two
        // characters cut off. At an end of the range no step is taken, and the text is not
        // compared.
        if (volume != start)
            QCOMPARE(edit->text(), AllData::gainText60(volume).chopped(2));
        break;
    case MasterStep::FaderUp:
        ui().verticalSlider_Vol->setFocus();
        QTest::keyClick(ui().verticalSlider_Vol, Qt::Key_Up);
        // The edit has no focus here, so moving the fader writes the text with its unit.
        QCOMPARE(edit->text(), AllData::gainText60(volume));
        break;
    case MasterStep::MuteClick:
        QTest::mouseClick(ui().toolButton_Mute, Qt::LeftButton);
        break;
    }

    QCOMPARE(frames->take(), sent);
    QCOMPARE(masterVolume(), volume);
    QCOMPARE(ui().verticalSlider_Vol->value(), volume);
    QCOMPARE(int(channelData[MasterChannel].mute), mutedAfter ? 1 : 0);
    QCOMPARE(ui().toolButton_Mute->styleSheet().contains("rgba(243, 73, 73, 255)"), mutedAfter);
    QVERIFY(probe().sendEnabled());
}

void tst_MainWindowChannel::typedTextThatIsNoNumberReadsAsZeroDecibels()
{
    DLineEdit *edit = ui().lineEdit_Main_Vol;
    edit->setFocus();
    // The validator keeps letters out of the edit; the slot reads them all the same.
    edit->setText("abc");
    // The signal is emitted by hand while the edit still has the focus. Text that gives no number
    // counts as 0 dB, which is volume 0 + 60 = 60, and is stored and sent like any typed level.
    emit edit->editingFinished();
    QCOMPARE(masterVolume(), 60);
    QCOMPARE(frames->take(), Frames{masterLevel(60)});
}

void tst_MainWindowChannel::leavingTheMasterEditWithoutReturnKeepsTheStoredLevel()
{
    DLineEdit *edit = ui().lineEdit_Main_Vol;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "-5");
    // Moving the focus to the fader makes the line edit report that editing has finished, just as
    // Return would. The typed -5 must nevertheless be dropped and the stored 30 shown again as
    // -30dB.
    ui().verticalSlider_Vol->setFocus();
    QCOMPARE(masterVolume(), 30);
    QCOMPARE(edit->text(), QStringLiteral("-30dB"));
    QCOMPARE(frames->take(), Frames());

    // An edit-finished signal that finds no focus only says so.
    emit edit->editingFinished();
    // The log has not been emptied since init(), so the count of one covers the focus loss as well
    // as the signal emitted by hand.
    QCOMPARE(loaded->log().linesWith("焦点不存在").size(), 1);
    QCOMPARE(masterVolume(), 30);
    QVERIFY(probe().sendEnabled());
    QCOMPARE(frames->take(), Frames());
}

// The master's mute button and those of the strips share one object name, so a click on a strip
// must be shown to change that strip alone.
void tst_MainWindowChannel::aStripsMuteButtonDoesNotReachTheMaster()
{
    channelData[0].mute = 0;
    refresh();
    QTest::mouseClick(probe().getCHnumWidObj(0)->findChild<QToolButton *>("toolButton_Mute"), Qt::LeftButton);
    QCOMPARE(frames->take(), Frames{CommandFrames::channelSetting(0, {{15, 127}})});
    QCOMPARE(int(channelData[MasterChannel].mute), 0);
    QCOMPARE(ui().toolButton_Mute->styleSheet(), QString());
    // The second click takes the mute of strip 0 back, and the frame it sends is dropped.
    QTest::mouseClick(probe().getCHnumWidObj(0)->findChild<QToolButton *>("toolButton_Mute"), Qt::LeftButton);
    frames->take();
}

void tst_MainWindowChannel::aHeldFaderIgnoresTheDeviceAndSendsItsPositionOnRelease()
{
    CS_Slider *fader = ui().verticalSlider_Vol;
    // The handle's centre: a press there and a release on the spot step nothing.
    const QPoint centre = handleCentre(fader);
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(probe().masterFaderPressed());

    // The device reports 12 for the master.
    loaded->device().answer({QByteArray::fromHex("02f00c00") + QByteArray(12, char(0xFF))});
    // While the fader is held, a report from the device is stored but the handle stays under the
    // pointer: the record becomes 12 and the fader remains at 30. Nothing is sent during this
    // time.
    QCOMPARE(frames->take(), Frames());
    QCOMPARE(masterVolume(), 12);
    QCOMPARE(fader->value(), 30);

    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!probe().masterFaderPressed());
    // On release the fader's position wins: 30 replaces the reported 12 in the record and is sent,
    // although the fader itself has not moved.
    QCOMPARE(masterVolume(), 30);
    QCOMPARE(frames->take(), Frames{masterLevel(30)});
}

// Object names count bands from one and the records from zero, so DB31 is band 30. The band rows
// use record 0 because init() selects channel 0.
void tst_MainWindowChannel::aFaderFollowsThePointerOnlyWhileALeftPressHoldsIt_data()
{
    QTest::addColumn<int>("strip"); // -1: a fader of the window itself
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("record"); // where the device keeps the fader's value
    QTest::addColumn<int>("band");   // -1: the record's level
    QTest::newRow("master") << -1 << "verticalSlider_Vol" << int(MasterChannel) << -1;
    QTest::newRow("CH1 level") << 0 << "verticalSlider_CH_Vol" << 0 << -1;
    QTest::newRow("CH7 level") << 6 << "verticalSlider_CH_Vol" << 6 << -1;
    QTest::newRow("band 1") << -1 << "verticalSlider_DB1" << 0 << 0;
    QTest::newRow("band 31") << -1 << "verticalSlider_DB31" << 0 << 30;
}

void tst_MainWindowChannel::aFaderFollowsThePointerOnlyWhileALeftPressHoldsIt()
{
    QFETCH(int, strip);
    QFETCH(QString, name);
    QFETCH(int, record);
    QFETCH(int, band);
    QWidget *owner = strip < 0 ? static_cast<QWidget *>(&loaded->window()) : probe().getCHnumWidObj(strip);
    auto *fader = owner->findChild<CS_Slider *>(name);
    QVERIFY(fader);
    // Reads the device's side of the fader afresh at each call, either the level of the record or
    // the gain of one band.
    const auto deviceValue = [this, record, band] {
        const DeviceChannel held = loaded->device().state().channels[record];
        return band < 0 ? held.level : int(held.bandGain[band]);
    };
    // The hover rules of the window's style sheets switch tracking on, so moves come without a button.
    QVERIFY(fader->hasMouseTracking());
    const int start = fader->value();
    const QPoint handle = handleCentre(fader);
    const int half = fader->height() / 2;
    // Picks a point half the fader's height from the handle on the side that has room. At a height
    // of 200, a handle at 40 gives 140 and one at 150 gives 50, so the point stays on the fader
    // and is far enough away to change its value.
    const QPoint away(handle.x(), handle.y() < half ? handle.y() + half : handle.y() - half);
    const LastMove lastMove(fader);

    // Both moves come without a button. After they have arrived, neither the value nor the device
    // may have changed.
    QTest::mouseMove(fader, handle);
    QTest::mouseMove(fader, away);
    // On a display server the pointer's moves come back as its events, the last one at least.
    QTRY_COMPARE(lastMove.pos, away);
    QCOMPARE(fader->value(), start);
    QCOMPARE(frames->take(), Frames());

    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, handle);
    // The drag is built by hand so that it carries the left button as held. The button argument is
    // NoButton because a move neither presses nor releases one.
    QMouseEvent drag(QEvent::MouseMove, away, fader->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &drag);
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, away);
    QVERIFY(fader->value() != start);
    // How many frames a drag sends is left open. What counts is that the device ends up with the
    // value the fader shows.
    QVERIFY(!frames->take().isEmpty());
    QCOMPARE(deviceValue(), fader->value());
}

// Models 0, 1 and 2 have 10, 12 and 16 strips in the walk. The level edits form a ring with the
// master edit between the last strip and the first, while the delay edits wrap straight from one
// end to the other. With ten strips, going right from strip 9 thus leads to -1 for the level but
// to 0 for the delay. A bridge takes strip 1 out, so the walk goes from 0 to 2 and back.
void tst_MainWindowChannel::focusWalksBetweenTheMasterAndTheStrips_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("bridge");
    QTest::addColumn<int>("fromStrip"); // -1 the master edit
    QTest::addColumn<int>("fromEdit");  // 0 the level edit, 1 the delay edit
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("toStrip");
    QTest::addColumn<int>("toEdit");
    QTest::newRow("master, right") << 2 << 0 << -1 << 0 << true << 0 << 0;
    QTest::newRow("master, left") << 2 << 0 << -1 << 0 << false << 15 << 0;
    QTest::newRow("master, left, ten strips") << 0 << 0 << -1 << 0 << false << 9 << 0;
    QTest::newRow("master, left, twelve strips") << 1 << 0 << -1 << 0 << false << 11 << 0;
    QTest::newRow("CH1 level, left") << 2 << 0 << 0 << 0 << false << -1 << 0;
    QTest::newRow("CH1 delay, left") << 2 << 0 << 0 << 1 << false << 15 << 1;
    QTest::newRow("CH1, right") << 2 << 0 << 0 << 0 << true << 1 << 0;
    QTest::newRow("CH1, right, bridged") << 2 << 1 << 0 << 1 << true << 2 << 1;
    QTest::newRow("CH2, left") << 2 << 0 << 1 << 0 << false << 0 << 0;
    QTest::newRow("CH3, left") << 2 << 0 << 2 << 0 << false << 1 << 0;
    QTest::newRow("CH3, left, bridged") << 2 << 1 << 2 << 0 << false << 0 << 0;
    QTest::newRow("CH5 delay, right") << 2 << 0 << 4 << 1 << true << 5 << 1;
    QTest::newRow("CH10 level, right, ten strips") << 0 << 0 << 9 << 0 << true << -1 << 0;
    QTest::newRow("CH10 delay, right, ten strips") << 0 << 0 << 9 << 1 << true << 0 << 1;
    QTest::newRow("CH10, right, twelve strips") << 1 << 0 << 9 << 0 << true << 10 << 0;
    QTest::newRow("CH12, right, twelve strips") << 1 << 0 << 11 << 1 << true << 0 << 1;
    QTest::newRow("CH12, right") << 2 << 0 << 11 << 0 << true << 12 << 0;
    QTest::newRow("CH16 level, right") << 2 << 0 << 15 << 0 << true << -1 << 0;
    QTest::newRow("CH16 delay, right") << 2 << 0 << 15 << 1 << true << 0 << 1;
    QTest::newRow("CH16, left") << 2 << 0 << 15 << 1 << false << 14 << 1;
}

// Sets the focus on one edit, presses one arrow key and checks which edit has the focus then.
void tst_MainWindowChannel::focusWalksBetweenTheMasterAndTheStrips()
{
    QFETCH(int, model);
    QFETCH(int, bridge);
    QFETCH(int, fromStrip);
    QFETCH(int, fromEdit);
    QFETCH(bool, forward);
    QFETCH(int, toStrip);
    QFETCH(int, toEdit);
    bridgeMode = bridge;
    refresh();
    // Only the last strip the table names changes: every strip stays shown.
    modelIndex = model;
    QLineEdit *from = fromStrip < 0 ? ui().lineEdit_Main_Vol : stripEdit(fromStrip, fromEdit);
    QLineEdit *to = toStrip < 0 ? ui().lineEdit_Main_Vol : stripEdit(toStrip, toEdit);
    from->setFocus();
    QVERIFY(from->hasFocus());

    QTest::keyClick(from, forward ? Qt::Key_Right : Qt::Key_Left);

    QCOMPARE(QApplication::focusWidget(), to);
    // The edit reached must have its whole text selected, so typing there replaces the value.
    QCOMPARE(to->selectedText(), to->text());
    modelIndex = 2;
    loaded->window().setFocus();
    frames->take();
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowChannel)
#include "tst_mainwindow_channel.moc"
