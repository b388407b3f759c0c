// Block transfers of the loaded window against the simulated device, at the program's own
// link periods: the time from the first block frame to the last reply, against the bound of
// one acknowledged exchange per read tick. Fixed waits inside a transfer are not counted.
// Run by hand (see the README); CTest does not run it.
#include "devicefirmware.h"
#include "loadedwindow.h"
#include "monotonicclock.h"
#include "testenvironment.h"

#include "share/alldata.h"
#include "share/loger.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

using communication::CommunicationThread;

namespace {

constexpr double Tolerance = 1.05;
constexpr int FirmwareId = 0x23;
constexpr int ChunkSize = 128;
constexpr int DefaultRuns = 3;

int byteAt(const QByteArray &bytes, int at)
{
    return bytes.size() > at ? quint8(bytes.at(at)) : -1;
}

// What one transfer's frames and replies look like.
struct TransferShape
{
    std::function<bool(const QByteArray &frame)> isBlockFrame;
    std::function<bool(const QByteArray &payload)> isReply;
    // A fixed wait runs from this reply to the next block frame.
    std::function<bool(const QByteArray &payload)> startsWait;
};

// Times of one transfer, taken on the window's thread for frames and on the link thread for replies.
class TransferClock
{
public:
    TransferClock(LoadedWindow &window, const TransferShape &shape)
        : m_shape(shape)
    {
        QObject::connect(&window.window(), &MainWindow::CommunicationWrite, &m_watch,
                         [this](const QByteArray &, const QByteArray &frame) { onFrame(frame); }, Qt::DirectConnection);
        QObject::connect(window.link().link(), &CommunicationThread::ReadyRead, &m_watch,
                         [this](const QByteArray &payload) { onReply(payload); }, Qt::DirectConnection);
    }

    // The transfer's time without its fixed waits, in ms; the exchanges counted.
    double milliseconds() const
    {
        QMutexLocker locker(&m_lock);
        return double(m_last - m_first - m_waited) / 1e6;
    }
    int exchanges() const
    {
        QMutexLocker locker(&m_lock);
        return m_exchanges;
    }

private:
    void onFrame(const QByteArray &frame)
    {
        const qint64 at = monotonicNs();
        QMutexLocker locker(&m_lock);
        if (!m_shape.isBlockFrame(frame))
            return;
        ++m_exchanges;
        if (m_first < 0)
            m_first = at;
        if (m_waitFrom >= 0) {
            m_waited += at - m_waitFrom;
            m_waitFrom = -1;
        }
    }

    void onReply(const QByteArray &payload)
    {
        const qint64 at = monotonicNs();
        QMutexLocker locker(&m_lock);
        if (m_first < 0 || !m_shape.isReply(payload))
            return;
        m_last = at;
        if (m_shape.startsWait && m_shape.startsWait(payload))
            m_waitFrom = at;
    }

    TransferShape m_shape;
    QObject m_watch;
    mutable QMutex m_lock;
    qint64 m_first = -1;
    qint64 m_last = -1;
    qint64 m_waitFrom = -1;
    qint64 m_waited = 0;
    int m_exchanges = 0;
};

struct Result
{
    QList<double> milliseconds;
    int exchanges = 0;
    int periodMs = 1;
};

void print(const char *name, Result result)
{
    if (result.milliseconds.isEmpty()) {
        std::printf("%-28s FAILED\n", name);
        return;
    }
    std::sort(result.milliseconds.begin(), result.milliseconds.end());
    const double median = result.milliseconds.at(result.milliseconds.size() / 2);
    const double bound = double(result.exchanges * result.periodMs);
    std::printf("%-28s %5d exchanges  bound %7.0f ms  median %8.1f ms (%.1f to %.1f)  %.3f of the bound%s\n", name,
                result.exchanges, bound, median, result.milliseconds.first(), result.milliseconds.last(), median / bound,
                median <= bound * Tolerance ? "" : "  MISSED");
}

QByteArray firmwareImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image.append(char(i * 7 + 1));
    image.replace(20, 14, "KV-40M V1.2.40");
    return image;
}

// The upgrade dialog gets the file, its update button is pressed; the success message is closed.
void answerUpgrade(ModalDialogs &dialogs, const QString &path)
{
    dialogs.setAnswer("UpdateDialog", [path](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_address"))->setText(path);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("PB_updata")), Qt::LeftButton);
    });
    dialogs.setAnswer("TipDialog", [](QDialog *tip) {
        QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("pushButton_1")), Qt::LeftButton);
    });
}

// Slices, then the end frame after its wait; the device's requests, then its written reply.
TransferShape firmwareShape(int chunks)
{
    const auto isFirmware = [](const QByteArray &payload) { return byteAt(payload, 0) == FirmwareId; };
    return {[](const QByteArray &frame) {
                return byteAt(frame, 3) == FirmwareId && (byteAt(frame, 4) == 3 || (byteAt(frame, 4) == 1 && byteAt(frame, 5) == 1));
            },
            isFirmware,
            [chunks](const QByteArray &payload) {
                return byteAt(payload, 1) == 3 && byteAt(payload, 2) * 256 + byteAt(payload, 3) >= chunks;
            }};
}

Result firmwareTransfers(LoadedWindow &window, DeviceFirmware &firmware, int size, int runs)
{
    const QString path = QStringLiteral("fw%1.bin").arg(size);
    AllData::writeFile(path, firmwareImage(size));
    const int chunks = (size + 255) / 256 * 256 / ChunkSize;
    Result result;
    for (int run = 0; run < runs; ++run) {
        answerUpgrade(window.dialogs(), path);
        TransferClock clock(window, firmwareShape(chunks));
        window.probe().actionFirmware()->trigger();
        window.dialogs().setAnswer("UpdateDialog", {});
        window.dialogs().setAnswer("TipDialog", {});
        if (firmware.image().size() != chunks * ChunkSize)
            return {};
        result.milliseconds << clock.milliseconds();
        result.exchanges = clock.exchanges();
        // The device restarts; it is reached again through the connect button.
        if (!QTest::qWaitFor([&firmware] { return !CommunicationThread::isConnected && firmware.restarting(); }))
            return {};
        firmware.finishRestart();
        if (!window.clickConnect())
            return {};
    }
    return result;
}

// A file chooser gets this path typed in and confirmed.
void answerChooser(ModalDialogs &dialogs, const QString &path)
{
    dialogs.setAnswer("QFileDialog", [path](QDialog *chooser) {
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// A save asks for blocks (0x51) that come back as replies 0x50; a load writes blocks (0x50)
// that the device confirms with replies 0x53.
TransferShape sceneShape(bool save)
{
    const int command = save ? 0x51 : 0x50;
    const int reply = save ? 0x50 : 0x53;
    return {[command](const QByteArray &frame) { return byteAt(frame, 3) == command; },
            [reply](const QByteArray &payload) { return byteAt(payload, 0) == reply; }, {}};
}

struct SceneFileKind
{
    const char *extension;
    QAction *(MainWindowProbe::*save)() const;
    QAction *(MainWindowProbe::*load)() const;
};

const SceneFileKind SingleScene{"ktss", &MainWindowProbe::actionSaveScene, &MainWindowProbe::actionLoadScene};
const SceneFileKind AllScenes{"ktas", &MainWindowProbe::actionSaveAllScenes, &MainWindowProbe::actionLoadAllScenes};

// The one file of this kind the save wrote, named by the window after the model.
QString savedFile(const SceneFileKind &kind, int run)
{
    const QStringList found =
        QDir::current().entryList({QStringLiteral("scene%1_*.%2").arg(run).arg(QLatin1String(kind.extension))});
    return found.size() == 1 ? QDir::current().absoluteFilePath(found.first()) : QString();
}

// Saves run after run, then loads each file saved; both with their reload and heartbeat back.
void sceneFileTransfers(LoadedWindow &window, const SceneFileKind &kind, int runs, Result &saves, Result &loads)
{
    MainWindowProbe &probe = window.probe();
    for (int run = 0; run < runs; ++run) {
        answerChooser(window.dialogs(), QDir::current().absoluteFilePath(
                                            QStringLiteral("scene%1.%2").arg(run).arg(QLatin1String(kind.extension))));
        TransferClock clock(window, sceneShape(true));
        (probe.*kind.save)()->trigger();
        if (savedFile(kind, run).isEmpty() || !QTest::qWaitFor([&probe] { return !probe.sceneTransfer().saveTransferRunning(); }, 10000))
            return;
        saves.milliseconds << clock.milliseconds();
        saves.exchanges = clock.exchanges();
    }
    for (int run = 0; run < runs; ++run) {
        answerChooser(window.dialogs(), savedFile(kind, run));
        TransferClock clock(window, sceneShape(false));
        (probe.*kind.load)()->trigger();
        if (!QTest::qWaitFor([&window] { return window.isLoaded(); }, 30000))
            return;
        loads.milliseconds << clock.milliseconds();
        loads.exchanges = clock.exchanges();
    }
    window.dialogs().setAnswer("QFileDialog", {});
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultRuns;
    LoadedWindow::Options options;
    // The periods the program itself asks for.
    options.fastReads = false;
    LoadedWindow window(options);
    DeviceFirmware firmware(window.device());
    if (!window.start()) {
        std::printf("the window did not load from the simulated device\n");
        return 1;
    }
    // The program writes its log file as it runs, in place of the test's capture.
    qInstallMessageHandler(Loger::messageHandler);
    std::printf("block transfers, %d runs each; goal: within %.0f %% of the bound\n", runs, (Tolerance - 1) * 100);
    Result singleSaves, singleLoads, allSaves, allLoads;
    // The single-scene save keeps the link's usual 10 ms reads; the others run it at 1 ms.
    singleSaves.periodMs = 10;
    sceneFileTransfers(window, SingleScene, runs, singleSaves, singleLoads);
    sceneFileTransfers(window, AllScenes, runs, allSaves, allLoads);
    print("scene file save, one scene", singleSaves);
    print("scene file load, one scene", singleLoads);
    print("scene file save, all scenes", allSaves);
    print("scene file load, all scenes", allLoads);
    print("firmware, 300 bytes", firmwareTransfers(window, firmware, 300, runs));
    print("firmware, 64 KB", firmwareTransfers(window, firmware, 65536, runs));
    return 0;
}
