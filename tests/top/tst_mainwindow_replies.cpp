#include "logcapture.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "modelsnapshot.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "share/alldata.h"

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
constexpr int None = -2;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A channel block: id, channel, the given bytes from byte 2 on, FF up to its sixteen bytes.
QByteArray channelBlock(int id, int channel, const QByteArray &from2 = QByteArray())
{
    QByteArray payload;
    payload.append(char(id));
    payload.append(char(channel));
    payload.append(from2);
    return payload.leftJustified(16, char(0xFF));
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// Everything a reply can write, and the load's counters.
struct Model : ModelSnapshot
{
    int counters[4];

    static Model take(const MainWindowProbe &probe)
    {
        Model model;
        static_cast<ModelSnapshot &>(model) = ModelSnapshot::take();
        const int counters[4] = {probe.expectedChannelReplies(), probe.expectedMixReplies(), probe.expectedEqReplies(),
                                 probe.reRequestCount()};
        std::copy(std::begin(counters), std::end(counters), model.counters);
        return model;
    }

    QString differenceFrom(const Model &other) const
    {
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

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Check)

class tst_MainWindowReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void repliesStoreWhatTheirLayoutsSay_data();
    void repliesStoreWhatTheirLayoutsSay();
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
    void aPhaseEndWithWrongStatusBytesAsksForNothing();
    void progressEndsTheWaitOnlyWhileItRuns();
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
    log = std::make_unique<LogCapture>();
    dialogs = std::make_unique<ModalDialogs>();
    languageIndex = 2;
    AllData::setLanguageTexts();
    modelIndex = 2;
}

void tst_MainWindowReplies::init()
{
    MainWindowProbe &p = shared->probe;
    p.setupModel();
    p.expectedChannelReplies() = 7;
    p.expectedMixReplies() = 8;
    p.expectedEqReplies() = 9;
    p.reRequestCount() = 0;
    p.masterFaderPressed() = false;
    p.sendEnabled() = true;
    for (QString &name : sceneNames)
        name = QStringLiteral("old");
    linkMode = gateValue = dynamicBass = workMode = mainSrcDec = bridgeMode = 1;
    {
        const QSignalBlocker blocker(p.ui().verticalSlider_Vol);
        p.ui().verticalSlider_Vol->setValue(33);
    }
    p.ui().lineEdit_Main_Vol->setText(QStringLiteral("kept"));
    log->clear();
    dialogs->clear();
}

void tst_MainWindowReplies::cleanupTestCase()
{
    dialogs.reset();
    log.reset();
    shared.reset();
}

void tst_MainWindowReplies::repliesStoreWhatTheirLayoutsSay_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Check>("check");
    const Check nothing = [](MainWindowProbe &) {};
    const auto fader = [](int value, const QString &text) {
        return Check([value, text](MainWindowProbe &p) {
            QCOMPARE(p.ui().verticalSlider_Vol->value(), value);
            QCOMPARE(p.ui().lineEdit_Main_Vol->text(), text);
        });
    };

    QTest::newRow("level alone") << QList<QByteArray>{channelBlock(1, 3, hex("0c05"))} << Change([](Model &m) {
        m.records[3].level = 125;
        m.counters[0] = 6;
    }) << nothing;
    QTest::newRow("level without its last digit") << QList<QByteArray>{channelBlock(1, 3, hex("0cff"))}
                                                  << Change([](Model &m) { m.counters[0] = 6; }) << nothing;
    QTest::newRow("level of two-digit last byte") << QList<QByteArray>{channelBlock(1, 3, hex("0117"))}
                                                  << Change([](Model &m) {
                                                         m.records[3].level = 123;
                                                         m.counters[0] = 6;
                                                     })
                                                  << nothing;
    QTest::newRow("master reply 2 moves the fader") << QList<QByteArray>{channelBlock(2, 0xF0, hex("0c00"))}
                                                    << Change([](Model &m) {
                                                           m.records[MasterChannel].level = 12;
                                                           m.counters[0] = 6;
                                                       })
                                                    << fader(12, AllData::gainText60(12));
    QTest::newRow("master reply 1 leaves the fader") << QList<QByteArray>{channelBlock(1, 0xF0, hex("0c00"))}
                                                     << Change([](Model &m) {
                                                            m.records[MasterChannel].level = 12;
                                                            m.counters[0] = 6;
                                                        })
                                                     << fader(33, QStringLiteral("kept"));
    QTest::newRow("master as channel 16, one digit") << QList<QByteArray>{channelBlock(2, 16, hex("2dff"))}
                                                     << Change([](Model &m) {
                                                            m.records[MasterChannel].level = 45;
                                                            m.counters[0] = 6;
                                                        })
                                                     << fader(33, QStringLiteral("kept"));
    QTest::newRow("channel FF is record 0") << QList<QByteArray>{channelBlock(1, 0xFF, hex("0305 0102 ffff 0304"))}
                                            << Change([](Model &m) {
                                                   m.records[0].level = 35;
                                                   m.records[0].delay = 0x0102;
                                                   m.records[0].curve.hpType = 4;
                                                   m.records[0].curve.hpSlope = 3;
                                                   m.counters[0] = 6;
                                               })
                                            << nothing;
    QTest::newRow("a word is no value only as FF FF")
        << QList<QByteArray>{channelBlock(1, 5, hex("ffff 03ff 07d0 0102 ff0f 0504 01"))} << Change([](Model &m) {
               m.records[5].delay = 0x03FF;
               m.records[5].curve.hpFreq = 2000;
               m.records[5].curve.lpFreq = 0xFF0F;
               m.records[5].curve.hpSlope = 1;
               m.records[5].curve.hpType = 2;
               m.records[5].curve.lpSlope = 5;
               m.records[5].curve.lpType = 4;
               m.records[5].phase = 1;
               m.counters[0] = 6;
           })
        << nothing;
    QTest::newRow("mute on and position 3") << QList<QByteArray>{channelBlock(1, 4, QByteArray(13, char(0xFF)) + char(0x43))}
                                            << Change([](Model &m) {
                                                   m.records[4].mute = 1;
                                                   m.records[4].position = 3;
                                                   m.counters[0] = 6;
                                               })
                                            << nothing;
    QTest::newRow("mute bits 2 and position 63 change nothing")
        << QList<QByteArray>{channelBlock(1, 4, QByteArray(13, char(0xFF)) + char(0xBF))}
        << Change([](Model &m) { m.counters[0] = 6; }) << nothing;
    QTest::newRow("master muted shows the red button")
        << QList<QByteArray>{channelBlock(1, 0xF0, QByteArray(13, char(0xFF)) + char(0x45))} << Change([](Model &m) {
               m.records[MasterChannel].mute = 1;
               m.records[MasterChannel].position = 5;
               m.counters[0] = 6;
           })
        << Check([](MainWindowProbe &p) {
               QVERIFY(p.ui().toolButton_Mute->styleSheet().startsWith(QStringLiteral("background-color: qlineargradient")));
               QCOMPARE(p.ui().toolButton_Mute->icon().pixmap(16).toImage(),
                        QIcon(QStringLiteral(":/prefix/image/mute_ON.png")).pixmap(16).toImage());
           });
    QTest::newRow("band selector 0x57: bands 14 and 15")
        << QList<QByteArray>{hex("2002 57 0100 0898 78 4e20 0194 f0")} << Change([](Model &m) {
               CurveBlock &c = m.records[2].curve;
               c.freq[14] = 256;
               c.qIndex[14] = 60;
               c.gain[14] = 0x78;
               c.freq[15] = 20000;
               c.qIndex[15] = 295;
               c.gain[15] = 0xF0;
               m.counters[2] = 8;
           })
        << nothing;
    QTest::newRow("band selector 0x5F: band 30") << QList<QByteArray>{hex("2002 5f 03e8 70b3 00")} << Change([](Model &m) {
        CurveBlock &c = m.records[2].curve;
        c.freq[30] = 1000;
        c.qIndex[30] = 0;
        c.gain[30] = 0;
        m.counters[2] = 8;
    }) << nothing;
    QTest::newRow("band selector 0x30: bands 0 and 1")
        << QList<QByteArray>{hex("2007 30 0010 0898 01 0011 0898 02")} << Change([](Model &m) {
               CurveBlock &c = m.records[7].curve;
               c.freq[0] = 16;
               c.gain[0] = 1;
               c.freq[1] = 17;
               c.gain[1] = 2;
               m.counters[2] = 8;
           })
        << nothing;
    QTest::newRow("band channel FF counts and stores nothing") << QList<QByteArray>{hex("20ff 05 0010 0898 01")}
                                                               << Change([](Model &m) { m.counters[2] = 8; }) << nothing;
    QTest::newRow("second mixer group in its input order")
        << QList<QByteArray>{hex("1101 02 102030405060")} << Change([](Model &m) {
               const int inputs[6] = {12, 13, 14, 15, 10, 11};
               for (int i = 0; i < 6; ++i)
                   m.records[2].mix[inputs[i]] = quint8(0x10 * (i + 1));
               m.counters[1] = 7;
           })
        << nothing;
    QTest::newRow("first mixer group for every shown channel")
        << QList<QByteArray>{hex("1000 f0 01ff03040506070809ff")} << Change([](Model &m) {
               for (int ch = 0; ch < channelCount; ++ch) {
                   for (int input : {0, 2, 3, 4, 5, 6, 7, 8})
                       m.records[ch].mix[input] = quint8(input + 1);
               }
               m.counters[1] = 7;
           })
        << nothing;
    QTest::newRow("second mixer group per shown channel") << QList<QByteArray>{[] {
        QByteArray payload = hex("1001f0");
        for (int ch = 0; ch < 16; ++ch)
            payload += QByteArray(6, char(ch));
        return payload;
    }()} << Change([](Model &m) {
        for (int ch = 0; ch < 16; ++ch) {
            for (int input = 10; input < 16; ++input)
                m.records[ch].mix[input] = quint8(ch);
        }
        m.counters[1] = 7;
    }) << nothing;
    QTest::newRow("sources") << QList<QByteArray>{hex("10f1 06fe")} << Change([](Model &m) {
        m.settings[6] = 6;
        m.settings[7] = 254;
        m.counters[1] = 7;
    }) << nothing;
    QTest::newRow("other mixer group only counts") << QList<QByteArray>{hex("1007")}
                                                   << Change([](Model &m) { m.counters[1] = 7; }) << nothing;
    QTest::newRow("sync") << QList<QByteArray>{hex("1609 ff01"), hex("160a 00ff")}
                          << Change([](Model &m) { m.records[9].sync = 1; }) << nothing;
    QTest::newRow("equaliser state and mode") << QList<QByteArray>{hex("440b 0001")} << Change([](Model &m) {
        m.records[11].eqBypass = 0;
        m.records[11].eqMode = 1;
    }) << nothing;
    QTest::newRow("equaliser mode alone") << QList<QByteArray>{hex("440b ff01")}
                                          << Change([](Model &m) { m.records[11].eqMode = 1; }) << nothing;
    QTest::newRow("settings") << QList<QByteArray>{hex("42ff ffff 02 30 00 ff 50 ff ff 00")} << Change([](Model &m) {
        m.settings[0] = 2;
        m.settings[1] = 0x30;
        m.settings[2] = 0;
        m.settings[4] = 0x50;
        m.settings[5] = 0;
    }) << nothing;
    QTest::newRow("default output positions") << QList<QByteArray>{hex("42ff ffff ffff ffff ff01 ffff")}
                                              << Change([](Model &m) {
                                                     const int positions[9] = {22, 23, 6, 12, 14, 17, 13, 16, 21};
                                                     for (int ch = 0; ch < 9; ++ch)
                                                         m.records[ch].position = quint8(positions[ch]);
                                                 })
                                              << nothing;
    QTest::newRow("all positions off") << QList<QByteArray>{channelBlock(1, 12, QByteArray(13, char(0xFF)) + char(0x09)),
                                                            channelBlock(1, 0xF0, QByteArray(13, char(0xFF)) + char(0x02)),
                                                            hex("42ff ffff ffff ffff ff02 ffff")}
                                       << Change([](Model &m) { m.counters[0] = 5; }) << nothing;
    QTest::newRow("scene event out of range changes no scene") << QList<QByteArray>{hex("4206 ffff ffff ffff ffff ffff")}
                                                               << Change([](Model &) {}) << nothing;
    QTest::newRow("scene name without padding and last byte")
        << QList<QByteArray>{hex("4502") + "Car" + QByteArray(11, '\0') + "X"}
        << Change([](Model &m) { m.names[2] = QStringLiteral("Car"); }) << nothing;
    QTest::newRow("zero bytes inside a name are left out") << QList<QByteArray>{hex("4500") + "A" + QByteArray(1, '\0') + "B" + "\x01"}
                                                           << Change([](Model &m) { m.names[0] = QStringLiteral("AB"); })
                                                           << nothing;
    QTest::newRow("empty scene name") << QList<QByteArray>{hex("4505 07")} << Change([](Model &m) { m.names[5].clear(); })
                                      << nothing;
    QTest::newRow("scene FF names nothing") << QList<QByteArray>{hex("45ff") + "Car" + "\x01"} << Change([](Model &) {}) << nothing;
    QTest::newRow("unknown reply id only logs") << QList<QByteArray>{hex("99 0102")} << Change([](Model &) {}) << nothing;
}

void tst_MainWindowReplies::repliesStoreWhatTheirLayoutsSay()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(Change, change);
    QFETCH(Check, check);
    MainWindowProbe &p = shared->probe;
    Model expected = Model::take(p);
    change(expected);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);

    for (const QByteArray &reply : replies)
        p.communicationData(reply);

    QCOMPARE(Model::take(p).differenceFrom(expected), QString());
    check(p);
    QVERIFY(log->linesWith(QString::fromLatin1(DecoderError)).isEmpty());
    QCOMPARE(log->linesWith(QStringLiteral("MUC 上传的数据(已解析):")).size(), replies.size());
    QVERIFY(requests.isEmpty());
    QVERIFY(frames.isEmpty());
}

void tst_MainWindowReplies::malformedRepliesAreSkippedWhole_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("logged"); // the value in the error line; Payload: the payload; None: no line
    const auto shortOf = [](const QByteArray &payload) {
        return payload.left(payload.size() - 1);
    };
    QTest::newRow("channel block one short") << shortOf(channelBlock(1, 3, hex("0c05"))) << Payload;
    QTest::newRow("first mixer group one short") << shortOf(hex("1000 02 01020304050607080910")) << Payload;
    QTest::newRow("second mixer group one short") << shortOf(hex("1101 02 010203040506")) << Payload;
    QTest::newRow("second mixer group for all one short") << shortOf(hex("1101 f0") + QByteArray(6 * 16, '\1')) << Payload;
    QTest::newRow("sources one short") << hex("10f1 04") << Payload;
    QTest::newRow("mixer reply without its group") << hex("10") << Payload;
    QTest::newRow("band one short") << hex("2002 05 0010 0898") << Payload;
    QTest::newRow("two bands one short") << hex("2002 50 0010 0898 01 0011 0898") << Payload;
    QTest::newRow("all bands one short") << shortOf(hex("2002 a0") + QByteArray(5 * 31, '\1')) << Payload;
    QTest::newRow("band reply without its selector") << hex("2002") << Payload;
    QTest::newRow("sync one short") << hex("1602 ff") << Payload;
    QTest::newRow("equaliser state one short") << hex("4402 01") << Payload;
    QTest::newRow("settings one short") << shortOf(hex("42ff ffff 02 30 00 01 50 ff ff 00")) << Payload;
    QTest::newRow("scene name one short") << hex("4502") << Payload;
    QTest::newRow("model check one short") << hex("7002 0000") << Payload;
    QTest::newRow("phase end one short") << hex("f001 f1") << Payload;
    QTest::newRow("reset done one short") << hex("46") << Payload;
    QTest::newRow("progress one short") << hex("4800") << Payload;
    QTest::newRow("channel block for channel 17") << channelBlock(1, 17, hex("0c05")) << 17;
    QTest::newRow("channel block for channel F1") << channelBlock(2, 0xF1, hex("0c05")) << 0xF1;
    QTest::newRow("first mixer group for channel 17") << hex("1000 11 01020304050607080910") << 17;
    QTest::newRow("second mixer group for channel 17") << hex("1101 11 010203040506") << 17;
    QTest::newRow("band for channel 17") << hex("2011 05 0010 0898 01") << 17;
    QTest::newRow("band for channel F0") << hex("20f0 05 0010 0898 01") << 0xF0;
    QTest::newRow("sync for channel 17") << hex("1611 ff01") << 17;
    QTest::newRow("sync for channel F0") << hex("16f0 ff01") << 0xF0;
    QTest::newRow("sync for channel FF") << hex("16ff ff01") << 0xFF;
    QTest::newRow("equaliser state for channel 17") << hex("4411 0101") << 17;
    QTest::newRow("equaliser state for channel F0") << hex("44f0 0101") << 0xF0;
    QTest::newRow("scene name for scene 6") << hex("4506") + "Car" + "\x01" << 6;
    QTest::newRow("scene name for scene 40") << hex("4528") + "Car" + "\x01" << 40;
    QTest::newRow("unknown reply id") << hex("99 0102") << None;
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
    if (logged == None) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        const QString value = logged == Payload ? QStringLiteral("\"%1\"").arg(QString::fromLatin1(reply.toHex(' ')))
                                                : QString::number(logged);
        QCOMPARE(errors.first().section(QString::fromLatin1(DecoderError), 1).trimmed(), value);
    }
    QVERIFY(requests.isEmpty());
    QVERIFY(timers.isEmpty());
    QVERIFY(closes.isEmpty());
    QVERIFY(dialogs->messages().isEmpty());
}

void tst_MainWindowReplies::theHeartbeatReplySetsTheVersionUnlogged()
{
    MainWindowProbe &p = shared->probe;
    p.communicationData(hex("41000000") + "V2.0.1" + QByteArray(1, '\0') + "junk");
    QCOMPARE(deviceVersion, QStringLiteral("V2.0.1"));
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
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(p.ui().lineEdit_Main_Vol, &focusOut);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(1).toInt(), 45);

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
    QVERIFY(p.sendEnabled());
    QVERIFY(frames.isEmpty());
}

void tst_MainWindowReplies::everyQIndexSurvivesASendAndAReply()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy frames(&shared->window, &MainWindow::CommunicationWriteIO);
    CurveBlock &curve = channelData[4].curve;
    for (int index = 0; index < BandwidthQCount; ++index) {
        const int band = index % BandCount;
        curve.qIndex[band] = index;
        shared->window.SenderData(0, 255, 0x20, 6, 4, band);
        QCOMPARE(frames.size(), 1);
        // The device answers with the body it was sent: channel, band, frequency, Q, gain.
        const QByteArray frame = frames.takeFirst().at(0).toByteArray();
        curve.qIndex[band] = -1;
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
    QCOMPARE(frame.mid(5, gbk(name).size()), gbk(name));
    sceneNames[3].clear();

    // The device answers with the scene, the name and one byte more.
    p.communicationData(QByteArray(1, char(0x45)) + frame.mid(4, frame.size() - 5) + char(0x01));
    QCOMPARE(sceneNames[3], name);
}

void tst_MainWindowReplies::aMatchingModelAsksForTheChannelBlocksAfterItsWait()
{
    MainWindowProbe &p = shared->probe;
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QElapsedTimer clock;
    clock.start();
    p.communicationData(hex("7002 000000") + "KV40M" + QByteArray(1, '\0') + "x");
    QVERIFY(clock.elapsed() >= 200);
    QCOMPARE(deviceModelText, QStringLiteral("KV40M"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), hex("55a8f0"));
    QCOMPARE(requests.at(0).at(1).toByteArray(), hex("aaa804f001f1ffe5"));
    QCOMPARE(p.expectedChannelReplies(), 17);
    QVERIFY(dialogs->messages().isEmpty());
}

void tst_MainWindowReplies::aPhaseEndWithWrongStatusBytesAsksForNothing()
{
    MainWindowProbe &p = shared->probe;
    const Model before = Model::take(p);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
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
    QTimer::singleShot(0, &shared->window, [&] {
        p.communicationData(hex("480132"));
        p.communicationData(hex("480200"));
        shown = reported;
        p.communicationData(hex("480164"));
    });
    QElapsedTimer clock;
    clock.start();
    p.showWait(QStringLiteral("saving"));
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(shown, QList<int>{50});
    QCOMPARE(reported, (QList<int>{50, 100}));
    QVERIFY(shared->window.isEnabled());
    QVERIFY(!p.waitDialog()->isVisible());
    p.hideWaitAndTip();
}

void tst_MainWindowReplies::factoryResetReloadsThreeSecondsLaterOnlyWhileTheWindowLives()
{
    MainWindowProbe &p = shared->probe;
    p.progressValue() = 2;
    // Running, but not due within the test.
    p.heartbeatTimer()->start(60000);
    QSignalSpy requests(&shared->window, &MainWindow::CommunicationWrite);
    QSignalSpy texts(&shared->window, &MainWindow::sigSetText);
    {
        // A second window that goes before its reload is due.
        ProbedWindow gone;
        MainWindowProbe(gone.window).communicationData(hex("4600"));
    }
    // The second window installed the program's log handler again.
    log = std::make_unique<LogCapture>();
    p.communicationData(hex("4601"));
    QElapsedTimer clock;
    clock.start();
    p.communicationData(hex("4600"));

    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 6000);
    // A coarse timer of three seconds may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= 2850);
    QCOMPARE(requests.at(0).at(1).toByteArray(), hex("aaa804f001f1ffe5"));
    QVERIFY(!p.heartbeatTimer()->isActive());
    QCOMPARE(p.progressValue(), 5);
    QCOMPARE(p.progressLimit(), 10);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("Please wait while loading the device data."));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowReplies)
#include "tst_mainwindow_replies.moc"
