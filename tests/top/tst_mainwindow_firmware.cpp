/*
 * Exercises the main window's firmware upgrade, from the refusal of an unsuitable image to the
 * reload after the device restarts. Cases without a device poke signals and slots of one shared
 * window that is cut off from the link; the others run a LoadedWindow against a DeviceFirmware,
 * which asks for the image slice by slice and can be told to misbehave. What the window emits is
 * written as text into one event list, and the expected lists are built in the same text form, so
 * a comparison covers content and order together. Dialog answers are registered before the upgrade
 * is triggered, because the trigger returns only once the modal dialogs have ended.
 */
#include "commandframes.h"
#include "devicefirmware.h"
#include "firmwareupgrade.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "hidapidouble.h"
#include "communication/usbdevicewatcher.h"
#include "share/alldata.h"
#include "share/firmwaretransfer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <memory>

using communication::CommunicationThread;
using FirmwareUpgrade::chooseAndUpdate;
using FirmwareUpgrade::imageFile;
using FirmwareUpgrade::labelText;
using FirmwareUpgrade::slicesSent;
using FirmwareUpgrade::Succeeded;

namespace {

// Bytes in one chunk. A chunk goes out as three slices of 50, 50 and 28 bytes, and an image's size
// must equal its chunk count times this value for a start to be accepted.
constexpr int ChunkSize = 128;
const QString DeviceNode = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/0003:28E9:128A.0001/hidraw/hidraw0");

// Cuts the image in steps of ChunkSize, so 512 bytes give 4 chunks. A size that is no multiple
// leaves a shorter last chunk, since mid() stops at the end of the data; the callers pass a filled
// image, which leaves no such rest. An empty image gives an empty list.
QList<QByteArray> chunksOf(const QByteArray &image)
{
    QList<QByteArray> chunks;
    for (int at = 0; at < image.size(); at += ChunkSize)
        chunks << image.mid(at, ChunkSize);
    return chunks;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Must stay the same text form that record() produces, because expected and recorded writes are
// compared as strings.
QString write(const QByteArray &key, const QByteArray &frame)
{
    return QStringLiteral("write %1 %2").arg(hex(key), hex(frame));
}

// Takes the bare message body, from its 23 id on; the framing is added here, so a body that is
// already framed has to go through write() instead.
QString firmwareWrite(const QByteArray &body)
{
    return write(QByteArray::fromHex("55a823"), CommandFrames::frame(body));
}

// The numbers a log line ends with, for every line that holds text.
QList<int> loggedNumbers(const LogCapture &log, const QString &text)
{
    // Takes the text after the last space of a matching line. toInt() yields 0 when that is not a
    // number, so a line with another ending shows up as a 0 in the list and is not dropped.
    QList<int> numbers;
    for (const QString &line : log.linesWith(text))
        numbers << line.section(QLatin1Char(' '), -1).toInt();
    return numbers;
}

// The frames, progress and texts of a whole upgrade of this filled image, in their order.
QStringList upgradeEvents(const QByteArray &whole)
{
    // Whole division, so the image has to be filled to full chunks first; a partial last chunk
    // would be left out of the expectation.
    const int chunks = whole.size() / ChunkSize;
    // The count goes out high byte first, as the chunk index does below: 4 chunks give 00 04, and
    // 300 would give 01 2c, as char() keeps the low 8 bits.
    QStringList expected{firmwareWrite(QByteArray::fromHex("23010001")),
                         firmwareWrite(QByteArray::fromHex("2302") + char(chunks / 256) + char(chunks))};
    for (int index = 0; index < chunks; ++index) {
        const QByteArray chunk = whole.mid(index * ChunkSize, ChunkSize);
        // Offsets 0 to 49, 50 to 99 and 100 to 127. The last slice is the short one with 28 bytes,
        // and it is sent at that length without padding.
        const QByteArray slices[3] = {chunk.left(50), chunk.mid(50, 50), chunk.mid(100)};
        for (int slice = 0; slice < 3; ++slice) {
            const QByteArray head = QByteArray::fromHex("2303") + char(index / 256) + char(index) + char(slice);
            // Progress follows the chunk, not the slice, and is rounded down: with 4 chunks the
            // values are 0, 25, 50 and 75, three times each. 100 is therefore not reached in this
            // loop and comes as an event of its own afterwards.
            expected << firmwareWrite(head + slices[slice]) << QStringLiteral("load %1").arg(index * 100 / chunks);
        }
    }
    // The closing order matters: the end frame goes out after the last progress value, then the
    // final frame under its own key, and only then the success text, the closing of the wait and
    // the return to the 10 and 100 ms times. The final frame is given complete, so it skips
    // firmwareWrite().
    expected << QStringLiteral("load 100") << firmwareWrite(QByteArray::fromHex("230101bb"))
             << write(QByteArray::fromHex("55a8ff"), QByteArray::fromHex("aaa804230102aad4"))
             << QStringLiteral("text The file was written successfully,\nPlease wait for the upgrade to complete......")
             << QStringLiteral("close") << QStringLiteral("time 10 100");
    return expected;
}

// 6 KB: the stream is still running when a late request comes.
QByteArray sixKilobyteImage()
{
    // The appended bytes are the low 8 bits of 13 times their offset. Neighbouring slices and
    // chunks thus differ, while the pattern repeats after 256 bytes, so appended chunks two apart
    // carry the same bytes.
    QByteArray image = DeviceFirmware::modelImage();
    for (int at = image.size(); at < 6000; ++at)
        image.append(char(at * 13));
    return image;
}

// The device's fault a row names, at a slice position, with its time in ms.
void setFault(DeviceFirmware &firmware, const QString &fault, int position, int ms)
{
    // A name without a branch, such as "none", leaves the device without a fault. Not every fault
    // uses both numbers: "refused" and "back" ignore the time, "twice" and "end lost" ignore the
    // position. A new fault name in a data table needs its branch here, or its row would run as a
    // faultless upgrade.
    if (fault == QLatin1String("refused"))
        firmware.setRefused(position);
    else if (fault == QLatin1String("always refused"))
        firmware.setRefused(position, -1);
    else if (fault == QLatin1String("back"))
        firmware.setAskedBack(position);
    else if (fault == QLatin1String("early"))
        firmware.setAskedEarly(position, ms);
    else if (fault == QLatin1String("skipped"))
        firmware.setSkipped(position, ms);
    else if (fault == QLatin1String("twice"))
        firmware.setEachRequestTwice(ms);
    else if (fault == QLatin1String("repeated"))
        firmware.setRepeated(position, ms);
    else if (fault == QLatin1String("held"))
        firmware.setHeldBack(position, ms);
    else if (fault == QLatin1String("end lost"))
        firmware.setEndLost(ms);
}

} // namespace

// The shared window lives for the whole run and must be brought back to rest between tests, which
// init() and cleanup() do. A LoadedWindow is local to its test and takes its connections with it.
// Both kinds report into the same event list, and a LoadedWindow does so only after record() was
// called for it.
class tst_MainWindowFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void startIsRefusedForAnImageTheCountCannotCarry_data();
    void startIsRefusedForAnImageTheCountCannotCarry();
    void firmwareMessagesOutsideTheirFormOrTransferChangeNothing_data();
    void firmwareMessagesOutsideTheirFormOrTransferChangeNothing();
    void theRebootWaitCountsOneToSixDotsOverAndOver();
    void theModeButtonFlashesThreeTimesThenStops();
    void aWholeUpgradeRunsFromTheDialogToTheReloadAfterTheRestart();
    void aLinkLostMidTransferEndsItAndTheNextUpgradeRunsWhole();
    void theDeviceGetsTheWholeImageInTheFramesItsRequestsCallFor_data();
    void theDeviceGetsTheWholeImageInTheFramesItsRequestsCallFor();
    void aDeviceThatStopsAskingBeforeTheWholeImageWentEndsWithTheFailureMessage_data();
    void aDeviceThatStopsAskingBeforeTheWholeImageWentEndsWithTheFailureMessage();
    void aWaitThatClosesByItselfEndsTheUpgradeWithTheFailureMessage();
    void aDeviceLeavingOnceTheFinalIsWrittenLeavesTheSuccessMessageAlone();

private:
    // Records what the window hands on, as one list in the order it happens.
    void record(MainWindow &window);

    // A window of its own for the cases without a device; it never meets the link.
    std::unique_ptr<ProbedWindow> shared;
    // Text lines such as "load 25", "close" or "start 28e9 128a". One list for all the signals is
    // what lets a test check the order between a frame and a progress value.
    QStringList events;
};

void tst_MainWindowFirmware::initTestCase()
{
    // The texts compared in the tests are English, so the language is chosen and its texts are set
    // before the window is built.
    languageIndex = 2;
    AllData::setLanguageTexts();
    shared = std::make_unique<ProbedWindow>();
    CommunicationThread *link = CommunicationThread::getInstance();
    // Both directions are cut: frames the shared window emits go to the recorder without reaching
    // the link, and what the link reports in the tests with a device does not disturb the shared
    // window.
    QObject::disconnect(&shared->window, nullptr, link, nullptr);
    QObject::disconnect(link, nullptr, &shared->window, nullptr);
    record(shared->window);
}

void tst_MainWindowFirmware::cleanupTestCase()
{
    // A widget has to be destroyed while the application object still exists, so the window goes
    // here and does not wait for the test object's own end.
    shared.reset();
}

void tst_MainWindowFirmware::init()
{
    // The chunks and the size are globals that outlive a test, and a row that expects a start
    // leaves its transfer running. Without this reset the next row would begin with old image
    // data, old events or a transfer under way.
    events.clear();
    firmwareChunks.clear();
    firmwareSize = 0;
    // As a lost link ends a transfer.
    shared->probe.showConnectionState(false);
}

void tst_MainWindowFirmware::cleanup()
{
    // A visible message or a running dot timer of the shared window would otherwise reach into the
    // following test.
    shared->probe.tipDialog()->hide();
    shared->probe.rebootTimer()->stop();
}

void tst_MainWindowFirmware::record(MainWindow &window)
{
    // Call it once per window; a second call would enter its signals twice. For a LoadedWindow it
    // comes after the connection is up, so that the loading traffic stays out of the list.
    connect(&window, &MainWindow::CommunicationWrite, this, [this](const QByteArray &key, const QByteArray &frame) {
        // The heartbeat runs until the transfer starts.
        if (key != CommandFrames::HeartbeatKey)
            events << write(key, frame);
    });
    connect(&window, &MainWindow::sigSetLoad, this, [this](int value) { events << QStringLiteral("load %1").arg(value); });
    connect(&window, &MainWindow::sigSetText, this, [this](const QString &text) { events << QStringLiteral("text ") + text; });
    connect(&window, &MainWindow::ThreadClose, this, [this] { events << QStringLiteral("close"); });
    connect(&window, &MainWindow::sigsetTime, this,
            [this](int readMs, int writeMs) { events << QStringLiteral("time %1 %2").arg(readMs).arg(writeMs); });
    // The signal is overloaded, so the two-number form is picked explicitly. The ids are written
    // in hex without padding, which gives "start 28e9 128a" for the test device.
    connect(&window, qOverload<quint16, quint16>(&MainWindow::CommunicationStart), this,
            [this](quint16 vid, quint16 pid) { events << QStringLiteral("start %1 %2").arg(vid, 0, 16).arg(pid, 0, 16); });
}

void tst_MainWindowFirmware::startIsRefusedForAnImageTheCountCannotCarry_data()
{
    // A start needs at least one chunk and a size of exactly chunks times 128. Neither byte of the
    // count may be 255: 65280 is ff00 and is refused, 65279 would be feff, so 65278, which is
    // fefe, is the largest count that starts.
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("starts");
    QTest::newRow("no chunk") << 0 << 0 << false;
    QTest::newRow("size of more chunks") << 4 << 1024 << false;
    QTest::newRow("size of fewer chunks") << 4 << 256 << false;
    QTest::newRow("count with a byte of 255") << 65280 << 65280 * ChunkSize << false;
    QTest::newRow("largest count") << 65278 << 65278 * ChunkSize << true;
    QTest::newRow("two chunks") << 2 << 256 << true;
}

void tst_MainWindowFirmware::startIsRefusedForAnImageTheCountCannotCarry()
{
    // Emits the dialog's start signal directly, with the globals filled by hand, so no file has to
    // be chosen and counts can be tried that a small image would not reach.
    QFETCH(int, chunks);
    QFETCH(int, size);
    QFETCH(bool, starts);
    MainWindowProbe &probe = shared->probe;
    for (int i = 0; i < chunks; ++i)
        firmwareChunks << QByteArray(ChunkSize, char(i));
    firmwareSize = size;
    // Started here so that both outcomes show: an accepted start has to stop the heartbeat, a
    // refused one has to leave it running.
    probe.heartbeatTimer()->start(2000);
    LogCapture log;

    emit probe.updateDialog()->UpDate_Start();

    // An accepted start writes the start frame and nothing more; the count waits for the device's
    // ready message. A refused one only sets the times back to 10 and 100 ms.
    QCOMPARE(events, starts ? QStringList{firmwareWrite(QByteArray::fromHex("23010001"))}
                            : QStringList{QStringLiteral("time 10 100")});
    QCOMPARE(probe.firmwareTransfer().isRunning(), starts);
    QCOMPARE(probe.heartbeatTimer()->isActive(), !starts);
    QCOMPARE(log.linesWith(QStringLiteral("MainWindow::onUpDate_Start Error:")).count(), starts ? 0 : 1);
    // After a refused start the timer is still running and would tick on into later tests.
    probe.heartbeatTimer()->stop();
}

void tst_MainWindowFirmware::firmwareMessagesOutsideTheirFormOrTransferChangeNothing_data()
{
    // The number after "Error:" is the payload's length in bytes: 3 for 230100, 1 for the id
    // alone, 4 for the short request. An empty text in the last column means that the log is not
    // checked for that row.
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("logged");
    const QString ignored = QStringLiteral("0x23 未在升级");
    const QString tooShort = QStringLiteral("MainWindow::CommunicationData Error: 3");
    QTest::newRow("ready while idle") << false << DeviceFirmware::Ready << ignored;
    QTest::newRow("request while idle") << false << DeviceFirmware::request(0, 0) << ignored;
    QTest::newRow("end request while idle") << false << DeviceFirmware::request(4, 0) << ignored;
    QTest::newRow("written while idle") << false << DeviceFirmware::Written << ignored;
    QTest::newRow("short while idle") << false << QByteArray::fromHex("230100") << tooShort;
    QTest::newRow("id alone") << false << QByteArray::fromHex("23") << QStringLiteral("MainWindow::CommunicationData Error: 1");
    QTest::newRow("short request") << true << QByteArray::fromHex("23030001")
                                   << QStringLiteral("MainWindow::CommunicationData Error: 4");
    QTest::newRow("short status") << true << QByteArray::fromHex("230101") << tooShort;
    QTest::newRow("other status") << true << QByteArray::fromHex("23010003") << QString();
    QTest::newRow("count from the device") << true << QByteArray::fromHex("23020004") << QString();
}

void tst_MainWindowFirmware::firmwareMessagesOutsideTheirFormOrTransferChangeNothing()
{
    // Hands the payload to the window as if the link had delivered it, then checks that no event,
    // no dialog and no change of the transfer state follows.
    QFETCH(bool, running);
    QFETCH(QByteArray, payload);
    QFETCH(QString, logged);
    MainWindowProbe &probe = shared->probe;
    firmwareChunks = chunksOf(DeviceFirmware::filled(DeviceFirmware::modelImage()));
    firmwareSize = 512;
    // The start signal alone makes the transfer count as running. Its own start frame is then
    // removed, so that the empty list expected below stands for the payload's effect.
    if (running) {
        emit probe.updateDialog()->UpDate_Start();
        events.clear();
    }
    LogCapture log;
    // A modal dialog opened by the message would be ended here, and noticed.
    bool dialogOpened = false;
    // A modal dialog would block the call below in its own event loop. The timer fires inside that
    // loop and ends the dialog, so the test fails on the flag instead of hanging.
    QTimer::singleShot(0, this, [&dialogOpened] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            dialog->done(-1);
        }
    });

    // The slot is called by name through the meta-object. Window and test share a thread, so the
    // call is direct and its effects are there when it returns.
    QVERIFY(QMetaObject::invokeMethod(&shared->window, "CommunicationData", Q_ARG(QByteArray, payload)));
    // Without a dialog the timer has not fired yet. It has to do so while the flag it refers to
    // still exists, and the wait gives it the chance.
    QTest::qWait(10);

    QCOMPARE(events, QStringList());
    QVERIFY(!dialogOpened);
    QCOMPARE(probe.firmwareTransfer().isRunning(), running);
    if (!logged.isEmpty())
        QCOMPARE(log.linesWith(logged).count(), 1);
}

void tst_MainWindowFirmware::theRebootWaitCountsOneToSixDotsOverAndOver()
{
    // Calls the tick slot directly, so eight seconds of dots take no time.
    MainWindowProbe &probe = shared->probe;
    QSignalSpy texts(&shared->window, &MainWindow::sigTipSetText);
    // The count is kept by the window between waits, so it is set back for the first tick to give
    // one dot. Ticks 1 to 6 give one to six dots, tick 7 starts again with one.
    probe.rebootCount() = 0;

    for (int tick = 0; tick < 8; ++tick)
        (shared->window.*MainWindowProbe::timeReboot)();

    QStringList dots;
    // mid() cuts by length without looking at what it removes, so the success text itself is
    // checked separately on the first entry.
    for (const QList<QVariant> &text : texts)
        dots << text.at(0).toString().mid(Succeeded.size());
    QCOMPARE(dots, (QStringList{".", "..", "...", "....", ".....", "......", ".", ".."}));
    QVERIFY(texts.at(0).at(0).toString().startsWith(Succeeded));
}

void tst_MainWindowFirmware::theModeButtonFlashesThreeTimesThenStops()
{
    // Six ticks alternate between red and no style, which makes three flashes; by the seventh the
    // style stays empty and the timer is off.
    MainWindowProbe &probe = shared->probe;
    QPushButton *mode = probe.ui().pushButton_Mode;
    const QString red = QStringLiteral("QPushButton{background-color: rgba(200, 0, 0, 50);}");
    probe.flashCount() = 0;
    // The timer runs only so that its stop can be seen; the ticks come from the direct calls
    // below.
    probe.flashTimer()->start(1000);
    QStringList styles;

    for (int tick = 0; tick < 7; ++tick) {
        (shared->window.*MainWindowProbe::onTimeoutFlash)();
        styles << mode->styleSheet();
    }

    QCOMPARE(styles, (QStringList{red, QString(), red, QString(), red, QString(), QString()}));
    QVERIFY(!probe.flashTimer()->isActive());
}

void tst_MainWindowFirmware::aWholeUpgradeRunsFromTheDialogToTheReloadAfterTheRestart()
{
    // Follows one upgrade of the small image through all its stages: dialogs, frames, success
    // message, restart of the device, reconnect and reload.
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    MainWindowProbe &probe = w.probe();
    record(w.window());
    const QByteArray image = DeviceFirmware::modelImage();
    chooseAndUpdate(w.dialogs(), imageFile(image));
    QString writingText;
    // The label is read at the first progress value, because the success text arrives later by
    // another signal and the wait is closed by the time the trigger returns.
    connect(&w.window(), &MainWindow::sigSetLoad, this, [&] {
        if (writingText.isEmpty())
            writingText = labelText(probe.waitDialog(), "label");
    });
    QString title, text, linkInTheMessage;
    bool rebootWaitRuns = false, dialogsClosed = false, transferEnded = false;
    const int heartbeatsBefore = w.device().heartbeats();
    QElapsedTimer arrival;
    // The state is gathered while the message is open, since the arrival of the device closes it
    // and stops the dot timer. The answer then plays the restart itself, which is what lets the
    // trigger return.
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        title = labelText(tip, "label_tip");
        text = labelText(tip, "label_text");
        linkInTheMessage = w.linkShown();
        rebootWaitRuns = probe.rebootTimer()->isActive() && probe.rebootTimer()->interval() == 1000;
        dialogsClosed = !probe.waitDialog()->isVisible() && !probe.updateDialog()->isVisible();
        transferEnded = !probe.firmwareTransfer().isRunning() && w.window().isEnabled();
        // The device restarts; it is on USB again when udev reports its node.
        QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
        firmware.finishRestart();
        arrival.start();
        probe.deviceWatcher()->nodeAdded(DeviceNode, QStringLiteral("0003:000028E9:0000128A"), QStringLiteral("1"));
    });

    probe.actionFirmware()->trigger();

    // The arrival closed the message, stopped the dots and asked for the link 500 ms later.
    QVERIFY(arrival.elapsed() >= 500);
    QVERIFY(!probe.tipDialog()->isVisible());
    QVERIFY(!probe.rebootTimer()->isActive());
    const QByteArray whole = DeviceFirmware::filled(image);
    // The start request splits the list: what lies before it must be the upgrade exactly, what
    // follows belongs to the reconnect.
    const int restart = events.indexOf(QStringLiteral("start 28e9 128a"));
    QVERIFY(restart > 0);
    QCOMPARE(events.mid(0, restart), upgradeEvents(whole));
    QCOMPARE(firmware.image(), whole);
    QCOMPARE(writingText, QStringLiteral("Update file is being written, \nPlease wait......"));
    // Thirteen requests for 4 chunks of 3 slices: positions 0 to 11 are the slices, and 12 is the
    // request past the end, chunk 4 slice 0.
    QCOMPARE(loggedNumbers(w.log(), QStringLiteral("更新批数")), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QCOMPARE(loggedNumbers(w.log(), QStringLiteral("发送结束")), QList<int>{4});
    QCOMPARE(title, QStringLiteral("Warning"));
    // Shown without dots until the first second has passed.
    QVERIFY2(text == Succeeded || text.startsWith(Succeeded + QLatin1Char('.')), qPrintable(text));
    QVERIFY(rebootWaitRuns);
    QVERIFY(dialogsClosed);
    QVERIFY(transferEnded);
    QCOMPARE(linkInTheMessage, LoadedWindow::ClosedLink);
    // The device is loaded again, and the heartbeat is back.
    QTRY_VERIFY_WITH_TIMEOUT(w.isLoaded(), 30000);
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
    // value() gives an empty string if nothing was recorded after the start, so a missing frame
    // fails the comparison and does not run past the list's end.
    QCOMPARE(events.value(restart + 1), write(QByteArray::fromHex("55a870"), AllData::buildFrame(0xF0, -1, -1, 0, 255, 255)));
    QVERIFY(w.modelDifferences().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(w.device().heartbeats() > heartbeatsBefore, 5000);
}

void tst_MainWindowFirmware::aLinkLostMidTransferEndsItAndTheNextUpgradeRunsWhole()
{
    // Two upgrades on the same window: the device falls silent during the first, and the second
    // must show that no progress, chunk position or running flag was left over from it.
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    MainWindowProbe &probe = w.probe();
    const QByteArray image = DeviceFirmware::modelImage();
    chooseAndUpdate(w.dialogs(), imageFile(image));
    firmware.setSilentAfter(4);
    QString lostText;
    bool waitClosed = false, flagCleared = false;
    // For the lost transfer the message must come after the wait has closed and the transfer has
    // ended, so both are sampled while it is open.
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        lostText = labelText(tip, "label_text");
        waitClosed = !probe.waitDialog()->isVisible();
        flagCleared = !probe.firmwareTransfer().isRunning();
        tip->done(0);
        // The user gives up on the upgrade dialog.
        QTimer::singleShot(0, probe.updateDialog(), [&probe] {
            QTest::mouseClick(probe.updateDialog()->findChild<QPushButton *>(QStringLiteral("PB_cancel")), Qt::LeftButton);
        });
    });

    probe.actionFirmware()->trigger();

    QCOMPARE(lostText, LoadedWindow::NotResponding);
    QCOMPARE(firmware.finalFrames(), 0);
    QVERIFY(waitClosed);
    QVERIFY(flagCleared);
    QVERIFY(!CommunicationThread::isConnected);

    // Connected again, a request the device still had in mind is only logged.
    QVERIFY(w.clickConnect());
    // Recording and log start afresh only now, so the empty event list and the single log line
    // speak for the stale request alone.
    record(w.window());
    w.log().clear();
    w.device().answer({DeviceFirmware::request(2, 1)});
    QTRY_COMPARE(w.log().linesWith(QStringLiteral("0x23 未在升级")).count(), 1);
    QCOMPARE(events, QStringList());

    // The next upgrade starts from nothing; a request for slice 3 gets a frame without data.
    firmware.setSilentAfter(-1);
    // The slices of a chunk are numbered 0 to 2, so 3 lies outside. The frame sent for it carries
    // no data but is counted, which makes 13 slice frames below: this one and the 12 of the image.
    firmware.setFirstRequest(0, 3);
    bool rebootWaitRan = false;
    QString linkInTheMessage;
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        rebootWaitRan = probe.rebootTimer()->isActive();
        linkInTheMessage = w.linkShown();
        QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("pushButton_1")), Qt::LeftButton);
    });
    probe.actionFirmware()->trigger();

    QVERIFY(rebootWaitRan);
    QVERIFY(!probe.rebootTimer()->isActive());
    QCOMPARE(linkInTheMessage, LoadedWindow::ClosedLink);
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    QCOMPARE(firmware.image(), DeviceFirmware::filled(image));
    const auto slices = firmware.slices();
    QCOMPARE(slices.size(), 13);
    QCOMPARE(slices.first().first, qMakePair(0, 3));
    QVERIFY(slices.first().second.isEmpty());
    // Closed by its button, the message leaves the reconnect to the device's arrival.
    QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
    // The node leaves before it comes back, as with a real restart. Its leaving must not change
    // the link state shown; the reconnect follows from the arrival.
    probe.deviceWatcher()->nodeRemoved(DeviceNode);
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    firmware.finishRestart();
    probe.deviceWatcher()->nodeAdded(DeviceNode, QStringLiteral("0003:000028E9:0000128A"), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(w.isLoaded(), 30000);
    QCOMPARE(w.linkShown(), LoadedWindow::ConnectedLink);
}

void tst_MainWindowFirmware::theDeviceGetsTheWholeImageInTheFramesItsRequestsCallFor_data()
{
    // How the device asks, in the 6 KB image of 144 slices (positions 0 to 143) or the image of
    // 4 chunks; its replies share reports. `frames`: the slice frames it gets, `ends`: the end
    // frames. Slice (3,1) is position 10.
    QTest::addColumn<QString>("fault");
    // A position is chunk times 3 plus slice: 70 is slice 1 of chunk 23, and 143 is slice 2 of
    // chunk 47, the last one of the 6 KB image.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("ends");
    // 48 chunks of 3 slices make the 144 frames of a faultless run. Rows that stay at 144 show
    // that a doubled or reordered request costs no extra frame; 145 means that exactly one slice
    // was sent a second time.
    QTest::newRow("requests in order") << "none" << 0 << 0 << false << 144 << 1;
    QTest::newRow("a re-ask at once in the middle") << "refused" << 70 << 0 << false << 145 << 1;
    QTest::newRow("a re-ask at once at the last slice") << "refused" << 143 << 0 << false << 145 << 1;
    QTest::newRow("the slice before asked for back after the next one") << "back" << 71 << 0 << false << 145 << 1;
    // Slice 3.2 before slice 3.1.
    QTest::newRow("two requests out of order in one report") << "early" << 11 << 0 << false << 144 << 1;
    QTest::newRow("two requests out of order, 1 ms apart") << "early" << 11 << 1 << false << 144 << 1;
    QTest::newRow("two requests out of order, 4 ms apart") << "early" << 11 << 4 << false << 144 << 1;
    QTest::newRow("two requests out of order, 20 ms apart") << "early" << 11 << 20 << false << 144 << 1;
    // After slice 3.0 the device asks for 3.2 and the rest, then past the end, then for 3.1.
    QTest::newRow("a request out of turn 20 ms after the request past the end") << "skipped" << 10 << 20 << true
                                                                                  << 12 << 1;
    QTest::newRow("a request out of turn 40 ms after the request past the end") << "skipped" << 10 << 40 << true
                                                                                  << 12 << 1;
    QTest::newRow("every request twice in one report") << "twice" << 0 << 0 << false << 144 << 1;
    QTest::newRow("every request twice, 1 ms apart") << "twice" << 0 << 1 << false << 144 << 1;
    QTest::newRow("every request twice, 4 ms apart") << "twice" << 0 << 4 << false << 144 << 1;
    QTest::newRow("every request twice, 8 ms apart") << "twice" << 0 << 8 << false << 144 << 1;
    QTest::newRow("every request twice, 20 ms apart") << "twice" << 0 << 20 << false << 144 << 1;
    QTest::newRow("every request twice, 60 ms apart") << "twice" << 0 << 60 << false << 144 << 1;
    QTest::newRow("a request repeated 30 ms later") << "repeated" << 7 << 30 << false << 144 << 1;
    // The link sends the slice before again, and the device answers both frames.
    QTest::newRow("the link re-sending a slice whose answer was late") << "held" << 7 << 30 << false << 145 << 1;
    QTest::newRow("the end frame lost, the request past the end again 300 ms later") << "end lost" << 0 << 300
                                                                                       << true << 12 << 2;
}

void tst_MainWindowFirmware::theDeviceGetsTheWholeImageInTheFramesItsRequestsCallFor()
{
    // Whatever the fault, the device must end up with the whole image and the user with one
    // success message; the rows differ in how many slice and end frames that took.
    QFETCH(QString, fault);
    QFETCH(int, position);
    QFETCH(int, ms);
    QFETCH(bool, small);
    QFETCH(int, frames);
    QFETCH(int, ends);
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    // Set after the window has connected and loaded, and before the upgrade runs.
    setFault(firmware, fault, position, ms);
    const QByteArray image = small ? DeviceFirmware::modelImage() : sixKilobyteImage();

    const FirmwareUpgrade::Outcome outcome = FirmwareUpgrade::run(w, firmware, image);

    QVERIFY2(outcome.text.startsWith(Succeeded), qPrintable(outcome.text));
    // The device had the final acknowledgement before the window said so.
    QCOMPARE(outcome.finalsAtTheMessage, 1);
    QCOMPARE(firmware.image(), DeviceFirmware::filled(image));
    QCOMPARE(firmware.slices().size(), frames);
    // Counts different slices, while the line before counts frames. With one slice sent twice the
    // frames are 145 and this is still 144, so a repeat cannot hide a slice that was left out.
    QCOMPARE(slicesSent(firmware).size(), small ? 12 : 144);
    QCOMPARE(firmware.countFrames(), 1);
    QCOMPARE(firmware.endFrames(), ends);
    QCOMPARE(firmware.finalFrames(), 1);
    QCOMPARE(w.dialogs().messages().size(), 1);
    QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
}

void tst_MainWindowFirmware::aDeviceThatStopsAskingBeforeTheWholeImageWentEndsWithTheFailureMessage_data()
{
    // `logged`: what the window logs of the device's last message, after which the device asks
    // for nothing more: the wait's stall periods pass at once. `sends`: the frames of the slice
    // at `position`; `frames`: all slice frames; `ends`: the end frames.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("logged");
    // In the first row the 70 slices before position 70 go once each, and the refused one goes 1 +
    // MaxSendsAgain times, so the total is the sum of both. In the second row 11 of the 12 slices
    // go, and the skipped one has 0 sends.
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("ends");
    // Its first frame, then one for each time it may go again.
    QTest::newRow("one slice asked for more often than the bound allows")
        << "always refused" << 70 << false << "not served: 23 1" << 1 + FirmwareTransfer::MaxSendsAgain
        << 70 + 1 + FirmwareTransfer::MaxSendsAgain << 0;
    // It asks past the end without slice 3.1, and answers the end frame with written.
    QTest::newRow("written while a slice never went") << "skipped" << 10 << true << "written before: 3 1" << 0 << 11
                                                      << 1;
}

void tst_MainWindowFirmware::aDeviceThatStopsAskingBeforeTheWholeImageWentEndsWithTheFailureMessage()
{
    QFETCH(QString, fault);
    QFETCH(int, position);
    QFETCH(bool, small);
    QFETCH(QString, logged);
    QFETCH(int, sends);
    QFETCH(int, frames);
    QFETCH(int, ends);
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    MainWindowProbe &probe = w.probe();
    // With -1 as the time, the skipped slice is not asked for later either, unlike in the rows
    // that give a delay.
    setFault(firmware, fault, position, -1);
    // Waits for the log line first: it proves that the window has dealt with the device's last
    // message. Passing the stall periods before that could end the wait too early and test a
    // different case.
    w.dialogs().setAnswer("WaitDialog", [&w, &probe, logged](QDialog *) {
        QTRY_COMPARE(w.log().linesWith(QStringLiteral("carryOutFirmwareStep ") + logged).count(), 1);
        QVERIFY(probe.stallWait());
    });

    const FirmwareUpgrade::Outcome outcome =
        FirmwareUpgrade::run(w, firmware, small ? DeviceFirmware::modelImage() : sixKilobyteImage());

    QCOMPARE(outcome.text, LoadedWindow::NotResponding);
    QCOMPARE(w.dialogs().messages().size(), 1);
    // Turns the position back into the pair the log names: 70 / 3 is 23 and 70 % 3 is 1, as in
    // "not served: 23 1".
    const int chunk = position / FirmwareTransfer::SlicesPerChunk;
    // value() returns 0 for a slice without an entry, which is what the row with the skipped slice
    // expects.
    QCOMPARE(slicesSent(firmware).value(qMakePair(chunk, position % FirmwareTransfer::SlicesPerChunk)), sends);
    QCOMPARE(firmware.slices().size(), frames);
    QCOMPARE(firmware.countFrames(), 1);
    QCOMPARE(firmware.endFrames(), ends);
    // The final frame confirms a finished upgrade to the device, so a failed one must not send it.
    QCOMPARE(firmware.finalFrames(), 0);
    QVERIFY(!probe.firmwareTransfer().isRunning());
    QVERIFY(w.waitForClosedLink());
}

void tst_MainWindowFirmware::aWaitThatClosesByItselfEndsTheUpgradeWithTheFailureMessage()
{
    // The shared window has no device, so the test plays the ready message itself and then lets
    // the wait run out.
    MainWindowProbe &probe = shared->probe;
    firmwareChunks = chunksOf(DeviceFirmware::filled(DeviceFirmware::modelImage()));
    firmwareSize = 512;
    // Takes the failure message that appears at the end and keeps its text; it has to exist before
    // the dialogs open.
    ModalDialogs dialogs;
    emit probe.updateDialog()->UpDate_Start();
    // The device asks for nothing after the count: the wait's stall rule closes it.
    QTimer::singleShot(0, probe.waitDialog(), [&probe] { QVERIFY(probe.stallWait()); });

    // This call opens the wait and returns only after it has closed, so the closing had to be
    // queued beforehand.
    QVERIFY(QMetaObject::invokeMethod(&shared->window, "CommunicationData", Q_ARG(QByteArray, DeviceFirmware::Ready)));

    QVERIFY(!probe.waitDialog()->isVisible());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, LoadedWindow::NotResponding);
    QVERIFY(events.contains(QStringLiteral("close")));
    QVERIFY(!probe.firmwareTransfer().isRunning());
    QCOMPARE(probe.ui().toolButton_Connect->text(), QStringLiteral("Not Connect"));
}

void tst_MainWindowFirmware::aDeviceLeavingOnceTheFinalIsWrittenLeavesTheSuccessMessageAlone()
{
    // Once the final frame is written, a failing link is the expected restart of the device. It
    // must neither close the success message nor add a failure message to it.
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    MainWindowProbe &probe = w.probe();
    chooseAndUpdate(w.dialogs(), imageFile(DeviceFirmware::modelImage()));
    MainWindow *window = &w.window();
    // The reads start to fail at the moment the device gets the final frame. The sleep is queued
    // to the window, so it blocks the window's own thread for 50 ms and the link's failure report
    // has to wait in the queue behind it.
    firmware.setOnFinal([window] {
        HidApiDouble::setReadsFail(true);
        // The window is busy while the link meets the failing reads.
        QMetaObject::invokeMethod(window, [] { QThread::msleep(50); }, Qt::QueuedConnection);
    });
    bool keptOpen = false;
    QString linkInTheMessage;
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        // The -2 line shows that the window has received the failure report. Looking at the
        // message before that would prove nothing about its surviving the report.
        QTRY_COMPARE(w.log().linesWith(QStringLiteral("MainWindow::CommunicationCheckout>>>> -2")).count(), 1);
        keptOpen = tip->isVisible();
        linkInTheMessage = w.linkShown();
        // The device is back from its restart.
        QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
        // Reads have to work again before the node is announced, or the reconnect would meet the
        // same failure and the reload would not come.
        HidApiDouble::setReadsFail(false);
        firmware.finishRestart();
        probe.deviceWatcher()->nodeAdded(DeviceNode, QStringLiteral("0003:000028E9:0000128A"), QStringLiteral("1"));
    });

    probe.actionFirmware()->trigger();

    QVERIFY(keptOpen);
    QCOMPARE(linkInTheMessage, LoadedWindow::ClosedLink);
    QCOMPARE(firmware.finalFrames(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.isLoaded(), 30000);
    const QList<ModalDialogs::Message> messages = w.dialogs().messages();
    // Exactly one message: a failure text shown besides the success text would make it two.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.startsWith(Succeeded), qPrintable(messages.first().text));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowFirmware)
#include "tst_mainwindow_firmware.moc"
