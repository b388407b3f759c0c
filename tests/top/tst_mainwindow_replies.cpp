/*
 * Feeds raw reply bytes to the main window's decoder and checks what they change: the global
 * model, the counters of the load, the widgets, the log and the signals that would send something.
 * All cases share one window, and init() gives each of them the same model, full reply counters
 * and marker values that reveal an unwanted write. Many cases snapshot the model, decode, and
 * snapshot again, so that a side effect on any field it covers is found. Replies that are only
 * valid during a wait are fed from inside the modal wait dialog, through insideWait() or a zero
 * timer.
 */
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "modelsnapshot.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "share/alldata.h"
#include "share/protocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCodec>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace {

constexpr char DecoderError[] = "MainWindow::CommunicationData Error:";
// What a malformed reply's error line carries besides a value.
constexpr int Payload = -1;

QByteArray hex(const char *text)
{
    // fromHex() skips characters that are not hex digits, so the spaces in the literals only group
    // the bytes.
    return QByteArray::fromHex(text);
}

// A channel block: id, channel, the given bytes from byte 2 on, FF up to its sixteen bytes.
QByteArray channelBlock(int id, int channel, const QByteArray &from2 = QByteArray())
{
    QByteArray payload;
    payload.append(char(id));
    payload.append(char(channel));
    payload.append(from2);
    // FF stands for a value that is not reported, so a block without further bytes changes nothing
    // but still counts as a reply. channelBlock(1, 3, hex("0c05")) gives 01 03 0C 05 and twelve FF
    // bytes. A longer input would not be cut.
    return payload.leftJustified(16, char(0xFF));
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// Everything a reply can write, and the load's counters.
struct Model : ModelSnapshot
{
    // In this order: replies still expected for channels, mixer and bands, then the number of
    // repeated requests.
    int counters[4];

    static Model take(const MainWindowProbe &probe)
    {
        Model model;
        // Assigns only the inherited part of the object; the counters are filled in separately
        // below.
        static_cast<ModelSnapshot &>(model) = ModelSnapshot::take();
        const LoadPhases &phases = probe.loadPhases();
        const int counters[4] = {phases.expectedChannelReplies(), phases.expectedMixReplies(),
                                 phases.expectedEqReplies(), phases.reRequestCount()};
        std::copy(std::begin(counters), std::end(counters), model.counters);
        return model;
    }

    QString differenceFrom(const Model &other) const
    {
        // Model fields are reported before the counters, and an empty string means that both are
        // equal. The name of the first difference then appears in the QCOMPARE output.
        const QString difference = ModelSnapshot::differenceFrom(other);
        if (!difference.isEmpty())
            return difference;
        if (!std::equal(std::begin(counters), std::end(counters), other.counters))
            return QStringLiteral("counters");
        return QString();
    }
};

using Change = std::function<void(Model &)>;
using Check = std::function<void(MainWindowProbe &)>;

} // namespace

// Needed to store these types in test data columns. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Check)

class tst_MainWindowReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void repliesCountForTheirPhaseAndShowAtOnce_data();
    void repliesCountForTheirPhaseAndShowAtOnce();
    void malformedRepliesAreSkippedWhole_data();
    void malformedRepliesAreSkippedWhole();
    void theHeartbeatReplySetsTheVersionUnlogged();
    void theMasterLevelMovesTheFaderAndTheEditUnlessHeld();
    void aStateReportRetunesTheLinkToItsNormalPeriods();
    void sourcesAreShownAtOnceWithoutSending();
    void everyQIndexSurvivesASendAndAReply();
    void sceneNamesSurviveASendAndAReplyInGbk_data();
    void sceneNamesSurviveASendAndAReplyInGbk();
    void aMatchingModelAsksForTheChannelBlocksAfterItsWait();
    void aWrongModelClosesTheLinkAndEndsTheRepeatsOfTheLoad();
    void aPhaseEndWithWrongStatusBytesAsksForNothing();
    void progressEndsTheWaitOnlyWhileItRuns();
    void anAnswerOutsideItsOwnWaitIsOnlyLogged_data();
    void anAnswerOutsideItsOwnWaitIsOnlyLogged();
    void factoryResetReloadsThreeSecondsLaterOnlyWhileTheWindowLives();

private:
    // A simple state per case: one window serves them all.
    std::unique_ptr<ProbedWindow> shared;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<ModalDialogs> dialogs;
};

void tst_MainWindowReplies::initTestCase()
{
    shared = std::make_unique<ProbedWindow>();
    // Created after the window, because building a window installs the program's own log handler,
    // which would replace the capture.
    log = std::make_unique<LogCapture>();
    dialogs = std::make_unique<ModalDialogs>();
    languageIndex = 2;
    // Loads the texts for the index set above; the cases compare some messages with their English
    // wording.
    AllData::setLanguageTexts();
    modelIndex = 2;
}

void tst_MainWindowReplies::init()
{
    MainWindowProbe &p = shared->probe;
    p.setupModel();
    p.masterFaderPressed() = false;
    p.sendEnabled() = true;
    // Every phase waits for all its replies.
    for (int phase : {LoadPhase::ChannelBlocks, LoadPhase::MixBlocks, LoadPhase::Bands})
        shared->window.SenderData(phase, Reply::PhaseEnd, Command::DataRequest, -1, -1, phase);
    // Marker values: a reply that clears or overwrites one of these fields by mistake shows up as
    // a difference.
    for (QString &name : sceneNames)
        name = QStringLiteral("old");
    linkMode = gateValue = dynamicBass = workMode = mainSrcDec = bridgeMode = 1;
    {
        // With the signals blocked, moving the fader reaches no slot, so the master level and the
        // edit stay untouched. The edit gets its own marker text below.
        const QSignalBlocker blocker(p.ui().verticalSlider_Vol);
        p.ui().verticalSlider_Vol->setValue(33);
    }
    p.ui().lineEdit_Main_Vol->setText(QStringLiteral("kept"));
    // Comes last, so that what the setup itself logged is not counted in a case.
    log->clear();
    dialogs->clear();
}

void tst_MainWindowReplies::cleanupTestCase()
{
    // Released in the reverse order of creation, the window last.
    dialogs.reset();
    log.reset();
    shared.reset();
}

void tst_MainWindowReplies::repliesCountForTheirPhaseAndShowAtOnce_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Check>("check");
    // For rows where the model comparison already says everything.
    const Check nothing = [](MainWindowProbe &) {};
    const auto fader = [](int value, const QString &text) {
        return Check([value, text](MainWindowProbe &p) {
            QCOMPARE(p.ui().verticalSlider_Vol->value(), value);
            QCOMPARE(p.ui().lineEdit_Main_Vol->text(), text);
        });
    };

    // An ordinary channel sends its level as tens and units: 0C 05 is 12 * 10 + 5 = 125. The
    // channel counter goes from 17 to 16.
    QTest::newRow("level alone") << QList<QByteArray>{channelBlock(1, 3, hex("0c05"))} << Change([](Model &m) {
        m.records[3].level = 125;
        m.counters[0] = 16;
    }) << nothing;
    // For the master the first byte alone is the level, so 0C 00 is 12. Only the pairing of reply
    // 2 with channel F0 moves the fader; the next two rows store the level as well but leave fader
    // and edit at their markers.
    QTest::newRow("master reply 2 moves the fader") << QList<QByteArray>{channelBlock(2, 0xF0, hex("0c00"))}
                                                    << Change([](Model &m) {
                                                           m.records[MasterChannel].level = 12;
                                                           m.counters[0] = 16;
                                                       })
                                                    << fader(12, AllData::gainText60(12));
    QTest::newRow("master reply 1 leaves the fader") << QList<QByteArray>{channelBlock(1, 0xF0, hex("0c00"))}
                                                     << Change([](Model &m) {
                                                            m.records[MasterChannel].level = 12;
                                                            m.counters[0] = 16;
                                                        })
                                                     << fader(33, QStringLiteral("kept"));
    QTest::newRow("master as channel 16, one digit") << QList<QByteArray>{channelBlock(2, 16, hex("2dff"))}
                                                     << Change([](Model &m) {
                                                            m.records[MasterChannel].level = 45;
                                                            m.counters[0] = 16;
                                                        })
                                                     << fader(33, QStringLiteral("kept"));
    // Two leading bytes and thirteen FF put 45 into byte 15, which holds mute and position
    // together: 40 is the mute bit and the remaining 5 the position.
    QTest::newRow("master muted shows the red button")
        << QList<QByteArray>{channelBlock(1, 0xF0, QByteArray(13, char(0xFF)) + char(0x45))} << Change([](Model &m) {
               m.records[MasterChannel].mute = 1;
               m.records[MasterChannel].position = 5;
               m.counters[0] = 16;
           })
        << Check([](MainWindowProbe &p) {
               QVERIFY(p.ui().toolButton_Mute->styleSheet().startsWith(QStringLiteral("background-color: qlineargradient")));
               // QIcon has no comparison of its own, so both icons are rendered at the same size
               // and compared as images.
               QCOMPARE(p.ui().toolButton_Mute->icon().pixmap(16).toImage(),
                        QIcon(QStringLiteral(":/prefix/image/mute_ON.png")).pixmap(16).toImage());
           });
    // Channel FF names no channel. The reply still counts for its phase, 496 down to 495, because
    // otherwise the load would go on waiting for it.
    QTest::newRow("band channel FF counts and stores nothing") << QList<QByteArray>{hex("20ff 05 0010 0898 01")}
                                                               << Change([](Model &m) { m.counters[2] = 495; }) << nothing;
    QTest::newRow("other mixer group only counts") << QList<QByteArray>{hex("1007")}
                                                   << Change([](Model &m) { m.counters[1] = 32; }) << nothing;
    QTest::newRow("unknown reply id only logs") << QList<QByteArray>{hex("99 0102")} << Change([](Model &) {}) << nothing;
}

void tst_MainWindowReplies::repliesCountForTheirPhaseAndShowAtOnce()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(Change, change);
    QFETCH(Check, check);
    MainWindowProbe &p = shared->probe;
    Model expected = Model::take(p);
    // The expected model is the present one with the row's change applied. Every field the row
    // does not mention must therefore stay as it was.
    change(expected);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);

    for (const QByteArray &reply : replies)
        p.communicationData(reply);

    QCOMPARE(Model::take(p).differenceFrom(expected), QString());
    check(p);
    // The reply must be logged once as parsed and cause no error line, even for an unknown id. No
    // request or frame may follow, since showing a received value must not send it back.
    QVERIFY(log->linesWith(QString::fromLatin1(DecoderError)).isEmpty());
    QCOMPARE(log->linesWith(QStringLiteral("MUC 上传的数据(已解析):")).size(), replies.size());
    QVERIFY(requests.isEmpty());
    QVERIFY(frames.isEmpty());
}

void tst_MainWindowReplies::malformedRepliesAreSkippedWhole_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("logged"); // the value in the error line; Payload: the payload
    // Drops the last byte, so a channel block has fifteen bytes instead of sixteen.
    const auto shortOf = [](const QByteArray &payload) {
        return payload.left(payload.size() - 1);
    };
    QTest::newRow("channel block one short") << shortOf(channelBlock(1, 3, hex("0c05"))) << Payload;
    QTest::newRow("model check one short") << hex("7002 0000") << Payload;
    QTest::newRow("phase end one short") << hex("f001 f1") << Payload;
    QTest::newRow("reset done one short") << hex("46") << Payload;
    QTest::newRow("progress one short") << hex("4800") << Payload;
    // The block has its full length, but channel 17 lies past the master, which is channel 16. The
    // error line then names the channel instead of the payload.
    QTest::newRow("channel block for channel 17") << channelBlock(1, 17, hex("0c05")) << 17;
}

void tst_MainWindowReplies::malformedRepliesAreSkippedWhole()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, logged);
    MainWindowProbe &p = shared->probe;
    const Model before = Model::take(p);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy timers(&shared->window, &MainWindow::sigsetTime);
    QSignalSpy closes(&shared->window, &MainWindow::ThreadClose);

    p.communicationData(reply);

    QCOMPARE(Model::take(p).differenceFrom(before), QString());
    const QStringList errors = log->linesWith(QString::fromLatin1(DecoderError));
    QCOMPARE(errors.size(), 1);
    // A logged string is put in quotes by the debug stream and a number is not. The short reset
    // reply, for example, must appear as "46", quotes included.
    const QString value = logged == Payload ? QStringLiteral("\"%1\"").arg(QString::fromLatin1(reply.toHex(' ')))
                                            : QString::number(logged);
    QCOMPARE(errors.first().section(QString::fromLatin1(DecoderError), 1).trimmed(), value);
    QVERIFY(requests.isEmpty());
    QVERIFY(timers.isEmpty());
    QVERIFY(closes.isEmpty());
    QVERIFY(dialogs->messages().isEmpty());
}

void tst_MainWindowReplies::theHeartbeatReplySetsTheVersionUnlogged()
{
    MainWindowProbe &p = shared->probe;
    // The version starts at byte 4 and ends at the first zero byte, so "junk" must not become part
    // of it.
    p.communicationData(hex("41000000") + "V2.0.1" + QByteArray(1, '\0') + "junk");
    QCOMPARE(deviceVersion, QStringLiteral("V2.0.1"));
    // Four bytes are enough for a valid reply. With no text after them the version becomes empty,
    // while the three bytes fed further down are an error and keep the old one.
    p.communicationData(hex("41000000"));
    QCOMPARE(deviceVersion, QString());
    QVERIFY(log->lines().isEmpty());

    deviceVersion = QStringLiteral("kept");
    p.communicationData(hex("410000"));
    QCOMPARE(deviceVersion, QStringLiteral("kept"));
    QCOMPARE(log->linesWith(QString::fromLatin1(DecoderError)).size(), 1);
}

void tst_MainWindowReplies::theMasterLevelMovesTheFaderAndTheEditUnlessHeld()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);
    p.communicationData(channelBlock(2, 0xF0, hex("2d00")));
    QCOMPARE(p.ui().verticalSlider_Vol->value(), 45);
    QCOMPARE(p.ui().lineEdit_Main_Vol->text(), AllData::gainText60(45));
    QVERIFY(p.sendEnabled());
    // The edit gives back its stored value when it loses the focus.
    QSignalSpy values(p.ui().lineEdit_Main_Vol, &DLineEdit::RetValue);
    // Sent directly to the edit, so the case works whether or not the window really has the focus.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(p.ui().lineEdit_Main_Vol, &focusOut);
    QCOMPARE(values.size(), 1);
    // The second argument is the value the edit had stored. If the reply had changed only the
    // visible text, an older value would come back here.
    QCOMPARE(values.at(0).at(1).toInt(), 45);

    // While the user holds the fader the record still takes the new level 12, but fader and edit
    // stay at 45, so the handle is not pulled away.
    p.masterFaderPressed() = true;
    p.communicationData(channelBlock(2, 0xF0, hex("0c00")));
    QCOMPARE(channelData[MasterChannel].level, 12);
    QCOMPARE(p.ui().verticalSlider_Vol->value(), 45);
    QCOMPARE(p.ui().lineEdit_Main_Vol->text(), AllData::gainText60(45));
    QVERIFY(frames.isEmpty());
}

void tst_MainWindowReplies::aStateReportRetunesTheLinkToItsNormalPeriods()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy timers(&shared->window, &MainWindow::sigsetTime);
    // Neither FF in the first state byte nor the channel FF may retune the link. The third report
    // has a real channel and a real first byte, and only that one sets the periods to 10 and 100.
    p.communicationData(hex("4403 ff01"));
    p.communicationData(hex("44ff 0101"));
    QVERIFY(timers.isEmpty());
    p.communicationData(hex("4403 01ff"));
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.at(0), (QList<QVariant>{10, 100}));
    QCOMPARE(channelData[3].eqBypass, 1);
    QCOMPARE(channelData[3].eqMode, 1);
}

void tst_MainWindowReplies::sourcesAreShownAtOnceWithoutSending()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);
    p.communicationData(hex("10f1 0805"));
    QCOMPARE(mainSource, 8);
    QCOMPARE(mixSource, 5);
    // Sending is switched off while the boxes are set and must be on again afterwards, or later
    // choices of the user would not go out.
    QVERIFY(p.sendEnabled());
    QVERIFY(frames.isEmpty());
}

void tst_MainWindowReplies::everyQIndexSurvivesASendAndAReply()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);
    CurveBlock &curve = channelData[4].curve;
    for (int index = 0; index < BandwidthQCount; ++index) {
        // Wraps around the bands, so that every Q index finds a valid band even when there are
        // more indices than bands.
        const int band = index % BandCount;
        curve.qIndex[band] = index;
        shared->window.SenderData(0, 255, 0x20, 6, 4, band);
        QCOMPARE(frames.size(), 1);
        // The device answers with the body it was sent: channel, band, frequency, Q, gain.
        const QByteArray frame = frames.takeFirst().at(0).toByteArray();
        // Spoils the stored index, so the check passes only if the decoder turns the Q value of
        // the frame back into the same index.
        curve.qIndex[band] = -1;
        // The first four bytes of a sent frame include the command, and the body starts at 4. Its
        // seven bytes behind a new 20 form the reply.
        p.communicationData(QByteArray(1, char(0x20)) + frame.mid(4, 7));
        QCOMPARE(curve.qIndex[band], index);
    }
}

void tst_MainWindowReplies::sceneNamesSurviveASendAndAReplyInGbk_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ascii") << QStringLiteral("Rock");
    QTest::newRow("simplified") << QStringLiteral("我的场景");
    QTest::newRow("traditional") << QStringLiteral("爵士樂");
    // Seven characters of two GBK bytes each. The traditional name above fits too, since GBK also
    // covers traditional characters.
    QTest::newRow("fourteen bytes") << QStringLiteral("七个汉字的名字");
}

void tst_MainWindowReplies::sceneNamesSurviveASendAndAReplyInGbk()
{
    QFETCH(QString, name);
    MainWindowProbe &p = shared->probe;
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);
    sceneNames[3] = name;
    shared->window.SenderData(0, 255, 0x45, -1, -1, 3);
    QCOMPARE(frames.size(), 1);
    const QByteArray frame = frames.at(0).at(0).toByteArray();
    // Byte 4 is the scene number, so the name starts at byte 5.
    QCOMPARE(frame.mid(5, gbk(name).size()), gbk(name));
    sceneNames[3].clear();

    // The device answers with the scene, the name and one byte more.
    p.communicationData(QByteArray(1, char(0x45)) + frame.mid(4, frame.size() - 5) + char(0x01));
    QCOMPARE(sceneNames[3], name);
}

void tst_MainWindowReplies::aMatchingModelAsksForTheChannelBlocksAfterItsWait()
{
    MainWindowProbe &p = shared->probe;
    // A channel block that changes nothing: the phase waits for one reply less.
    p.communicationData(channelBlock(1, 3));
    QCOMPARE(p.loadPhases().expectedChannelReplies(), 16);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QElapsedTimer clock;
    clock.start();
    p.insideWait(MainWindowProbe::LoadWait,
                 [&p] { p.communicationData(hex("7002 000000") + "KV40M" + QByteArray(1, '\0') + "x"); });
    // The request comes only after a pause of at least 200 ms, and the wait does not end before
    // it.
    QVERIFY(clock.elapsed() >= 200);
    // The model text starts at byte 5 and, like the version, ends at the first zero byte, so the
    // trailing "x" is not stored.
    QCOMPARE(deviceModelText, QStringLiteral("KV40M"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), hex("55a8f0"));
    QCOMPARE(requests.at(0).at(1).toByteArray(), hex("aaa804f001f1ffe5"));
    QCOMPARE(p.loadPhases().expectedChannelReplies(), 17);
    QVERIFY(dialogs->messages().isEmpty());
}

void tst_MainWindowReplies::aWrongModelClosesTheLinkAndEndsTheRepeatsOfTheLoad()
{
    MainWindowProbe &p = shared->probe;
    int repeats = 0;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy closes(&shared->window, &MainWindow::ThreadClose);

    p.insideWait(MainWindowProbe::LoadWait, [&] {
        // The channel phase ends with none of its replies: it is asked for again.
        p.communicationData(hex("f001f100"));
        // Read inside the wait, because the mismatch that follows sets the counter back to 0. It
        // is checked afterwards, since a failing check in the lambda would leave only the lambda.
        repeats = p.loadPhases().reRequestCount();
        // Drops the repeated request, so that the empty list below means nothing was asked for
        // after the mismatch.
        requests.clear();
        p.communicationData(hex("7001 000000") + "VK320");
    });

    QCOMPARE(repeats, 1);
    QVERIFY(!p.waitDialog()->isVisible());
    QCOMPARE(closes.size(), 1);
    QVERIFY(requests.isEmpty());
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().first().text, QStringLiteral("Model mismatch!"));
    QCOMPARE(p.loadPhases().reRequestCount(), 0);
}

void tst_MainWindowReplies::aPhaseEndWithWrongStatusBytesAsksForNothing()
{
    MainWindowProbe &p = shared->probe;
    const Model before = Model::take(p);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    // The five replies have the full length of four bytes, so they are logged as parsed and not as
    // errors, but neither a request nor a counter may follow from them.
    for (const char *reply : {"f001ffff", "f002f100", "f003ffff", "f004f100", "f000ffff"})
        p.communicationData(hex(reply));
    QVERIFY(requests.isEmpty());
    QCOMPARE(Model::take(p).differenceFrom(before), QString());
    QCOMPARE(log->linesWith(QStringLiteral("MUC 上传的数据(已解析):")).size(), 5);
}

void tst_MainWindowReplies::progressEndsTheWaitOnlyWhileItRuns()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy loads(&shared->window, &MainWindow::sigSetLoad);
    // Disabled by hand to imitate the state during a wait. Progress reports that come while no
    // wait runs must not enable the window again, not even at 100.
    shared->window.setEnabled(false);
    p.communicationData(hex("480164"));
    p.communicationData(hex("480064"));
    QVERIFY(loads.isEmpty());
    QVERIFY(!shared->window.isEnabled());

    // Inside the wait's modal run, as the device reports a store.
    // The progress timer shows 0 meanwhile: its limit is 0.
    p.progressValue() = 0;
    p.progressLimit() = 0;
    QList<int> reported;
    connect(&shared->window, &MainWindow::sigSetLoad, this, [&reported](int value) {
        if (value != 0)
            reported << value;
    });
    QList<int> shown;
    // showWait() below blocks in its own event loop, so the reports are queued first and are
    // handled once that loop runs.
    QTimer::singleShot(0, &shared->window, [&] {
        // The second byte tells the kind, 1 for a delete, and the third is the percentage in hex:
        // 32 is 50 and 64 is 100. Kind 2 in the next line must be ignored.
        p.communicationData(hex("480132"));
        p.communicationData(hex("480200"));
        // Copied before the final report, which shows that 50 was passed on at once and kind 2 was
        // not.
        shown = reported;
        p.communicationData(hex("480164"));
    });
    QElapsedTimer clock;
    clock.start();
    p.showWait(QStringLiteral("deleting"), MainWindowProbe::DeleteWait);
    // After 100 the dialog stays for at least half a second before the wait ends.
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(shown, QList<int>{50});
    QCOMPARE(reported, (QList<int>{50, 100}));
    QVERIFY(shared->window.isEnabled());
    QVERIFY(!p.waitDialog()->isVisible());
    p.hideWaitAndTip();
}

void tst_MainWindowReplies::anAnswerOutsideItsOwnWaitIsOnlyLogged_data()
{
    // `wait`: what the running wait stands for; -1 no wait runs.
    QTest::addColumn<int>("wait");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray model = hex("7002 000000") + "KV40M";
    // Each reply is well formed but belongs to a different wait from the one running, or to none.
    // Progress has two kinds, so 480064 for a store must not end a delete's wait, nor 480164 a
    // store's.
    QTest::newRow("phase end, no wait") << -1 << hex("f003f100");
    QTest::newRow("model check, no wait") << -1 << model;
    QTest::newRow("reset done, no wait") << -1 << hex("4600");
    QTest::newRow("phase end in a store's wait") << int(MainWindowProbe::StoreWait) << hex("f003f100");
    QTest::newRow("model check in a delete's wait") << int(MainWindowProbe::DeleteWait) << model;
    QTest::newRow("reset done in a load's wait") << int(MainWindowProbe::LoadWait) << hex("4600");
    QTest::newRow("store progress in a delete's wait") << int(MainWindowProbe::DeleteWait) << hex("480064");
    QTest::newRow("delete progress in a store's wait") << int(MainWindowProbe::StoreWait) << hex("480164");
    QTest::newRow("store progress in a load's wait") << int(MainWindowProbe::LoadWait) << hex("480064");
    QTest::newRow("delete progress in a reset's wait") << int(MainWindowProbe::ResetWait) << hex("480132");
}

void tst_MainWindowReplies::anAnswerOutsideItsOwnWaitIsOnlyLogged()
{
    QFETCH(int, wait);
    QFETCH(QByteArray, reply);
    MainWindowProbe &p = shared->probe;
    p.progressValue() = 0;
    p.progressLimit() = 0;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy loads(&shared->window, &MainWindow::sigSetLoad);
    // Clears the log and the progress list directly before the reply, so that what opening the
    // wait produced is not counted.
    const auto feed = [&] {
        log->clear();
        loads.clear();
        p.communicationData(reply);
    };
    // Stays true for the rows without a wait, where there is no dialog to look at.
    bool waitKept = true;

    if (wait < 0)
        feed();
    else
        p.insideWait(MainWindowProbe::WaitFor(wait), [&] {
            feed();
            // Long enough for a reset's reload or the end of a progress to have come.
            QTest::qWait(600);
            waitKept = p.waitDialog()->isVisible();
        });

    QVERIFY(waitKept);
    // The reply leaves exactly one line that marks it as late, and neither a request nor a message
    // box.
    QCOMPARE(log->linesWith(QStringLiteral("MainWindow::CommunicationData late:")).size(), 1);
    QVERIFY(requests.isEmpty());
    // The bar moves only by the progress timer's 0s, never by the reply.
    QVERIFY(std::none_of(loads.cbegin(), loads.cend(), [](const QList<QVariant> &load) { return load.at(0).toInt() != 0; }));
    QVERIFY(dialogs->messages().isEmpty());
}

void tst_MainWindowReplies::factoryResetReloadsThreeSecondsLaterOnlyWhileTheWindowLives()
{
    MainWindowProbe &p = shared->probe;
    // A start value other than the 5 expected at the end, so the reload is seen to set it.
    p.progressValue() = 2;
    // Running, but not due within the test.
    p.heartbeatTimer()->start(60000);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy texts(&shared->window, &MainWindow::sigSetText);
    {
        // A second window that goes before its reload is due.
        ProbedWindow gone;
        // The reply schedules a reload, and the window is destroyed right after the wait. Its
        // three seconds run out while the wait further down is running, when nothing of that
        // window may be used any more.
        MainWindowProbe(gone.window).insideWait(MainWindowProbe::ResetWait, [&gone] {
            MainWindowProbe(gone.window).communicationData(hex("4600"));
        });
    }
    // The second window installed the program's log handler again.
    log = std::make_unique<LogCapture>();
    QElapsedTimer clock;
    qint64 reloadedAfter = 0;
    p.insideWait(MainWindowProbe::ResetWait, [&] {
        // The bar stays where the reload puts it.
        p.progressTimer()->stop();
        // A status other than 0 must not start a reload. If it did, a second request would break
        // the count of one.
        p.communicationData(hex("4601"));
        // Started just before the valid reply, so the time measured covers only the delay of the
        // reload.
        clock.start();
        p.communicationData(hex("4600"));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 6000);
        reloadedAfter = clock.elapsed();
    });

    QCOMPARE(requests.size(), 1);
    // A coarse timer of three seconds may fire up to 5 % early.
    QVERIFY(reloadedAfter >= 2850);
    QCOMPARE(requests.at(0).at(1).toByteArray(), hex("aaa804f001f1ffe5"));
    // The reload stops the heartbeat, which was started above with a long period so that it could
    // be seen running.
    QVERIFY(!p.heartbeatTimer()->isActive());
    QCOMPARE(p.progressValue(), 5);
    QCOMPARE(p.progressLimit(), 10);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("Please wait while loading the device data."));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowReplies)
#include "tst_mainwindow_replies.moc"
