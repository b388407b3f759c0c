/*
 * Drives the equalizer panel of one loaded window with clicks, keys, wheel turns and drag signals.
 * Tests compare up to three results of an action: the channel record in channelData, what the
 * widgets show, and the frames sent to the device. The window is started once and shared, so
 * init() puts channels 0 and 1, the focus and the click guard back to a known state and then drops
 * frames and log lines left over. Tests that write to the record directly call refresh() before
 * they use widgets that must show it. Expected frames come from small builders that address
 * channel 0, the channel shown.
 */
#include "commandframes.h"
#include "deviceframes.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/tipdialog.h"
#include "share/alldata.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>

using Frames = QList<QByteArray>;
using Answer = std::function<void(QWidget *dialog)>;
// Needed for the data column that holds a different dialog answer per row.
Q_DECLARE_METATYPE(Answer)

class tst_MainWindowEqPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt runs this before each test function and again before each of its data rows.
    void init();

    void steppingABandFieldStopsAtItsBounds_data();
    void steppingABandFieldStopsAtItsBounds();
    void theWheelStepsOnlyAFocusedEdit();
    void typedBandValuesApplyOnReturn_data();
    void typedBandValuesApplyOnReturn();
    void typedTextLeftWithoutReturnIsDropped();
    void bandButtonBypassesAndRestoresItsBand();
    void aFlatBandWithNothingSavedStaysFlatAndStillSends();
    void aBandFaderSendsItsGain();
    void recoverCaptionFollowsTheGainsInEveryLanguage_data();
    void recoverCaptionFollowsTheGainsInEveryLanguage();
    void curveButtonsShowAndHideTheirChannelsCurve();
    void aLinkedPartnerGetsTheCopyButNoFrame_data();
    void aLinkedPartnerGetsTheCopyButNoFrame();
    void focusWrapsAlongEachRow_data();
    void focusWrapsAlongEachRow();
    void curveDragsReachTheRecordAndTheDevice_data();
    void curveDragsReachTheRecordAndTheDevice();

    void modeSwitchGoesToGeqAndBack();
    void modeSwitchCarriesALinkedPartner();
    void questionsGoOnOnlyWithOk_data();
    void questionsGoOnOnlyWithOk();
    void questionsSpeakTheLanguage_data();
    void questionsSpeakTheLanguage();
    void bypassAndRestoreSendEveryBandThenAwaitTheDevice();
    void resetAfterABypassKeepsTheSavedGains();
    void bypassSavesTheFlatGainOfABandBypassedBefore();
    void recoverOnAFlatChannelWithNothingSavedDoesNothing();
    void clickGuardIsSharedWithTheConnectButton_data();
    void clickGuardIsSharedWithTheConnectButton();
    void aRefusedRecoverClickOnlyLogs();

private:
    MainWindowProbe &probe() { return loaded->probe(); }
    Ui::MainWindow &ui() { return loaded->ui(); }
    // The record behind the panel, as a reference: writing to it changes the channel but not the
    // widgets, which follow only after refresh().
    CurveBlock &curve() { return channelData[probe().currentCH()].curve; }
    void refresh() { loaded->window().init(probe().currentCH()); }
    // Answers the next question from inside its modal run, as a user would.
    void answerWith(const Answer &answer);
    void clickRecover();

    std::unique_ptr<LoadedWindow> loaded;
    // Built on the loaded window, so it is declared after it and goes first.
    std::unique_ptr<DeviceFrames> frames;
};

namespace {

// Builds a band command for channel 0. The payload is 20, the channel 00, the zero-based band,
// then five field bytes: frequency in two, Q in two, gain in one. A field filled with FF is one
// the command does not set. For band 5 and gain 121 the whole frame is AA A8 08 20 00 05 FF FF FF
// FF 79 A2, where 08 counts the payload bytes and A2 is the low byte of the sum from 08 to 79.
QByteArray bandFrame(int band, const QByteArray &fields)
{
    return CommandFrames::frame(QByteArray::fromHex("2000") + char(band) + fields);
}

// Two bytes, high byte first: 1000 becomes 03 E8. Values must fit in 16 bits, as higher bits are
// cut off.
QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value);
}

QByteArray gainFrame(int band, int gain)
{
    return bandFrame(band, QByteArray(4, char(0xFF)) + char(gain));
}

QByteArray frequencyFrame(int band, int frequency)
{
    return bandFrame(band, word(frequency) + QByteArray(3, char(0xFF)));
}

// The device does not take the table index but the Q value belonging to it: index 60 travels as 08
// 98, which is 2200.
QByteArray qFrame(int band, int qIndex)
{
    return bandFrame(band, QByteArray(2, char(0xFF)) + word(AllData::qIndexToDeviceQ(qIndex)) + char(0xFF));
}

// State and mode share command 44 and each has its own byte, so the other one is filled with FF.
// State 0 goes with a reset or a mode switch, 1 with a restore and 2 with a bypass.
QByteArray stateFrame(int state)
{
    return CommandFrames::frame(QByteArray::fromHex("4400") + char(state) + char(0xFF));
}

// Mode 0 is PEQ and 1 is GEQ; the state byte stays FF.
QByteArray modeFrame(int mode)
{
    return CommandFrames::frame(QByteArray::fromHex("4400ff") + char(mode));
}

// The button is looked up only when the dialog is up. The lambda keeps the bare pointer, so name
// must outlive it, as a string literal does.
Answer clickButton(const char *name)
{
    return [name](QWidget *dialog) { QTest::mouseClick(dialog->findChild<QAbstractButton *>(name), Qt::LeftButton); };
}

Answer pressKey(Qt::Key key)
{
    return [key](QWidget *dialog) { QTest::keyClick(dialog, key); };
}

// Gain is stored in steps of 0.1 dB from -12 dB: 0 is -12.0, 120 is 0.0 and 240 is +12.0. The
// saved gain is made flat too, so that a restore has nothing to bring back.
void setBandsFlat(CurveBlock &curve)
{
    for (int band = 0; band < BandCount; ++band) {
        curve.gain[band] = 120;
        curve.savedGain[band] = 120;
        curve.qIndex[band] = 60;
        curve.freq[band] = AllData::geqFrequencies[band];
    }
}

// Leaves savedGain out on purpose of the comparison: a mode switch or a reset sets the bands to
// defaults but keeps the saved gains.
bool bandsAreDefaults(const CurveBlock &curve)
{
    for (int band = 0; band < BandCount; ++band) {
        if (curve.gain[band] != 120 || curve.qIndex[band] != 60 || curve.freq[band] != AllData::geqFrequencies[band])
            return false;
    }
    return true;
}

// "F" and "Q" name their fields; any other text means gain, here and in the three helpers below.
DLineEdit *bandEdit(MainWindowProbe &probe, const QString &field, int band)
{
    return field == "F" ? probe.getEdit_F_Obj(band) : field == "Q" ? probe.getEdit_Q_Obj(band) : probe.getEdit_G_Obj(band);
}

// For Q this is the table index, not the Q shown in the edit.
int bandValue(const CurveBlock &curve, const QString &field, int band)
{
    return field == "F" ? curve.freq[band] : field == "Q" ? curve.qIndex[band] : curve.gain[band];
}

void setBandValue(CurveBlock &curve, const QString &field, int band, int value)
{
    if (field == "F")
        curve.freq[band] = value;
    else if (field == "Q")
        curve.qIndex[band] = value;
    else
        curve.gain[band] = uint8_t(value);
}

// The value is in the record's own units, the same number that bandValue() returns, so a test can
// check record and frame with one expected value.
QByteArray fieldFrame(const QString &field, int band, int value)
{
    return field == "F" ? frequencyFrame(band, value) : field == "Q" ? qFrame(band, value) : gainFrame(band, value);
}

} // namespace

void tst_MainWindowEqPanel::initTestCase()
{
    LoadedWindow::Options options;
    options.seed = 5;
    loaded = std::make_unique<LoadedWindow>(options);
    // A failure here ends the run before a test can use a window that is not loaded.
    QVERIFY(loaded->start());
    QApplication::setActiveWindow(&loaded->window());
    // Key, wheel and focus checks depend on keyboard focus, which a widget gets only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&loaded->window()));
    frames = std::make_unique<DeviceFrames>(*loaded);
}

void tst_MainWindowEqPanel::cleanupTestCase()
{
    // The frame reader was made from the loaded window and has to go before it.
    frames.reset();
    loaded.reset();
}

// The order matters. The records are written first, then the window is switched to channel 0 and
// refreshed from them, and frames, log and dialogs are emptied last so that nothing caused by this
// setup counts in the test. Channel positions and the language are not reset here: tests that
// depend on positions set them, and tests that change the language put 2 back.
void tst_MainWindowEqPanel::init()
{
    linkMode = 0;
    modelIndex = 2;
    // Channel 0 is the one shown and channel 1 plays the linked partner.
    for (int ch = 0; ch < 2; ++ch) {
        setBandsFlat(channelData[ch].curve);
        channelData[ch].eqMode = 0;
        channelData[ch].showCurve = 0;
    }
    loaded->window().onSwitchWid(0);
    refresh();
    // Takes the focus off any band edit that the test before left focused; the wheel test needs
    // its edit unfocused at the start.
    loaded->window().setFocus();
    // Otherwise the time of a click in the test before could get this test's first click refused.
    probe().passClickGuard();
    frames->take();
    loaded->log().clear();
    loaded->dialogs().clear();
}

// The answer is captured by value, because it runs later, when a click opens the dialog and blocks
// in it. A failed comparison returns from the lambda only, so the dialog then stays without this
// answer.
void tst_MainWindowEqPanel::answerWith(const Answer &answer)
{
    loaded->dialogs().setAnswer("TipDialog", [answer](QDialog *dialog) {
        QWidget *active = QApplication::activeModalWidget();
        QCOMPARE(active, dialog);
        answer(active);
    });
}

// Clears the guard before the click, so that a test can bypass and restore in quick succession. A
// test of the guard itself has to click the button directly.
void tst_MainWindowEqPanel::clickRecover()
{
    probe().passClickGuard();
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
}

// Start and stored are record units, shown is the edit's text. The upper frequency limit depends
// on the model: 20000 for model 2 and 40000 for model 1, while model 0 steps on past 20000. Q
// indices run against the Q: index 0 is the highest, 28.852, and 295 the lowest, 0.404, so a step
// up from 60 gives 59.
void tst_MainWindowEqPanel::steppingABandFieldStopsAtItsBounds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sent");
    QTest::newRow("frequency down at 20 Hz") << "F" << 2 << 20 << false << 20 << "20" << false;
    QTest::newRow("frequency down to 20 Hz") << "F" << 2 << 21 << false << 20 << "20" << true;
    QTest::newRow("frequency up at 20000 Hz, model 2") << "F" << 2 << 20000 << true << 20000 << "20000" << false;
    QTest::newRow("frequency up from 20000 Hz, model 0") << "F" << 0 << 20000 << true << 20001 << "20001" << true;
    QTest::newRow("frequency up at 40000 Hz, model 1") << "F" << 1 << 40000 << true << 40000 << "40000" << false;
    QTest::newRow("gain down at -12 dB") << "G" << 2 << 0 << false << 0 << "-12.0" << false;
    QTest::newRow("gain up at +12 dB") << "G" << 2 << 240 << true << 240 << "12.0" << false;
    QTest::newRow("gain up from 0 dB") << "G" << 2 << 120 << true << 121 << "0.1" << true;
    QTest::newRow("Q up at the narrowest band") << "Q" << 2 << 0 << true << 0 << "28.852" << false;
    QTest::newRow("Q down at the widest band") << "Q" << 2 << 295 << false << 295 << "0.404" << false;
    QTest::newRow("Q up narrows the band") << "Q" << 2 << 60 << true << 59 << "2.236" << true;
}

void tst_MainWindowEqPanel::steppingABandFieldStopsAtItsBounds()
{
    QFETCH(QString, field);
    QFETCH(int, model);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(bool, sent);
    const int band = 5;
    modelIndex = model;
    setBandValue(curve(), field, band, start);
    // Shows the new start value under the row's model before the key is pressed.
    refresh();
    DLineEdit *edit = bandEdit(probe(), field, band);
    edit->setFocus();

    QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);

    QCOMPARE(bandValue(curve(), field, band), stored);
    QCOMPARE(edit->text(), shown);
    // A step stopped at a bound sends nothing, not even the unchanged value.
    QCOMPARE(frames->take(), sent ? Frames{fieldFrame(field, band, stored)} : Frames());
    // What the edit steps from next is what it shows.
    QTest::keyClick(edit, up ? Qt::Key_Down : Qt::Key_Up);
    // The opposite key must move exactly one step away from the stored value, also at a bound:
    // after a refused step below 20 Hz, Up gives 21. For Q the sign turns round, so 59 reached
    // with Up goes back to 60 with Down.
    QCOMPARE(bandValue(curve(), field, band), stored + (up ? -1 : 1) * (field == "Q" ? -1 : 1));
    frames->take();
}

void tst_MainWindowEqPanel::theWheelStepsOnlyAFocusedEdit()
{
    DLineEdit *edit = probe().getEdit_G_Obj(5);
    const auto turn = [edit] {
        // An angle delta of 120 is one notch of a common wheel.
        QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the edit, so the event arrives whether or not the edit has the focus;
        // ignoring it is left to the edit.
        QApplication::sendEvent(edit, &wheel);
    };
    turn();
    QCOMPARE(frames->take(), Frames());
    edit->setFocus();
    turn();
    // 121 and not 122 also proves that the unfocused turn left the record alone.
    QCOMPARE(int(curve().gain[5]), 121);
    // The example of the device's manual: lineEdit_Gain6 of channel 0 to 121.
    QCOMPARE(frames->take(), Frames{QByteArray::fromHex("AAA80820 0005 FFFFFFFF 79 A2")});
}

// Typed values are in the units shown and are limited, then rounded, to what the record can hold.
// A gain of -3.5 dB is 120 - 35 = 85, and 15 dB is held at 240. -0.3 dB must give 117, the nearest
// step, and not be cut to 118. A Q of 2.2 falls between two table entries and takes index 61,
// shown as 2.167.
void tst_MainWindowEqPanel::typedBandValuesApplyOnReturn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("frequency below 20 Hz") << "F" << 2 << "5" << 20 << "20";
    QTest::newRow("frequency above the axis, model 2") << "F" << 2 << "30000" << 20000 << "20000";
    QTest::newRow("frequency 30000 Hz, model 0") << "F" << 0 << "30000" << 30000 << "30000";
    QTest::newRow("frequency in range") << "F" << 2 << "1000" << 1000 << "1000";
    QTest::newRow("gain above +12 dB") << "G" << 2 << "15" << 240 << "12.0";
    QTest::newRow("gain below -12 dB") << "G" << 2 << "-20" << 0 << "-12.0";
    QTest::newRow("gain -3.5 dB") << "G" << 2 << "-3.5" << 85 << "-3.5";
    QTest::newRow("gain -0.3 dB to its nearest step") << "G" << 2 << "-0.3" << 117 << "-0.3";
    QTest::newRow("Q above the narrowest band") << "Q" << 2 << "50" << 0 << "28.852";
    QTest::newRow("Q below the widest band") << "Q" << 2 << "0.1" << 295 << "0.404";
    QTest::newRow("Q between two entries takes the lower Q") << "Q" << 2 << "2.2" << 61 << "2.167";
}

void tst_MainWindowEqPanel::typedBandValuesApplyOnReturn()
{
    QFETCH(QString, field);
    QFETCH(int, model);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    const int band = 9;
    modelIndex = model;
    DLineEdit *edit = bandEdit(probe(), field, band);
    edit->setFocus();
    // Makes the typed text replace the old value instead of being added to it.
    edit->selectAll();

    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(bandValue(curve(), field, band), stored);
    QCOMPARE(edit->text(), shown);
    // After Return the edit shows the value really stored, selected so that typing again replaces
    // it.
    QCOMPARE(edit->selectedText(), shown);
    QCOMPARE(frames->take(), Frames{fieldFrame(field, band, stored)});
}

// Only Return applies typed text. Losing the focus brings back the stored 40 Hz; had the 5 been
// applied, it would have become 20.
void tst_MainWindowEqPanel::typedTextLeftWithoutReturnIsDropped()
{
    DLineEdit *edit = probe().getEdit_F_Obj(3);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "5");
    probe().getEdit_F_Obj(4)->setFocus();
    QCOMPARE(curve().freq[3], 40);
    QCOMPARE(edit->text(), QStringLiteral("40"));
    QCOMPARE(frames->take(), Frames());
}

// The button swaps the gain with the saved gain. From 90 and 120 the first click gives 120 and 90,
// the second 90 and 120 again. The style sheet marks a band that is not flat and is empty for a
// flat one.
void tst_MainWindowEqPanel::bandButtonBypassesAndRestoresItsBand()
{
    curve().gain[2] = 90;
    refresh();
    QToolButton *button = probe().getButtonNum_Obj(2);
    QVERIFY(!button->styleSheet().isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(int(curve().gain[2]), 120);
    QCOMPARE(int(curve().savedGain[2]), 90);
    QCOMPARE(button->styleSheet(), QString());
    QCOMPARE(probe().getEdit_G_Obj(2)->text(), QStringLiteral("0.0"));
    QCOMPARE(frames->take(), Frames{gainFrame(2, 120)});

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(int(curve().gain[2]), 90);
    QCOMPARE(int(curve().savedGain[2]), 120);
    QVERIFY(!button->styleSheet().isEmpty());
    // (90 - 120) / 10 is -3.0 dB.
    QCOMPARE(probe().getEdit_G_Obj(2)->text(), QStringLiteral("-3.0"));
    QCOMPARE(probe().getQSliderObj(2)->value(), 90);
    QCOMPARE(frames->take(), Frames{gainFrame(2, 90)});
}

// Swapping 120 with 120 changes nothing, yet the click sends the gain. The recover button differs:
// on a flat channel with nothing saved it sends nothing.
void tst_MainWindowEqPanel::aFlatBandWithNothingSavedStaysFlatAndStillSends()
{
    QTest::mouseClick(probe().getButtonNum_Obj(0), Qt::LeftButton);
    QCOMPARE(int(curve().gain[0]), 120);
    QCOMPARE(int(curve().savedGain[0]), 120);
    QCOMPARE(frames->take(), Frames{gainFrame(0, 120)});
}

void tst_MainWindowEqPanel::aBandFaderSendsItsGain()
{
    CS_Slider *fader = probe().getQSliderObj(3);
    fader->setFocus();
    QTest::keyClick(fader, Qt::Key_Up);
    QCOMPARE(int(curve().gain[3]), 121);
    QCOMPARE(probe().getEdit_G_Obj(3)->text(), QStringLiteral("0.1"));
    QVERIFY(!probe().getButtonNum_Obj(3)->styleSheet().isEmpty());
    // One band off 0 dB is enough for the button to offer a bypass.
    QCOMPARE(ui().toolButton_PEQ_Recover->text(), QStringLiteral("Bypass"));
    QCOMPARE(frames->take(), Frames{gainFrame(3, 121)});
}

void tst_MainWindowEqPanel::recoverCaptionFollowsTheGainsInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("bypass");
    QTest::newRow("Simplified Chinese") << 0 << "恢复" << "直通";
    QTest::newRow("Traditional Chinese") << 1 << "恢復" << "直通";
    QTest::newRow("English") << 2 << "Restore" << "Bypass";
}

// The caption offers to restore while the bands are all flat and to bypass as soon as one is not.
// It has to follow each single step, not just a refresh.
void tst_MainWindowEqPanel::recoverCaptionFollowsTheGainsInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, restore);
    QFETCH(QString, bypass);
    languageIndex = language;
    refresh();
    QCOMPARE(ui().toolButton_PEQ_Recover->text(), restore);
    QCOMPARE(ui().toolButton_PEQ_Recover->styleSheet(), QString());

    // The last band, so a check of the gains that stops short of it would be noticed.
    DLineEdit *edit = probe().getEdit_G_Obj(30);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(ui().toolButton_PEQ_Recover->text(), bypass);
    QVERIFY(ui().toolButton_PEQ_Recover->styleSheet().contains("rgba(32, 154, 246, 255)"));
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(ui().toolButton_PEQ_Recover->text(), restore);
    // Puts English back, since other tests compare English captions.
    languageIndex = 2;
    frames->take();
}

void tst_MainWindowEqPanel::curveButtonsShowAndHideTheirChannelsCurve()
{
    // Channel 2 is not the channel shown, so its button has to act on its own channel and not the
    // current one. Two clicks leave each channel's flag at 0, which matters for channel 2, as
    // init() does not reset it.
    for (int ch : {2, 0}) {
        QToolButton *button = probe().getButton_EqCurve_Obj(ch);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(channelData[ch].showCurve, 1);
        QCOMPARE(button->styleSheet(), QStringLiteral("color: rgb(%1);").arg(MainWindowProbe::getColor(ch)));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(channelData[ch].showCurve, 0);
        QCOMPARE(button->styleSheet(), QStringLiteral("color: rgb(255,255,255);"));
    }
    // Showing a curve concerns the window alone, so the device hears nothing.
    QCOMPARE(frames->take(), Frames());
}

// Channel 0 is at position 6 in these rows. Position 12 makes channel 1 its pair, 13 does not, and
// with link mode off even a pair stays separate.
void tst_MainWindowEqPanel::aLinkedPartnerGetsTheCopyButNoFrame_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("partnerPosition");
    QTest::addColumn<bool>("copied");
    QTest::newRow("linked pair") << 1 << 12 << true;
    QTest::newRow("linked, no pair") << 1 << 13 << false;
    QTest::newRow("a pair, link off") << 0 << 12 << false;
}

void tst_MainWindowEqPanel::aLinkedPartnerGetsTheCopyButNoFrame()
{
    QFETCH(int, link);
    QFETCH(int, partnerPosition);
    QFETCH(bool, copied);
    linkMode = link;
    channelData[0].position = 6;
    channelData[1].position = uint8_t(partnerPosition);
    DLineEdit *edit = probe().getEdit_G_Obj(5);
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Up);

    QCOMPARE(int(channelData[1].curve.gain[5]), copied ? 121 : 120);
    // The one frame is for channel 0; the partner's copy reaches only the record.
    QCOMPARE(frames->take(), Frames{gainFrame(5, 121)});
}

// Bands are zero-based, so Right from 30 leads to 0 and Left from 0 leads to 30, staying in the
// row of the same field.
void tst_MainWindowEqPanel::focusWrapsAlongEachRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("to");
    QTest::newRow("gain, right from band 31") << "G" << 30 << true << 0;
    QTest::newRow("gain, left from band 1") << "G" << 0 << false << 30;
    QTest::newRow("Q, right") << "Q" << 4 << true << 5;
    QTest::newRow("frequency, left from band 1") << "F" << 0 << false << 30;
    QTest::newRow("frequency, left") << "F" << 12 << false << 11;
}

void tst_MainWindowEqPanel::focusWrapsAlongEachRow()
{
    QFETCH(QString, field);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, to);
    DLineEdit *edit = bandEdit(probe(), field, from);
    edit->setFocus();
    QTest::keyClick(edit, forward ? Qt::Key_Right : Qt::Key_Left);
    DLineEdit *target = bandEdit(probe(), field, to);
    QCOMPARE(QApplication::focusWidget(), target);
    // The field entered has its text selected, ready to be typed over.
    QCOMPARE(target->selectedText(), target->text());
    QCOMPARE(frames->take(), Frames());
}

// Point 0 to 30 is a band, 100 the high-pass handle, 200 the low-pass handle and -1 no point at
// all. The two handles use only the frequency of the change; their Q index and gain are 0.
void tst_MainWindowEqPanel::curveDragsReachTheRecordAndTheDevice_data()
{
    QTest::addColumn<QVector<int>>("change"); // point, frequency, Q index, gain
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<Frames>("sent");
    // A drag changes frequency, Q and gain at once, so one frame carries the three with no FF
    // filler.
    const QByteArray dragged = bandFrame(4, word(1000) + word(AllData::qIndexToDeviceQ(30)) + char(150));
    // Pressing without moving sends the band as it stands: 20 Hz as 00 14, Q index 60 as 08 98 and
    // gain 120 as 78.
    QTest::newRow("a flat band pressed") << QVector<int>{0, 20, 60, 120} << 0 << true
                                         << Frames{QByteArray::fromHex("AAA80820 0000 0014 0898 78 54")};
    QTest::newRow("a band dragged") << QVector<int>{4, 1000, 30, 150} << 0 << true << Frames{dragged};
    QTest::newRow("high-pass handle") << QVector<int>{100, 150, 0, 0} << 0 << true
                                      << Frames{CommandFrames::channelSetting(0, {{6, 0}, {7, 150}})};
    // The corner is split into two settings, high byte first: 5000 is 19 * 256 + 136. Although
    // linked, it is sent for channel 0 only.
    QTest::newRow("low-pass handle, linked") << QVector<int>{200, 5000, 0, 0} << 1 << true
                                             << Frames{CommandFrames::channelSetting(0, {{10, 19}, {11, 136}})};
    QTest::newRow("nothing under the mouse") << QVector<int>{-1, 0, 0, 0} << 0 << true << Frames();
    // A load holds sending until it has refilled the window: the release is shown, not sent.
    QTest::newRow("a band released during a load") << QVector<int>{4, 1000, 30, 150} << 0 << false << Frames();
    QTest::newRow("a handle released during a load") << QVector<int>{100, 150, 0, 0} << 0 << false << Frames();
}

void tst_MainWindowEqPanel::curveDragsReachTheRecordAndTheDevice()
{
    QFETCH(QVector<int>, change);
    QFETCH(int, link);
    QFETCH(bool, sending);
    QFETCH(Frames, sent);
    linkMode = link;
    channelData[0].position = 6;
    channelData[1].position = 12;
    // Corners that no row drags to, so a partner corner equal to the dragged one can only come
    // from the copy.
    channelData[1].curve.hpFreq = 20;
    channelData[1].curve.lpFreq = 20000;
    const int point = change.at(0);
    probe().sendEnabled() = sending;

    // Emits the view's signal directly instead of moving the mouse, which fixes the exact values
    // the window receives.
    emit ui().widget_EQ_View->sigDataChange(point, change.at(1), change.at(2), change.at(3));

    QCOMPARE(frames->take(), sent);
    // The handler must leave the sending flag as it found it: a drag during a load must not switch
    // sending on early.
    QCOMPARE(probe().sendEnabled(), sending);
    // The window is shared, so sending is switched on again before the checks below can end the
    // test.
    probe().sendEnabled() = true;
    // These checks also run for the rows with sending off: the record and the widgets follow the
    // drag even when no frame goes out.
    if (point >= 0 && point < BandCount) {
        QCOMPARE(curve().freq[point], change.at(1));
        QCOMPARE(curve().qIndex[point], change.at(2));
        QCOMPARE(int(curve().gain[point]), change.at(3));
        QCOMPARE(probe().getEdit_F_Obj(point)->text(), QString::number(change.at(1)));
        QCOMPARE(probe().getEdit_Q_Obj(point)->text(), AllData::qIndexToText(change.at(2)));
        QCOMPARE(probe().getQSliderObj(point)->value(), change.at(3));
    } else if (point == 100 || point == 200) {
        const int corner = point == 100 ? curve().hpFreq : curve().lpFreq;
        const int partnerCorner = point == 100 ? channelData[1].curve.hpFreq : channelData[1].curve.lpFreq;
        QCOMPARE(corner, change.at(1));
        // Checks both ways: linked, the partner must have the new corner; not linked, it must not.
        QCOMPARE(partnerCorner == change.at(1), link != 0);
        QCOMPARE((point == 100 ? ui().lineEdit_H_Vol : ui().lineEdit_L_Vol)->text(), QStringLiteral("%1Hz").arg(change.at(1)));
    }
}

// Puts a different field of four bands off its default, to show what a switch resets. Gain, Q
// index and frequency return to defaults in both directions, while the saved gain of 60 stays.
// Each switch sends state 0 first and the new mode after it.
void tst_MainWindowEqPanel::modeSwitchGoesToGeqAndBack()
{
    curve().gain[6] = 200;
    curve().savedGain[7] = 60;
    curve().qIndex[8] = 10;
    curve().freq[9] = 555;
    refresh();
    answerWith(clickButton("pushButton_2"));

    QTest::mouseClick(ui().toolButton_PEQ_GEQ, Qt::LeftButton);

    QCOMPARE(loaded->dialogs().messages().size(), 1);
    const ModalDialogs::Message question = loaded->dialogs().messages().at(0);
    QCOMPARE(question.title, QStringLiteral("Warning"));
    QCOMPARE(question.text, QStringLiteral("Switch From PEQ to GEQ?"));
    QCOMPARE(question.buttons, QStringList({"Cancel", "OK"}));
    QCOMPARE(question.icon, ModalDialogs::messageIcon(":/prefix/image/warn.png"));
    // The device's manual: channel 0 to GEQ.
    QCOMPARE(frames->take(), Frames({QByteArray::fromHex("AAA80444 0000FF 47"), QByteArray::fromHex("AAA80444 00FF01 48")}));
    QCOMPARE(channelData[0].eqMode, 1);
    QVERIFY(bandsAreDefaults(curve()));
    QCOMPARE(int(curve().savedGain[7]), 60);
    QCOMPARE(ui().toolButton_PEQ_GEQ->text(), QStringLiteral("GEQ"));
    QVERIFY(!ui().toolButton_PEQ_GEQ->styleSheet().isEmpty());
    // In GEQ mode the frequencies and Qs are fixed, so their edits are disabled until the switch
    // back to PEQ.
    QVERIFY(!probe().getEdit_Q_Obj(0)->isEnabled());
    QVERIFY(!probe().getEdit_F_Obj(30)->isEnabled());
    // The 555 Hz set above gives way to the band's default.
    QCOMPARE(probe().getEdit_F_Obj(9)->text(), QStringLiteral("160"));

    QTest::mouseClick(ui().toolButton_PEQ_GEQ, Qt::LeftButton);

    // The answer given before the first click serves this question too, and the messages add up,
    // so this one is at index 1.
    QCOMPARE(loaded->dialogs().messages().at(1).text, QStringLiteral("Switch From GEQ to PEQ?"));
    QCOMPARE(frames->take(), Frames({stateFrame(0), modeFrame(0)}));
    QCOMPARE(channelData[0].eqMode, 0);
    QVERIFY(bandsAreDefaults(curve()));
    QCOMPARE(ui().toolButton_PEQ_GEQ->text(), QStringLiteral("PEQ"));
    QCOMPARE(ui().toolButton_PEQ_GEQ->styleSheet(), QString());
    for (DLineEdit *edit : {probe().getEdit_Q_Obj(0), probe().getEdit_F_Obj(30)}) {
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->styleSheet(), QString());
    }
}

// The partner's mode and bands change in its record along with channel 0, but again just channel
// 0's two frames go out.
void tst_MainWindowEqPanel::modeSwitchCarriesALinkedPartner()
{
    linkMode = 1;
    channelData[0].position = 6;
    channelData[1].position = 12;
    channelData[1].curve.gain[3] = 77;
    answerWith(clickButton("pushButton_2"));

    QTest::mouseClick(ui().toolButton_PEQ_GEQ, Qt::LeftButton);

    QCOMPARE(channelData[1].eqMode, 1);
    QVERIFY(bandsAreDefaults(channelData[1].curve));
    QCOMPARE(frames->take(), Frames({stateFrame(0), modeFrame(1)}));
}

// Return is among the answers that do not go on: the question needs a click on OK itself, so a
// stray key cannot reset a channel.
void tst_MainWindowEqPanel::questionsGoOnOnlyWithOk_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("goesOn");
    for (const char *button : {"toolButton_PEQ_GEQ", "toolButton_PEQ_Reset"}) {
        QTest::addRow("%s, OK", button) << button << clickButton("pushButton_2") << true;
        QTest::addRow("%s, Cancel", button) << button << clickButton("pushButton_1") << false;
        QTest::addRow("%s, close box", button) << button << clickButton("toolButton_Close") << false;
        QTest::addRow("%s, Escape", button) << button << pressKey(Qt::Key_Escape) << false;
        QTest::addRow("%s, Return", button) << button << pressKey(Qt::Key_Return) << false;
    }
}

void tst_MainWindowEqPanel::questionsGoOnOnlyWithOk()
{
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(bool, goesOn);
    // A gain off its default shows whether the action ran: OK makes it 120, any other answer
    // leaves 180.
    curve().gain[4] = 180;
    refresh();
    answerWith(answer);

    QTest::mouseClick(ui().centralWidget->findChild<QToolButton *>(button), Qt::LeftButton);

    QCOMPARE(loaded->dialogs().messages().size(), 1);
    QCOMPARE(int(curve().gain[4]), goesOn ? 120 : 180);
    QCOMPARE(channelData[0].eqMode, goesOn && button == "toolButton_PEQ_GEQ" ? 1 : 0);
    // A reset sends the state alone; a mode switch adds the mode frame.
    const Frames sent = button == "toolButton_PEQ_GEQ" ? Frames{stateFrame(0), modeFrame(1)} : Frames{stateFrame(0)};
    QCOMPARE(frames->take(), goesOn ? sent : Frames());
}

void tst_MainWindowEqPanel::questionsSpeakTheLanguage_data()
{
    QTest::addColumn<int>("language");
    // Index 0 is the title, 1 to 3 the questions in the order they are asked, and the rest the
    // buttons.
    QTest::addColumn<QStringList>("texts"); // title, PEQ to GEQ, GEQ to PEQ, reset, buttons
    QTest::newRow("Simplified Chinese") << 0 << QStringList{"警告", "确认PEQ转GEQ模式?", "确认GEQ转PEQ模式?",
                                                            "是否重置所有均衡?", "取消", "确认"};
    QTest::newRow("Traditional Chinese") << 1 << QStringList{"警告", "確認PEQ轉GEQ模式?", "確認GEQ轉PEQ模式?",
                                                             "是否重置所有均衡?", "取消", "確認"};
    QTest::newRow("English") << 2 << QStringList{"Warning", "Switch From PEQ to GEQ?", "Switch From GEQ to PEQ?",
                                                 "Confirm reset all Eq?", "Cancel", "OK"};
}

void tst_MainWindowEqPanel::questionsSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    languageIndex = language;
    AllData::setLanguageTexts();
    // Cancel keeps the three questions from changing the channel or sending anything.
    answerWith(clickButton("pushButton_1"));

    QTest::mouseClick(ui().toolButton_PEQ_GEQ, Qt::LeftButton);
    // Set by hand because the cancelled question did not switch the mode; the next click then asks
    // for the way from GEQ to PEQ.
    channelData[0].eqMode = 1;
    QTest::mouseClick(ui().toolButton_PEQ_GEQ, Qt::LeftButton);
    channelData[0].eqMode = 0;
    QTest::mouseClick(ui().toolButton_PEQ_Reset, Qt::LeftButton);

    const QList<ModalDialogs::Message> questions = loaded->dialogs().messages();
    QCOMPARE(questions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(questions.at(i).title, texts.at(0));
        QCOMPARE(questions.at(i).text, texts.at(1 + i));
        QCOMPARE(questions.at(i).buttons, texts.mid(4));
    }
    // Restores the index first and the texts after it, as the tests that follow expect English
    // questions.
    languageIndex = 2;
    AllData::setLanguageTexts();
    QCOMPARE(frames->take(), Frames());
}

// Bypass and restore in turn: 31 gain frames in band order, then one state request. The gains run
// from 100 to 130, different for each band, so a value sent or restored for the wrong band shows
// up.
void tst_MainWindowEqPanel::bypassAndRestoreSendEveryBandThenAwaitTheDevice()
{
    uint8_t gains[BandCount];
    for (int band = 0; band < BandCount; ++band)
        gains[band] = uint8_t(100 + band);
    std::copy(gains, gains + BandCount, curve().gain);
    refresh();
    QSignalSpy timers(&loaded->window(), &MainWindow::sigsetTime);
    // The window's order; on the wire the request goes first, as no other request is pending.
    QList<QByteArray> queued;
    // Context object for the two connections. It is destroyed before the list they write to, which
    // ends them; the window outlives this test and would otherwise go on writing to a dead list.
    QObject watch;
    connect(&loaded->window(), &MainWindow::CommunicationWriteIO, &watch, [&queued](const QByteArray &frame) { queued << frame; });
    connect(&loaded->window(), &MainWindow::CommunicationWrite, &watch,
            [&queued](const QByteArray &key, const QByteArray &frame) { queued << key + frame; });

    // State 2, the bypass, has to come first, because the restore of state 1 takes the gains that
    // the bypass saved.
    for (int state : {2, 1}) {
        timers.clear();
        queued.clear();
        clickRecover();
        Frames gainFrames;
        for (int band = 0; band < BandCount; ++band)
            gainFrames << gainFrame(band, state == 2 ? 120 : gains[band]);
        // In the window's own order the state request comes last, with its key 55A844 in front.
        QCOMPARE(queued, gainFrames + Frames{QByteArray::fromHex("55A844") + stateFrame(state)});
        Frames sent = frames->take();
        // Takes the state frame out wherever it stands and requires exactly one; the gain frames
        // left must still be in band order.
        QCOMPARE(sent.removeAll(stateFrame(state)), 1);
        QCOMPARE(sent, gainFrames);
        // Faster writes for the bands; the device's answer sets them back.
        QCOMPARE(timers.size(), 2);
        QCOMPARE(timers.at(0), QVariantList({10, 50}));
        QCOMPARE(timers.at(1), QVariantList({10, 100}));
        QCOMPARE(channelData[0].eqBypass, state);
        for (int band = 0; band < BandCount; ++band) {
            QCOMPARE(int(curve().gain[band]), state == 2 ? 120 : gains[band]);
            // The restore leaves the flat gain behind as the saved one, so both arrays have
            // changed places after each click.
            QCOMPARE(int(curve().savedGain[band]), state == 2 ? gains[band] : 120);
        }
        QCOMPARE(ui().toolButton_PEQ_Recover->text(), state == 2 ? QStringLiteral("Restore") : QStringLiteral("Bypass"));
        // Band 0 has gain 100, and (100 - 120) / 10 is -2.0 dB.
        QCOMPARE(probe().getEdit_G_Obj(0)->text(), state == 2 ? QStringLiteral("0.0") : QStringLiteral("-2.0"));
    }
}

// The bypass moves 150 into the saved gain. The reset that follows makes the bands flat but leaves
// that 150, so the caption still offers a restore, and the next click brings 150 back with state
// 1.
void tst_MainWindowEqPanel::resetAfterABypassKeepsTheSavedGains()
{
    curve().gain[10] = 150;
    refresh();
    clickRecover();
    frames->take();
    answerWith(clickButton("pushButton_2"));
    QTest::mouseClick(ui().toolButton_PEQ_Reset, Qt::LeftButton);
    QCOMPARE(frames->take(), Frames{stateFrame(0)});
    QCOMPARE(int(curve().savedGain[10]), 150);
    QCOMPARE(ui().toolButton_PEQ_Recover->text(), QStringLiteral("Restore"));

    clickRecover();
    QCOMPARE(int(curve().gain[10]), 150);
    QVERIFY(frames->take().contains(stateFrame(1)));
}

// Band 4 is first made flat with its own button, which saves 150. Band 5 is still at 90, so the
// recover click is a bypass, and it saves the present gain of each band: 120 now replaces the 150
// of band 4. The restore therefore gives band 4 its flat 120 and band 5 its 90.
void tst_MainWindowEqPanel::bypassSavesTheFlatGainOfABandBypassedBefore()
{
    curve().gain[4] = 150;
    curve().gain[5] = 90;
    refresh();
    QTest::mouseClick(probe().getButtonNum_Obj(4), Qt::LeftButton);
    clickRecover();
    clickRecover();
    QCOMPARE(int(curve().gain[4]), 120);
    QCOMPARE(int(curve().gain[5]), 90);
    frames->take();
}

// With no gain to bypass and none to restore, the click must not even change the write timing.
void tst_MainWindowEqPanel::recoverOnAFlatChannelWithNothingSavedDoesNothing()
{
    QSignalSpy timers(&loaded->window(), &MainWindow::sigsetTime);
    clickRecover();
    QCOMPARE(frames->take(), Frames());
    QCOMPARE(timers.size(), 0);
}

// Both buttons measure from one shared time, but with different limits. A recover click is
// accepted from 1999 ms on and becomes the new reference only from 2001 ms; the connect rows have
// the same pattern with 1499 and 1501 ms. The button clicked second decides the limit, whichever
// was clicked first. In the midnight row the second time is 00:00:00.500, earlier in the day than
// the first, and the click is accepted.
void tst_MainWindowEqPanel::clickGuardIsSharedWithTheConnectButton_data()
{
    QTest::addColumn<QTime>("first");
    QTest::addColumn<bool>("firstIsConnect");
    QTest::addColumn<bool>("secondIsConnect");
    QTest::addColumn<int>("after"); // milliseconds
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("moved"); // the reference moves to the second click
    const QTime noon(12, 0);
    QTest::newRow("1 ms") << noon << false << false << 1 << false << false;
    QTest::newRow("1998 ms") << noon << false << false << 1998 << false << false;
    QTest::newRow("1999 ms") << noon << false << false << 1999 << true << false;
    QTest::newRow("2000 ms") << noon << false << false << 2000 << true << false;
    QTest::newRow("2001 ms") << noon << false << false << 2001 << true << true;
    QTest::newRow("past midnight") << QTime(23, 59, 59, 500) << false << false << 1000 << true << true;
    QTest::newRow("1998 ms after the connect button") << noon << true << false << 1998 << false << false;
    QTest::newRow("2001 ms after the connect button") << noon << true << false << 2001 << true << true;
    QTest::newRow("connect 1498 ms after") << noon << false << true << 1498 << false << false;
    QTest::newRow("connect 1499 ms after") << noon << false << true << 1499 << true << false;
    QTest::newRow("connect 1501 ms after") << noon << false << true << 1501 << true << true;
}

void tst_MainWindowEqPanel::clickGuardIsSharedWithTheConnectButton()
{
    QFETCH(QTime, first);
    QFETCH(bool, firstIsConnect);
    QFETCH(bool, secondIsConnect);
    QFETCH(int, after);
    QFETCH(bool, accepted);
    QFETCH(bool, moved);
    // Passes the time in, so limits of one millisecond can be tested without waiting.
    const auto click = [this](bool connect, const QTime &at) {
        return connect ? probe().acceptConnectClick(at) : probe().acceptRecoverClick(at);
    };
    // Relies on init() having cleared the guard; this first click sets the reference that the
    // second is measured from.
    QVERIFY(click(firstIsConnect, first));
    const QTime second = first.addMSecs(after);
    QCOMPARE(click(secondIsConnect, second), accepted);
    // The connect button's time is the reference for recover clicks as well.
    QCOMPARE(probe().lastConnectClickTime(), moved ? second : first);
}

void tst_MainWindowEqPanel::aRefusedRecoverClickOnlyLogs()
{
    curve().gain[1] = 130;
    refresh();
    // Pretends that a connect click came one second ago, well inside the recover button's limit.
    probe().lastConnectClickTime() = QTime::currentTime().addMSecs(-1000);
    // A direct click, since clickRecover() would clear the guard set up here.
    QTest::mouseClick(ui().toolButton_PEQ_Recover, Qt::LeftButton);
    QCOMPARE(loaded->log().linesWith("间隔少于2秒").size(), 1);
    // With this gain off 0 dB an accepted click would have made the band flat, so 130 shows that
    // the click was refused.
    QCOMPARE(int(curve().gain[1]), 130);
    QCOMPARE(frames->take(), Frames());
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowEqPanel)
#include "tst_mainwindow_eqpanel.moc"
