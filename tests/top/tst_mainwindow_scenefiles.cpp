/*
 * Saves device scenes to files and loads them back through the main window's menu actions, against
 * a simulated device with a block memory. A test prepares that memory or a file, sets the answer
 * of the file dialog, attaches recorders to the window's signals and triggers the action; it then
 * compares frames, file bytes, progress, link periods and messages. Single-scene and all-scenes
 * transfers share the same test bodies through a flag. The cases share one loaded window, which
 * loaded() resets or rebuilds, so a case must go through it before touching the device.
 */
#include "commandframes.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <memory>
#include <sys/stat.h>

using CommandFrames::frame;

namespace {

// The sizes come from the simulator, so files, frames and memory are cut the same way. A
// single-scene file is 4203 bytes: the 3-byte header and 4200 bytes of blocks.
constexpr int BlockBytes = DeviceScenes::BlockBytes;
constexpr int SingleBlocks = DeviceScenes::BlocksPerSlot;
constexpr int AllBlocks = DeviceScenes::BlockCount;
// A finished save keeps its running flag set for a while; the save test allows twice this time for
// it to drop.
constexpr int SaveFlagMs = 2000;
// The late answer comes this long after the answer to the link's re-send: some blocks later.
constexpr int LateMs = 50;
constexpr int LateBlock = 5;

const QString ErrorIcon = QStringLiteral(":/prefix/image/error.png");
const QString DataError = QStringLiteral("Data error!");
const QString WrongSize = QStringLiteral("The data format is incorrect");
const QString Disconnected = QStringLiteral("The device is disconnected!");
const QString OldContent = QStringLiteral("an older file");

using Times = QList<QPair<int, int>>;

// A save and a load of either kind.
void addTransferRows()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("allScenes");

    QTest::newRow("single-scene save") << true << false;
    QTest::newRow("all-scenes save") << true << true;
    QTest::newRow("single-scene load") << false << false;
    QTest::newRow("all-scenes load") << false << true;
}

// The device's block memory, every block different.
QByteArray seededMemory()
{
    QByteArray memory(DeviceScenes::MemoryBytes, '\0');
    // The integer division gives the block number, which adds 13 for each further block, so the
    // pattern does not simply run on across a block border. Byte 0 is 0 and byte 1 is 7; values
    // wrap at 256.
    for (int i = 0; i < memory.size(); ++i)
        memory[i] = char((i * 7 + i / BlockBytes * 13) & 0xFF);
    return memory;
}

int blocksOf(bool allScenes)
{
    return allScenes ? AllBlocks : SingleBlocks;
}

// The third byte tells the kinds of file apart, 1 for a single scene and 2 for all scenes. The
// load tests write it and the save tests expect it.
QByteArray headerOf(bool allScenes)
{
    return QByteArray::fromHex("fd12") + char(allScenes ? 2 : 1);
}

QString extensionOf(bool allScenes)
{
    return allScenes ? QStringLiteral(".ktas") : QStringLiteral(".ktss");
}

QAction *saveAction(LoadedWindow &w, bool allScenes)
{
    return allScenes ? w.probe().actionSaveAllScenes() : w.probe().actionSaveScene();
}

QAction *loadAction(LoadedWindow &w, bool allScenes)
{
    return allScenes ? w.probe().actionLoadAllScenes() : w.probe().actionLoadScene();
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, just like an empty one, so callers compare the
    // size or the content to notice it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here returns from this helper only. The test is marked as failed but goes on with
// its next statement.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Opens the stored settings anew on each call, under the same names the setter uses, so it sees
// what the window wrote in the meantime.
QString lastFilePath()
{
    return QSettings(QStringLiteral("MIROVA"), QStringLiteral("MIROVA")).value(QStringLiteral("lastFilePath")).toString();
}

void setLastFilePath(const QString &path)
{
    QSettings(QStringLiteral("MIROVA"), QStringLiteral("MIROVA")).setValue(QStringLiteral("lastFilePath"), path);
}

// The file dialog is answered with this path, as if typed and accepted; the dialog's own
// checks are left out so that any path, a missing one too, reaches the window.
void chooseFile(LoadedWindow &w, const QString &path)
{
    // The path is captured by value because the answer runs later, when the action opens the
    // dialog. The answer stays in place for further dialogs until another one replaces it.
    w.dialogs().setAnswer("QFileDialog", [path](QDialog *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        chooser->selectFile(path);
        dialog->done(QDialog::Accepted);
    });
}

// The frames the device took from `from` on, without the heartbeats.
QList<QByteArray> framesSince(const DeviceSimulator &device, int from)
{
    // As heartbeats come by timer, they are taken out so that the rest can be compared frame by
    // frame. The starting index is the frame count taken before the action.
    QList<QByteArray> frames = device.receivedFrames().mid(from);
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const QByteArray &each) { return quint8(each.at(3)) == 0x40; }),
                 frames.end());
    return frames;
}

// The block commands the window sent, and the progress it showed as it sent each.
struct BlockSends
{
    QList<int> blocks;
    QList<int> progress;
};

// Listens to the window's signal, not to the device, so a frame the link sends again by itself
// does not appear here. The recorder keeps references to w and sends; callers declare the context
// after sends, so the connection goes before the lists do.
void recordBlockSends(LoadedWindow &w, quint8 command, BlockSends &sends, QObject *context)
{
    // Window and context live in the same thread, so the slot runs during the emit. The progress
    // read here is thus the value shown before the window handles this block's reply.
    QObject::connect(&w.window(), &MainWindow::CommunicationWrite, context, [&w, command, &sends](const QByteArray &, const QByteArray &data) {
        if (quint8(data.at(3)) != command)
            return;
        sends.blocks << DeviceScenes::blockAt(data);
        sends.progress << w.probe().progressValue();
    });
}

// The link's periods, the transfer markers and the reload's first request, as the window asks for them.
void recordLoadEvents(LoadedWindow &w, QStringList &events, QObject *context)
{
    QObject::connect(&w.window(), &MainWindow::sigsetTime, context,
                     [&events](int readMs, int writeMs) { events << QStringLiteral("time %1 %2").arg(readMs).arg(writeMs); });
    QObject::connect(&w.window(), &MainWindow::CommunicationWriteIO, context, [&events](const QByteArray &data) {
        // The cast matters: where char is signed, a byte of 0x90 is negative and would not equal
        // the constant. The byte after the command is the marker's number.
        if (quint8(data.at(3)) == 0x90)
            events << QStringLiteral("marker %1").arg(quint8(data.at(4)));
    });
    QObject::connect(&w.window(), &MainWindow::CommunicationWrite, context, [&events](const QByteArray &, const QByteArray &data) {
        if (data == CommandFrames::Load::ChannelPhase)
            events << QStringLiteral("reload");
    });
}

// Turns the recorded arguments into pairs of read and write period, so that whole sequences can be
// compared at once.
Times timesOf(const QSignalSpy &spy)
{
    Times times;
    for (const QList<QVariant> &arguments : spy)
        times << qMakePair(arguments.at(0).toInt(), arguments.at(1).toInt());
    return times;
}

// Nothing of a scene transfer is left in the window.
void verifyNoTransferLeft(LoadedWindow &w)
{
    QVERIFY(!w.probe().sceneTransfer().saveTransferRunning());
    QVERIFY(!w.probe().sceneTransfer().loadTransferRunning());
    QCOMPARE(w.probe().sceneTransfer().requestedBlock(), -1);
    QVERIFY(w.probe().sceneTransfer().sceneFileBuffer().isEmpty());
    QVERIFY(w.probe().sceneTransfer().sceneFileBlocks().isEmpty());
    QVERIFY(transferBlock.isEmpty());
}

void verifyMessage(const ModalDialogs::Message &message, const QString &text)
{
    QCOMPARE(message.text, text);
    QCOMPARE(message.title, QStringLiteral("Error"));
    QCOMPARE(message.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(message.icon, ModalDialogs::messageIcon(ErrorIcon));
}

} // namespace

// init() gives each case a fresh folder and an empty stored path, and cleanup() clears the
// globals, but the window lives on from case to case. A new case that changes other lasting state
// has to put it back.
class tst_MainWindowSceneFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedFileHoldsTheDeviceBlocksInOrder_data();
    void savedFileHoldsTheDeviceBlocksInOrder();
    void loadedFileFillsTheDeviceMemoryBetweenItsMarkers_data();
    void loadedFileFillsTheDeviceMemoryBetweenItsMarkers();
    void refusedFilesShowWhyAndSendNothing_data();
    void refusedFilesShowWhyAndSendNothing();
    void badBlockRepliesEndTheSaveWithoutTouchingTheFile_data();
    void badBlockRepliesEndTheSaveWithoutTouchingTheFile();
    void badWrittenRepliesEndTheLoadWithoutItsEndMarker_data();
    void badWrittenRepliesEndTheLoadWithoutItsEndMarker();
    void repliesAfterTheLastBlockChangeNothing();
    void blockAnsweredTwiceIsTakenOnce_data();
    void blockAnsweredTwiceIsTakenOnce();
    void lostLinkEndsTheTransferAndANewOneWorks_data();
    void lostLinkEndsTheTransferAndANewOneWorks();
    void aTransferWhoseWaitGaveUpEndsAndNoBlockGoesAgain_data();
    void aTransferWhoseWaitGaveUpEndsAndNoBlockGoesAgain();
    void failedWriteIsShownAfterTheEndSteps();
    void cancelledChoiceChangesNothing_data();
    void cancelledChoiceChangesNothing();
    void savedNameCarriesTheModel_data();
    void savedNameCarriesTheModel();
    void dialogStartsAtTheLastFileOfItsKindOnly_data();
    void dialogStartsAtTheLastFileOfItsKindOnly();
    void channelHelpersReadAndCopyTheRecords();
    void cleanupTestCase();

private:
    // One loaded window for all cases: each case leaves it loaded, or it is built again.
    LoadedWindow &loaded();

    std::unique_ptr<LoadedWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only between init() and cleanup(), while the temporary folder exists.
    QString inDir(const QString &name) const { return m_dir->filePath(name); }
};

// Returns the shared window ready for a case, building it when there is none or when the last case
// left it unloaded. The result of start() is not checked here, so callers verify isLoaded()
// themselves.
LoadedWindow &tst_MainWindowSceneFiles::loaded()
{
    if (!m_window || !m_window->isLoaded()) {
        // The old window is destroyed first; a plain assignment would build the second one while
        // the first still exists.
        m_window.reset();
        m_window = std::make_unique<LoadedWindow>();
        m_window->start();
    }
    LoadedWindow &w = *m_window;
    w.device().scenes().reset(w.device().state());
    w.dialogs().clear();
    // Some cases set answers that hold references to their own locals. Such an answer must be gone
    // before the next dialog opens.
    w.dialogs().setAnswer("TipDialog", nullptr);
    w.dialogs().setAnswer("QFileDialog", nullptr);
    return w;
}

void tst_MainWindowSceneFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The path is stored outside the process, so without this a case would start from what an
    // earlier case or run left. Tests of refused and cancelled choices rely on it being empty.
    setLastFilePath(QString());
}

void tst_MainWindowSceneFiles::cleanup()
{
    HidApiDouble::setOpenSucceeds(true);
    // These are globals that transfers and some tests write to; left alone, they would leak into
    // the next case through the shared window.
    transferBlock.clear();
    sceneFileName.clear();
    currentScene = NoScene;
    m_dir.reset();
}

void tst_MainWindowSceneFiles::cleanupTestCase()
{
    m_window.reset();
}

// The times are the link's read and write periods as the window asks for them. Only the all-scenes
// save speeds the link up first; both kinds end with 10 and 100.
void tst_MainWindowSceneFiles::savedFileHoldsTheDeviceBlocksInOrder_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<Times>("times");

    QTest::newRow("single scene") << false << Times{{10, 100}};
    QTest::newRow("all scenes") << true << Times{{1, 1}, {10, 100}};
}

void tst_MainWindowSceneFiles::savedFileHoldsTheDeviceBlocksInOrder()
{
    QFETCH(bool, allScenes);
    QFETCH(Times, times);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const QByteArray memory = seededMemory();
    w.device().scenes().setMemory(memory);
    const int blocks = blocksOf(allScenes);
    const int sent = w.device().receivedFrames().size();
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    BlockSends sends;
    QObject context;
    recordBlockSends(w, 0x51, sends, &context);
    // The chosen name has no model in it, and the saved file is looked for under the name with the
    // model added.
    chooseFile(w, inDir(QStringLiteral("car") + extensionOf(allScenes)));

    saveAction(w, allScenes)->trigger();

    const QString path = inDir(QStringLiteral("car_KV-40M") + extensionOf(allScenes));
    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), 3 + blocks * BlockBytes);
    QCOMPARE(file.left(3), headerOf(allScenes));
    QVERIFY(file.mid(3) == memory.left(blocks * BlockBytes));
    // The finished file must be the only one in the folder: nothing under the chosen name and no
    // temporary file left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});

    QList<QByteArray> expected;
    QList<int> order;
    QList<int> progress;
    for (int block = 0; block < blocks; ++block) {
        expected << frame(QByteArray::fromHex("51") + DeviceScenes::address(block));
        order << block;
        // Progress is read before the block's own reply, so it counts the blocks before. With 50
        // blocks, say, block 26 is sent while 25 * 100 / 50 = 50 is shown. Block 0 would give a
        // negative value, so the comparison below starts at the second entry.
        progress << (block - 1) * 100 / blocks;
    }
    QVERIFY(framesSince(w.device(), sent) == expected);
    QCOMPARE(sends.blocks, order);
    QCOMPARE(sends.progress.mid(1), progress.mid(1));
    QCOMPARE(timesOf(timeSpy), times);
    QCOMPARE(lastFilePath(), path);
    QVERIFY(w.dialogs().messages().isEmpty());
    QVERIFY(w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(w.probe().sceneTransfer().sceneFileBuffer().isEmpty());
    // The buffer is already free, but the flag is still set, so that a reply coming late is
    // recognised as one of this save. It has to drop by itself, without another action.
    QVERIFY(w.probe().sceneTransfer().saveTransferRunning());
    QVERIFY(QTest::qWaitFor([&] { return !w.probe().sceneTransfer().saveTransferRunning(); }, SaveFlagMs * 2));
}

void tst_MainWindowSceneFiles::loadedFileFillsTheDeviceMemoryBetweenItsMarkers_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<QList<int>>("markers");

    QTest::newRow("single scene") << false << QList<int>{3, 4};
    QTest::newRow("all scenes") << true << QList<int>{1, 2};
}

// Follows a load from file to device memory: start marker, blocks in order, end marker, then the
// reload. The seeded pattern shows a block written to the wrong place, and the copy of the earlier
// memory shows a write past the end of the data.
void tst_MainWindowSceneFiles::loadedFileFillsTheDeviceMemoryBetweenItsMarkers()
{
    QFETCH(bool, allScenes);
    QFETCH(QList<int>, markers);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const int blocks = blocksOf(allScenes);
    const QByteArray data = seededMemory().left(blocks * BlockBytes);
    // The name holds two dots on purpose: the label must show Car_KV-40M, so the text is cut at
    // the first dot and not just at the extension.
    const QString path = inDir(QStringLiteral("Car_KV-40M.v2") + extensionOf(allScenes));
    write(path, headerOf(allScenes) + data);
    const QByteArray before = w.device().scenes().memory();
    const int sent = w.device().receivedFrames().size();
    BlockSends sends;
    QObject context;
    recordBlockSends(w, 0x50, sends, &context);
    QStringList events;
    recordLoadEvents(w, events, &context);
    chooseFile(w, path);

    loadAction(w, allScenes)->trigger();

    QVERIFY(w.isLoaded());
    const QByteArray memory = w.device().scenes().memory();
    QVERIFY(memory.left(data.size()) == data);
    // The scenes of the slots a single-scene file does not hold stay.
    QVERIFY(memory.mid(data.size()) == before.mid(data.size()));
    QCOMPARE(w.device().scenes().markers(), markers);

    QList<QByteArray> expected{frame(QByteArray::fromHex("90") + char(markers.at(0)))};
    QList<int> order;
    QList<int> progress;
    for (int block = 0; block < blocks; ++block) {
        expected << frame(QByteArray::fromHex("50") + DeviceScenes::address(block) + data.mid(block * BlockBytes, BlockBytes));
        order << block;
        // Sending the blocks takes up only the first 20 steps of the progress. With 50 blocks,
        // say, block 26 goes out at 25 * 20 / 50 = 10.
        progress << (block - 1) * 20 / blocks;
    }
    expected << frame(QByteArray::fromHex("90") + char(markers.at(1))) << CommandFrames::Load::ChannelPhase;
    // The reload goes on with more requests after its first one, so only the beginning of the list
    // is compared.
    QVERIFY(framesSince(w.device(), sent).mid(0, expected.size()) == expected);
    QCOMPARE(sends.blocks, order);
    QCOMPARE(sends.progress.mid(1), progress.mid(1));
    // The link must be fast before the start marker goes out and back to its slow periods before
    // the end marker; the reload comes after both.
    const QStringList steps{"time 1 1", QStringLiteral("marker %1").arg(markers.at(0)), "time 10 100",
                            QStringLiteral("marker %1").arg(markers.at(1)), "reload"};
    QCOMPARE(events.mid(0, steps.size()), steps);
    QCOMPARE(currentScene, NoScene);
    QCOMPARE(w.ui().label_Sound_V->text(), QStringLiteral("Car_KV-40M"));
    QCOMPARE(lastFilePath(), path);
    QVERIFY(w.dialogs().messages().isEmpty());
    verifyNoTransferLeft(w);
}

void tst_MainWindowSceneFiles::refusedFilesShowWhyAndSendNothing_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Both contents are right in size and header. The rows below spoil one thing at a time, so
    // each row shows which check refuses the file.
    const QByteArray single = headerOf(false) + QByteArray(SingleBlocks * BlockBytes, 'a');
    const QByteArray all = headerOf(true) + QByteArray(AllBlocks * BlockBytes, 'a');
    QTest::newRow("empty file") << false << "file" << QByteArray() << WrongSize;
    QTest::newRow("a byte short") << false << "file" << single.chopped(1) << WrongSize;
    QTest::newRow("a byte over") << false << "file" << single + 'a' << WrongSize;
    // This file is wrong in both size and header, and the size message is expected: the size is
    // judged before the header.
    QTest::newRow("all-scenes file as single") << false << "file" << all << WrongSize;
    QTest::newRow("single-scene file as all") << true << "file" << single << WrongSize;
    QTest::newRow("all scenes, a byte short") << true << "file" << all.chopped(1) << WrongSize;
    // The size is right here, so the header check is reached, which has its own message.
    QTest::newRow("header of the other kind")
        << false << "file" << headerOf(true) + single.mid(3) << QStringLiteral("Error in opening data");
    QTest::newRow("garbled header") << true << "file" << QByteArray("xyz") + all.mid(3) << QStringLiteral("Error in opening data");
    QTest::newRow("a folder") << false << "folder" << QByteArray() << WrongSize;
    // Opening a FIFO for reading normally blocks until something writes to it. A window that
    // opened it without looking at its type would hang this test.
    QTest::newRow("a FIFO") << false << "fifo" << QByteArray() << WrongSize;
    QTest::newRow("a missing file") << true << "missing" << QByteArray() << WrongSize;
}

void tst_MainWindowSceneFiles::refusedFilesShowWhyAndSendNothing()
{
    QFETCH(bool, allScenes);
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const QString path = inDir(QStringLiteral("bad") + extensionOf(allScenes));
    if (kind == QLatin1String("file"))
        write(path, bytes);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // A name from an earlier load, so the check below shows that a refused file clears it rather
    // than merely leaving it empty.
    sceneFileName = QStringLiteral("earlier");
    const int sent = w.device().receivedFrames().size();
    chooseFile(w, path);

    loadAction(w, allScenes)->trigger();

    QCOMPARE(w.dialogs().messages().size(), 1);
    verifyMessage(w.dialogs().messages().at(0), text);
    // The refusal has to come before the start marker; from then on the device would expect a
    // transfer.
    QVERIFY(framesSince(w.device(), sent).isEmpty());
    QCOMPARE(sceneFileName, QString());
    QCOMPARE(lastFilePath(), QString());
    verifyNoTransferLeft(w);
    QVERIFY(w.isLoaded());
}

void tst_MainWindowSceneFiles::badBlockRepliesEndTheSaveWithoutTouchingTheFile_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("at");

    QTest::newRow("short block") << false << int(DeviceScenes::Fault::Short) << 0 << 2;
    // The reply to the request for block 2 names another block: 3, which lies in the file but was
    // not asked for yet, and in the next row 200, which a single-scene file does not have.
    QTest::newRow("block named ahead") << true << int(DeviceScenes::Fault::Misnumbered) << 3 << 2;
    QTest::newRow("block outside the file") << false << int(DeviceScenes::Fault::Misnumbered) << 200 << 2;
}

// An older file already stands under the final name. It must keep its content when the save fails,
// which means the new data may not be written over it before the last block has arrived.
void tst_MainWindowSceneFiles::badBlockRepliesEndTheSaveWithoutTouchingTheFile()
{
    QFETCH(bool, allScenes);
    QFETCH(int, fault);
    QFETCH(int, reported);
    QFETCH(int, at);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    w.device().scenes().setMemory(seededMemory());
    w.device().scenes().setFault(DeviceScenes::Fault(fault), at, reported);
    const QString path = inDir(QStringLiteral("car_KV-40M") + extensionOf(allScenes));
    write(path, OldContent.toUtf8());
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    BlockSends sends;
    QObject context;
    recordBlockSends(w, 0x51, sends, &context);
    chooseFile(w, inDir(QStringLiteral("car") + extensionOf(allScenes)));

    saveAction(w, allScenes)->trigger();

    QCOMPARE(w.dialogs().messages().size(), 1);
    verifyMessage(w.dialogs().messages().at(0), DataError);
    QList<int> requested;
    // With the fault at block 2 the requests are 0, 1 and 2: the bad reply ends the transfer, so
    // there is no request for block 3.
    for (int block = 0; block <= at; ++block)
        requested << block;
    QCOMPARE(sends.blocks, requested);
    QCOMPARE(readAll(path), OldContent.toUtf8());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    // value() gives a default pair for an index outside the list, so a window that asked for no
    // periods at all fails the comparison instead of crashing the test.
    QCOMPARE(timesOf(timeSpy).value(timeSpy.size() - 1), qMakePair(10, 100));
    verifyNoTransferLeft(w);
    QVERIFY(w.isLoaded());
}

void tst_MainWindowSceneFiles::badWrittenRepliesEndTheLoadWithoutItsEndMarker_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("reported");

    QTest::newRow("short reply") << false << int(DeviceScenes::Fault::Short) << 0;
    // A reply naming the last block while block 2 is being written must not be taken for the end
    // of the load.
    QTest::newRow("last block named early") << false << int(DeviceScenes::Fault::Misnumbered) << SingleBlocks - 1;
    QTest::newRow("block beyond the file") << true << int(DeviceScenes::Fault::Misnumbered) << AllBlocks + 5;
}

void tst_MainWindowSceneFiles::badWrittenRepliesEndTheLoadWithoutItsEndMarker()
{
    QFETCH(bool, allScenes);
    QFETCH(int, fault);
    QFETCH(int, reported);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    w.device().scenes().setFault(DeviceScenes::Fault(fault), 2, reported);
    const QString path = inDir(QStringLiteral("car") + extensionOf(allScenes));
    write(path, headerOf(allScenes) + seededMemory().left(blocksOf(allScenes) * BlockBytes));
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    BlockSends sends;
    QObject context;
    recordBlockSends(w, 0x50, sends, &context);
    chooseFile(w, path);

    loadAction(w, allScenes)->trigger();

    QCOMPARE(w.dialogs().messages().size(), 1);
    verifyMessage(w.dialogs().messages().at(0), DataError);
    QCOMPARE(sends.blocks, (QList<int>{0, 1, 2}));
    // Only the start marker may have gone out, 1 for all scenes and 3 for a single one. An end
    // marker would tell the device that a partly written memory is complete.
    QCOMPARE(w.device().scenes().markers(), QList<int>{allScenes ? 1 : 3});
    QCOMPARE(timesOf(timeSpy).value(timeSpy.size() - 1), qMakePair(10, 100));
    QCOMPARE(sceneFileName, QString());
    // Some blocks are already in the device, so the label may show neither the old scene nor the
    // file's name.
    QCOMPARE(w.ui().label_Sound_V->text(), QStringLiteral("user-defined"));
    QVERIFY(w.probe().heartbeatTimer()->isActive());
    QVERIFY(!w.probe().waitDialog()->isVisible());
    verifyNoTransferLeft(w);
}

// Feeds replies to the window by hand after a save has written its file. The running flag is still
// set at that point, so it alone cannot be what keeps the replies out; no block is awaited any
// more.
void tst_MainWindowSceneFiles::repliesAfterTheLastBlockChangeNothing()
{
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    w.device().scenes().setMemory(seededMemory());
    chooseFile(w, inDir(QStringLiteral("car.ktss")));
    saveAction(w, false)->trigger();
    const QString path = inDir(QStringLiteral("car_KV-40M.ktss"));
    const QByteArray saved = readAll(path);
    QCOMPARE(saved.size(), 4203);
    QVERIFY(w.probe().sceneTransfer().saveTransferRunning());
    // Set up after the save, so it counts only what the stray replies set off.
    QSignalSpy writes(&w.window(), &MainWindow::CommunicationWrite);

    // A late answer to a block, and one to a block write no load asked for.
    w.probe().communicationData(QByteArray::fromHex("50000000") + QByteArray(BlockBytes, 'x'));
    w.probe().communicationData(QByteArray::fromHex("530000000001"));

    QCOMPARE(writes.count(), 0);
    QCOMPARE(readAll(path), saved);
    QVERIFY(w.dialogs().messages().isEmpty());
    QVERIFY(w.probe().sceneTransfer().sceneFileBuffer().isEmpty());
    QCOMPARE(w.probe().sceneTransfer().requestedBlock(), -1);
    QCOMPARE(w.log().linesWith(QStringLiteral("late")).size(), 1);
}

void tst_MainWindowSceneFiles::blockAnsweredTwiceIsTakenOnce_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("allScenes");

    // A single-scene save keeps the link's slow timers: its re-send would come after 40 s.
    QTest::newRow("all-scenes save") << true << true;
    QTest::newRow("single-scene load") << false << false;
    QTest::newRow("all-scenes load") << false << true;
}

// The device holds its answer to one block back past the link's re-send of it, answers the re-send
// and sends the held answer a few blocks later.
void tst_MainWindowSceneFiles::blockAnsweredTwiceIsTakenOnce()
{
    QFETCH(bool, save);
    QFETCH(bool, allScenes);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const int blocks = blocksOf(allScenes);
    const QByteArray data = seededMemory().left(blocks * BlockBytes);
    if (save)
        w.device().scenes().setMemory(data);
    // With block 5 and 50 ms the held answer arrives while later blocks are under way, when the
    // window already waits for another number.
    w.device().scenes().setLate(LateBlock, LateMs);
    const QString chosen = inDir(QStringLiteral("car") + extensionOf(allScenes));
    if (!save)
        write(chosen, headerOf(allScenes) + data);
    const QByteArray before = w.device().scenes().memory();
    const quint8 command = save ? 0x51 : 0x50;
    const int sent = w.device().receivedFrames().size();
    // The shared window's log still holds lines of earlier cases, which would spoil the count of
    // late replies below.
    w.log().clear();
    BlockSends sends;
    QObject context;
    recordBlockSends(w, command, sends, &context);
    QStringList events;
    recordLoadEvents(w, events, &context);
    chooseFile(w, chosen);

    (save ? saveAction(w, allScenes) : loadAction(w, allScenes))->trigger();

    QVERIFY(w.isLoaded());
    QList<int> order;
    for (int block = 0; block < blocks; ++block)
        order << block;
    // The window must ask for each block just once. The second sending of the late block comes
    // from the link and so shows up only in the device's frames below.
    QCOMPARE(sends.blocks, order);
    const QList<QByteArray> frames = framesSince(w.device(), sent);
    const int lateFrames = int(std::count_if(frames.begin(), frames.end(), [command](const QByteArray &each) {
        return quint8(each.at(3)) == command && DeviceScenes::blockAt(each) == LateBlock;
    }));
    QCOMPARE(lateFrames, 2);
    // The held answer may be handled after the action has returned, so the log is polled instead
    // of read once.
    QTRY_COMPARE(w.log().linesWith(QStringLiteral("late:")).size(), 1);
    if (save) {
        const QByteArray file = readAll(inDir(QStringLiteral("car_KV-40M") + extensionOf(allScenes)));
        QCOMPARE(file.left(3), headerOf(allScenes));
        QVERIFY(file.mid(3) == w.device().scenes().memory().left(blocks * BlockBytes));
    } else {
        const QByteArray memory = w.device().scenes().memory();
        QVERIFY(memory.left(data.size()) == data);
        QVERIFY(memory.mid(data.size()) == before.mid(data.size()));
        QCOMPARE(w.device().scenes().markers(), (QList<int>{allScenes ? 1 : 3, allScenes ? 2 : 4}));
        // Counting the second answer as progress could end the load a block early or start the
        // reload twice.
        QCOMPARE(events.count(QStringLiteral("reload")), 1);
        QCOMPARE(w.ui().label_Sound_V->text(), QStringLiteral("car"));
    }
    QVERIFY(w.dialogs().messages().isEmpty());
    QCOMPARE(w.modelDifferences(), QStringList());
}

void tst_MainWindowSceneFiles::lostLinkEndsTheTransferAndANewOneWorks_data()
{
    addTransferRows();
}

// Breaks the link at block 5 of a transfer, checks that nothing of it remains, then connects again
// and saves on the same window. The second half shows that no leftover state blocks or spoils a
// later transfer.
void tst_MainWindowSceneFiles::lostLinkEndsTheTransferAndANewOneWorks()
{
    QFETCH(bool, save);
    QFETCH(bool, allScenes);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    const QByteArray memory = seededMemory();
    w.device().scenes().setMemory(memory);
    w.device().scenes().setFault(DeviceScenes::Fault::FailingReads, 5);
    const QString chosen = inDir(QStringLiteral("car") + extensionOf(allScenes));
    const QString saved = inDir(QStringLiteral("car_KV-40M") + extensionOf(allScenes));
    if (!save)
        write(chosen, headerOf(allScenes) + QByteArray(blocksOf(allScenes) * BlockBytes, 'f'));
    chooseFile(w, chosen);

    (save ? saveAction(w, allScenes) : loadAction(w, allScenes))->trigger();

    // The loss may be noticed only after the action has returned, so the message is waited for, up
    // to ten seconds.
    QVERIFY(QTest::qWaitFor([&] { return !w.dialogs().messages().isEmpty(); }, 10000));
    verifyMessage(w.dialogs().messages().at(0), Disconnected);
    QVERIFY(w.window().isEnabled());
    QVERIFY(!w.probe().waitDialog()->isVisible());
    QVERIFY(!QFile::exists(saved));
    verifyNoTransferLeft(w);
    if (!save)
        QCOMPARE(w.device().scenes().markers(), QList<int>{allScenes ? 1 : 3});

    // Stray answers of the lost transfer change nothing.
    QSignalSpy writes(&w.window(), &MainWindow::CommunicationWrite);
    // The replies have the form the transfers use, so the window has to turn them away because
    // nothing is running, not because they are malformed.
    w.probe().communicationData(QByteArray::fromHex("50000106") + QByteArray(BlockBytes, 'x'));
    w.probe().communicationData(QByteArray::fromHex("530000010002"));
    QCOMPARE(writes.count(), 0);
    verifyNoTransferLeft(w);
    QVERIFY(!QFile::exists(saved));
    QCOMPARE(w.dialogs().messages().size(), 1);

    // The fault has to go before connecting, or the reads of the new link would fail as well.
    w.device().scenes().setFault(DeviceScenes::Fault::None, 0);
    // The message comes before the link thread has closed; a click before that would disconnect.
    QVERIFY(w.waitForClosedLink());
    // The window is shared: an earlier case's click must not count as this one's double click.
    w.probe().passClickGuard();
    w.clickConnect();
    QVERIFY(QTest::qWaitFor([&] { return w.isLoaded(); }, 30000));
    chooseFile(w, inDir(QStringLiteral("again.ktss")));
    saveAction(w, false)->trigger();
    const QByteArray file = readAll(inDir(QStringLiteral("again_KV-40M.ktss")));
    QCOMPARE(file.size(), 4203);
    // Compared with what the device holds now, not with the seeded pattern: in the load rows the
    // broken transfer has already written some of the file's blocks.
    QVERIFY(file.mid(3) == w.device().scenes().memory().left(SingleBlocks * BlockBytes));
    QCOMPARE(w.dialogs().messages().size(), 1);
}

void tst_MainWindowSceneFiles::aTransferWhoseWaitGaveUpEndsAndNoBlockGoesAgain_data()
{
    addTransferRows();
}

// The device stops answering at block 5 while the link itself stays up. A save only reads, so the
// window can stay loaded; a load has changed the device, so the link is closed and a reconnect
// must read everything anew.
void tst_MainWindowSceneFiles::aTransferWhoseWaitGaveUpEndsAndNoBlockGoesAgain()
{
    QFETCH(bool, save);
    QFETCH(bool, allScenes);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    w.device().scenes().setMemory(seededMemory());
    w.device().scenes().setFault(DeviceScenes::Fault::Silent, 5);
    const QString chosen = inDir(QStringLiteral("car") + extensionOf(allScenes));
    if (!save)
        write(chosen, headerOf(allScenes) + QByteArray(blocksOf(allScenes) * BlockBytes, 'f'));
    chooseFile(w, chosen);
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    // The spy is on the link, since a repeated block would come from there and not from the
    // window's own signals.
    QSignalSpy resent(w.link().link(), &communication::CommunicationThread::RequestResent);
    QObject context;
    w.stallTheNextWait(&context);

    (save ? saveAction(w, allScenes) : loadAction(w, allScenes))->trigger();

    QCOMPARE(w.dialogs().messages().size(), 1);
    verifyMessage(w.dialogs().messages().at(0), LoadedWindow::NotResponding);
    QVERIFY(w.window().isEnabled());
    verifyNoTransferLeft(w);
    QCOMPARE(timesOf(timeSpy).last(), qMakePair(10, 100));
    // Checked for loads too, where no file is written under that name anyway.
    QVERIFY(!QFile::exists(inDir(QStringLiteral("car_KV-40M") + extensionOf(allScenes))));
    // Blocks the device was asked for and never answered go no more; a load leaves the link
    // closed, as the device holds part of the file.
    w.runPastTheFirstResend();
    QCOMPARE(resent.count(), 0);
    w.device().scenes().setFault(DeviceScenes::Fault::None, 0);
    if (save) {
        w.link().setTime(1, 100);
        QVERIFY(w.isLoaded());
        return;
    }
    QVERIFY(w.waitForClosedLink());
    QCOMPARE(w.linkShown(), LoadedWindow::ClosedLink);
    w.probe().passClickGuard();
    QVERIFY(w.clickConnect());
    // Connecting loads the device from the start, so the model has to match it even though part of
    // the file was written.
    QVERIFY(w.modelDifferences().isEmpty());
}

void tst_MainWindowSceneFiles::failedWriteIsShownAfterTheEndSteps()
{
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    // A folder holds the file's place: the finished file cannot take it.
    const QString path = inDir(QStringLiteral("car_KV-40M.ktss"));
    QVERIFY(QDir().mkdir(path));
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    bool endStepsDone = false;
    // The state is sampled at the moment the message opens, because afterwards the order of the
    // steps can no longer be seen. If no message opens, the flag stays false and the test fails.
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        endStepsDone = !w.probe().waitDialog()->isVisible() && w.probe().heartbeatTimer()->isActive()
                       && timeSpy.size() == 1;
        // The answer replaces the default handling, so it has to close the message itself;
        // otherwise the action would not return.
        tip->done(0);
    });
    chooseFile(w, inDir(QStringLiteral("car.ktss")));

    saveAction(w, false)->trigger();

    QCOMPARE(w.dialogs().messages().size(), 1);
    verifyMessage(w.dialogs().messages().at(0), QStringLiteral("Failed to open the file!"));
    QVERIFY(endStepsDone);
    QVERIFY(QFileInfo(path).isDir());
    // The data could not take its final place, so no temporary file may stay behind either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QVERIFY(w.isLoaded());
}

void tst_MainWindowSceneFiles::cancelledChoiceChangesNothing_data()
{
    addTransferRows();
}

// Rejecting the file dialog must end the action before anything reaches the device, the link's
// periods or the stored path.
void tst_MainWindowSceneFiles::cancelledChoiceChangesNothing()
{
    QFETCH(bool, save);
    QFETCH(bool, allScenes);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    sceneFileName = QStringLiteral("earlier");
    const int sent = w.device().receivedFrames().size();
    QSignalSpy timeSpy(&w.window(), &MainWindow::sigsetTime);
    w.dialogs().setAnswer("QFileDialog", [](QDialog *dialog) { dialog->reject(); });

    (save ? saveAction(w, allScenes) : loadAction(w, allScenes))->trigger();

    QVERIFY(framesSince(w.device(), sent).isEmpty());
    QCOMPARE(timeSpy.count(), 0);
    // A cancelled load forgets the file name; a cancelled save leaves it.
    QCOMPARE(sceneFileName, save ? QStringLiteral("earlier") : QString());
    QCOMPARE(lastFilePath(), QString());
    QVERIFY(w.dialogs().messages().isEmpty());
    QVERIFY(w.isLoaded());
}

// The model's token goes before the last dot, unless the name already contains it in the same
// case. So my.scene.ktas splits into my.scene and .ktas and becomes my.scene_KV-40M.ktas. A name
// without a dot gets the extension of the kind being saved, and a foreign extension is kept.
void tst_MainWindowSceneFiles::savedNameCarriesTheModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    QTest::newRow("token added") << 2 << false << "car.ktss" << "car_KV-40M.ktss";
    QTest::newRow("token already there") << 2 << false << "KV-40M.ktss" << "KV-40M.ktss";
    QTest::newRow("token of another case") << 2 << false << "kv-40m.ktss" << "kv-40m_KV-40M.ktss";
    QTest::newRow("split at the last dot") << 2 << true << "my.scene.ktas" << "my.scene_KV-40M.ktas";
    QTest::newRow("no dot, single") << 2 << false << "car" << "car_KV-40M.ktss";
    QTest::newRow("no dot, all") << 2 << true << "car" << "car_KV-40M.ktas";
    QTest::newRow("no dot, token there") << 2 << true << "KV-40M" << "KV-40M.ktas";
    QTest::newRow("other extension kept") << 0 << false << "car.bin" << "car_VK300.bin";
    QTest::newRow("second model") << 1 << true << "car.ktas" << "car_VK320.ktas";
}

void tst_MainWindowSceneFiles::savedNameCarriesTheModel()
{
    QFETCH(int, model);
    QFETCH(bool, allScenes);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    const int before = modelIndex;
    modelIndex = model;
    const QString name = MainWindowProbe::sceneFileNameFor(chosen, allScenes);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the wrong model to the cases after it.
    modelIndex = before;
    QCOMPARE(name, saved);
}

// The stored path is used only if it names an existing regular file with exactly the extension of
// the chosen kind. The rows break one condition at a time, and kept tells whether the dialog
// starts at that file.
void tst_MainWindowSceneFiles::dialogStartsAtTheLastFileOfItsKindOnly_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");

    const QString open = QStringLiteral("Select the open scene file");
    const QString saveTitle = QStringLiteral("Save scene file");
    const QString single = QStringLiteral("scenne file(*.ktss)");
    const QString all = QStringLiteral("scenne file(*.ktas)");
    QTest::newRow("nothing stored") << "load single" << "" << false << open << single;
    QTest::newRow("a single-scene file") << "load single" << "a.ktss" << true << open << single;
    QTest::newRow("a single-scene file, save") << "save single" << "a.ktss" << true << saveTitle << single;
    QTest::newRow("a deleted file") << "load single" << "gone.ktss" << false << open << single;
    QTest::newRow("the extension in capitals") << "load single" << "A.KTSS" << false << open << single;
    QTest::newRow("a folder of that name") << "save single" << "dir.ktss" << false << saveTitle << single;
    QTest::newRow("the other kind") << "load all" << "a.ktss" << false << open << all;
    QTest::newRow("an all-scenes file") << "save all" << "a.ktas" << true << saveTitle << all;
}

void tst_MainWindowSceneFiles::dialogStartsAtTheLastFileOfItsKindOnly()
{
    QFETCH(QString, action);
    QFETCH(QString, last);
    QFETCH(bool, kept);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    LoadedWindow &w = loaded();
    QVERIFY(w.isLoaded());
    for (const char *name : {"a.ktss", "A.KTSS", "a.ktas", "gone.ktss"})
        write(inDir(QString::fromLatin1(name)), "x");
    // Created and then removed, so the stored path is of the right kind but leads to nothing.
    QVERIFY(QFile::remove(inDir(QStringLiteral("gone.ktss"))));
    QVERIFY(QDir().mkdir(inDir(QStringLiteral("dir.ktss"))));
    setLastFilePath(last.isEmpty() ? QString() : inDir(last));
    // The row's action text also steers the test: its ending chooses the kind and its beginning
    // chooses save or load.
    const bool allScenes = action.endsWith(QLatin1String("all"));
    QString seenTitle;
    QStringList seenFilters;
    QString seenFolder;
    QString seenName;
    w.dialogs().setAnswer("QFileDialog", [&](QDialog *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        seenTitle = chooser->windowTitle();
        seenFilters = chooser->nameFilters();
        seenFolder = chooser->directory().absolutePath();
        // fileNameEdit is the object name of the input field in Qt's own file dialog. A native
        // dialog has no such child, and the lookup would give null.
        seenName = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        chooser->reject();
    });

    (action.startsWith(QLatin1String("save")) ? saveAction(w, allScenes) : loadAction(w, allScenes))->trigger();

    QCOMPARE(seenTitle, title);
    QCOMPARE(seenFilters, QStringList{filter});
    // When the path is not kept, the dialog falls back to the current directory, and the name
    // field holds only the extension, for example .ktss.
    QCOMPARE(seenFolder, kept ? QDir(m_dir->path()).absolutePath() : QDir::currentPath());
    QCOMPARE(seenName, kept ? last : extensionOf(allScenes));
}

// Works on the global channel records directly, without any traffic to the device; loaded() only
// supplies the probe through which the window's helpers are called.
void tst_MainWindowSceneFiles::channelHelpersReadAndCopyTheRecords()
{
    MainWindowProbe &probe = loaded().probe();
    ChannelRecord &from = channelData[2];
    ChannelRecord &to = channelData[5];
    std::fill(std::begin(from.curve.gain), std::end(from.curve.gain), uint8_t(120));
    QVERIFY(probe.isDefaultEQ(2));
    // A single gain one step away from 120 is enough to make the equaliser count as changed.
    from.curve.gain[30] = 121;
    QVERIFY(!probe.isDefaultEQ(2));
    QVERIFY(!probe.isDefaultEQ(17));
    from.level = 321;
    from.eqMode = 1;
    from.curve.freq[4] = 2500;
    // Different limits in source and target show that the copy leaves this field alone: the target
    // still has 500 at the end, while level, mode and curve are taken over.
    from.levelMax = 600;
    to.levelMax = 500;

    probe.copyCHData(2, 5);

    QCOMPARE(to.level, 321);
    QCOMPARE(to.eqMode, 1);
    QCOMPARE(to.curve.freq[4], 2500);
    QCOMPARE(to.curve.gain[30], uint8_t(121));
    QCOMPARE(to.levelMax, 500);
}

// The test class is declared in this source file, so its generated moc code has to be included
// here, after the class.
MIROVA_TEST_MAIN(QApplication, tst_MainWindowSceneFiles)
#include "tst_mainwindow_scenefiles.moc"
