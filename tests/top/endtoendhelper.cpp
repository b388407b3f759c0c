// The whole program against the simulated device, for tst_endtoend: appMain runs as the
// product's main function runs it, with the device simulator behind the hidapi double, and a
// driver uses the window as a user would: it finds controls by object name, types and clicks
// with Qt Test's input functions and answers every modal dialog. It prints one line a step on
// stdout; "fail <step>: <why>" ends the run at once. The working folder, home and temporary
// folder are the parent's.
#include "appmain.h"
#include "devicefirmware.h"
#include "devicesimulator.h"
#include "hidapidouble.h"
#include "modaldialogs.h"

#include "communication/communicationthread.h"
#include "communication/usbdevicewatcher.h"
#include "mainwindow.h"
#include "share/alldata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

using communication::CommunicationThread;
using communication::UsbDeviceWatcher;

namespace {

constexpr quint32 DeviceSeed = 11;
constexpr quint32 ReturnedDeviceSeed = 12;
// A whole run takes some 40 s, several times that under the sanitizers on a busy machine;
// past this something hangs.
constexpr int RunLimitMs = 200000;
constexpr int StepLimitMs = 20000;
// Three write ticks of the link without a frame: whatever was queued has gone out.
constexpr int QuietMs = 350;
constexpr int IdlePollMs = 50;
constexpr int ChunkSize = 128;

// The device behind the hidapi double, for the whole process.
struct Rig
{
    DeviceSimulator device;
    DeviceFirmware firmware{device};
};
Rig *rig = nullptr;

void report(const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &step, const QString &why)
{
    report(QStringLiteral("fail %1: %2").arg(step, why));
    std::_Exit(3);
}

// The device as the run starts it, and as it comes back after the link loss: every field
// drawn from a seed, the left/right link off, since what the device does for a partner is
// left open, and the strip the run changes outside any sync group, whose members move with it.
DeviceState deviceState(quint32 seed)
{
    DeviceState state = DeviceState::seeded(seed);
    state.linkMode = 0;
    state.channels[0].sync = 0;
    return state;
}

QString differences()
{
    const QStringList lines = rig->device.state().differencesFromModel();
    return lines.isEmpty() ? QStringLiteral("0") : QStringLiteral("%1 (%2)").arg(lines.size()).arg(lines.first());
}

QList<int> loadCounts()
{
    QList<int> counts;
    for (int phase = 0; phase < 4; ++phase)
        counts << rig->device.loadRequests(phase);
    return counts;
}

// How many more times each load request came than before.
QString loadsSince(const QList<int> &before)
{
    const QList<int> now = loadCounts();
    QStringList counts;
    for (int phase = 0; phase < 4; ++phase)
        counts << QString::number(now[phase] - before.value(phase));
    return counts.join(QLatin1Char(' '));
}

// The device's scene memory: no block like another.
QByteArray sceneMemory(int seed)
{
    QByteArray memory(DeviceScenes::MemoryBytes, '\0');
    for (int i = 0; i < memory.size(); ++i)
        memory[i] = char((i * 7 + i / DeviceScenes::BlockBytes * seed * 13 + seed) & 0xFF);
    return memory;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The firmware frames the device took, by their form: start, count, chunk.slice, end, final.
QString firmwareFrames()
{
    QStringList forms;
    for (const QByteArray &frame : rig->device.receivedFrames()) {
        const QByteArray body = frame.mid(3, quint8(frame.at(2)));
        if (quint8(body.at(0)) != 0x23 || body.size() < 4)
            continue;
        const QByteArray head = body.mid(1, 3).toHex();
        if (head == "010001")
            forms << QStringLiteral("start");
        else if (head == "0101bb")
            forms << QStringLiteral("end");
        else if (head == "0102aa")
            forms << QStringLiteral("final");
        else if (body.at(1) == 2)
            forms << QStringLiteral("count%1").arg(quint8(body.at(2)) * 256 + quint8(body.at(3)));
        else if (body.at(1) == 3 && body.size() >= 5)
            forms << QStringLiteral("%1.%2").arg(quint8(body.at(2)) * 256 + quint8(body.at(3))).arg(quint8(body.at(4)));
        else
            forms << QString::fromLatin1(body.toHex());
    }
    return forms.join(QLatin1Char(' '));
}

class Driver : public QObject
{
public:
    explicit Driver(MainWindow *window);

private:
    void startAfterTheFirstLoad();
    void run();
    void start();
    void changes();
    void sceneStoreAndRecall();
    void sceneFiles();
    void firmware();
    void linkLoss();
    void close();

    [[noreturn]] void stop(const QString &why) const;
    template <typename T>
    T *control(const QString &name, QWidget *parent = nullptr) const;
    void waitFor(const std::function<bool()> &condition, const QString &what) const;
    // Until the link has sent whatever the window queued.
    void waitUntilQuiet() const;
    // Until the window has handled one more report of the link, the load it starts included.
    void waitForLinkReport(int before) const;
    void typeInto(QLineEdit *edit, const QString &text) const;
    // A user's way to a menu entry: the bar's title, then the entry, both by their texts.
    void chooseMenuEntry(const QString &menuTitle, const QString &entry) const;
    void pressButton(QDialog *dialog, const char *name) const;
    // Messages are answered with their first button unless a step says otherwise.
    void answerMessagesWithTheirFirstButton();
    QString messageLines() const;
    QString connection() const;
    QString sceneLabel() const;
    // The strip level of the first channel, typed and sent.
    QLineEdit *typeFirstStripLevel(const QString &text) const;
    // The scene dialog picks the third slot and confirms.
    void pickThirdScene();
    // The file dialog takes this path and accepts it; its title is kept.
    void answerFileDialog(const QString &path, QString &title);
    // Frames the device took since `from`, without heartbeats, their bodies in hex.
    static QString framesSince(int from);
    // The device's node leaves the bus and comes back, as udev tells it.
    void replugDevice();

    MainWindow *m_window;
    ModalDialogs m_dialogs;
    UsbDeviceWatcher *m_watcher;
    int m_linkReports = 0;
    QString m_step;
};

Driver::Driver(MainWindow *window)
    : QObject(window)
    , m_window(window)
    , m_watcher(window->findChild<UsbDeviceWatcher *>())
{
    if (!m_watcher)
        fail(QStringLiteral("start"), QStringLiteral("no device watcher"));
    // Made after the window's own connection, so it counts a report once the window has begun
    // to handle it; the handling ends when no modal dialog is left.
    connect(CommunicationThread::getInstance(), &CommunicationThread::CommunicationCheckout, this,
            [this] { ++m_linkReports; });
    answerMessagesWithTheirFirstButton();
    startAfterTheFirstLoad();
}

void Driver::startAfterTheFirstLoad()
{
    // The script must not run inside a modal run of the window, which could then never end:
    // it starts from the main loop, once two ticks in a row have found the load over.
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, idleTicks = 0]() mutable {
        idleTicks = m_linkReports > 0 && !QApplication::activeModalWidget() ? idleTicks + 1 : 0;
        if (idleTicks < 2)
            return;
        poll->stop();
        run();
    });
    poll->start(IdlePollMs);
}

void Driver::run()
{
    start();
    changes();
    sceneStoreAndRecall();
    sceneFiles();
    firmware();
    linkLoss();
    close();
}

void Driver::stop(const QString &why) const
{
    fail(m_step, m_dialogs.messages().isEmpty() ? why : why + QStringLiteral("; messages ") + messageLines());
}

template <typename T>
T *Driver::control(const QString &name, QWidget *parent) const
{
    T *found = (parent ? parent : m_window)->findChild<T *>(name);
    if (!found)
        stop(QStringLiteral("no control ") + name);
    return found;
}

void Driver::waitFor(const std::function<bool()> &condition, const QString &what) const
{
    if (!QTest::qWaitFor(condition, StepLimitMs))
        stop(QStringLiteral("no ") + what);
}

void Driver::waitUntilQuiet() const
{
    int heard = -1;
    QElapsedTimer quiet;
    waitFor(
        [&] {
            const int now = rig->device.receivedFrames().size();
            if (now != heard) {
                heard = now;
                quiet.start();
            }
            return quiet.elapsed() >= QuietMs;
        },
        QStringLiteral("end of the frames"));
}

void Driver::waitForLinkReport(int before) const
{
    waitFor([this, before] { return m_linkReports > before && !QApplication::activeModalWidget(); },
            QStringLiteral("link report"));
}

void Driver::typeInto(QLineEdit *edit, const QString &text) const
{
    // Keys reach a focused edit only in the active window; a closed dialog leaves none active.
    QWidget *window = edit->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            stop(QStringLiteral("inactive window ") + window->objectName());
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void Driver::chooseMenuEntry(const QString &menuTitle, const QString &entry) const
{
    auto *bar = control<QMenuBar>(QString());
    QAction *menuAction = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text() == menuTitle)
            menuAction = action;
    }
    if (!menuAction || !menuAction->menu())
        stop(QStringLiteral("no menu ") + menuTitle);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menuAction).center());
    QMenu *menu = menuAction->menu();
    waitFor([menu] { return menu->isVisible(); }, QStringLiteral("open menu ") + menuTitle);
    for (QAction *action : menu->actions()) {
        if (action->text() != entry)
            continue;
        if (!action->isEnabled())
            stop(QStringLiteral("disabled menu entry ") + entry);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        return;
    }
    stop(QStringLiteral("no menu entry ") + entry);
}

void Driver::pressButton(QDialog *dialog, const char *name) const
{
    auto *button = control<QAbstractButton>(QString::fromLatin1(name), dialog);
    if (!button->isEnabled())
        stop(QStringLiteral("disabled button ") + QString::fromLatin1(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void Driver::answerMessagesWithTheirFirstButton()
{
    m_dialogs.setAnswer("TipDialog", [this](QDialog *message) { pressButton(message, "pushButton_1"); });
}

QString Driver::messageLines() const
{
    QStringList texts;
    for (const ModalDialogs::Message &message : m_dialogs.messages())
        texts << QStringLiteral("%1: %2 [%3]").arg(message.title, message.text, message.buttons.join(QLatin1Char('/')));
    return texts.join(QLatin1String(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString Driver::connection() const
{
    return control<QAbstractButton>(QStringLiteral("toolButton_Connect"))->text();
}

QString Driver::sceneLabel() const
{
    return control<QLabel>(QStringLiteral("label_Sound_V"))->text();
}

QLineEdit *Driver::typeFirstStripLevel(const QString &text) const
{
    auto *level = control<QLineEdit>(QStringLiteral("lineEdit_Vol"), control<QWidget>(QStringLiteral("widget_CH1")));
    typeInto(level, text);
    QTest::keyClick(level, Qt::Key_Return);
    return level;
}

void Driver::pickThirdScene()
{
    m_dialogs.setAnswer("SceneWindows", [this](QDialog *scenes) {
        QTest::mouseClick(control<QAbstractButton>(QStringLiteral("toolButton_Mode3"), scenes), Qt::LeftButton);
        pressButton(scenes, "pushButton_OK");
    });
}

void Driver::answerFileDialog(const QString &path, QString &title)
{
    m_dialogs.setAnswer("QFileDialog", [this, path, &title](QDialog *dialog) {
        title = dialog->windowTitle();
        typeInto(control<QLineEdit>(QStringLiteral("fileNameEdit"), dialog), path);
        auto *buttons = control<QDialogButtonBox>(QStringLiteral("buttonBox"), dialog);
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        stop(QStringLiteral("no accept button in the file dialog"));
    });
}

QString Driver::framesSince(int from)
{
    QStringList bodies;
    for (const QByteArray &frame : rig->device.receivedFrames().mid(from)) {
        const QByteArray body = frame.mid(3, quint8(frame.at(2)));
        if (quint8(body.at(0)) != 0x40)
            bodies << QString::fromLatin1(body.toHex());
    }
    return bodies.join(QLatin1Char(' '));
}

void Driver::replugDevice()
{
    DeviceSimulator::unplug(*m_watcher);
    DeviceSimulator::plugIn(*m_watcher);
}

// The window is shown, the link opens by itself, the load runs and the heartbeat follows.
void Driver::start()
{
    m_step = QStringLiteral("start");
    const QList<HidApiDouble::OpenCall> opens = HidApiDouble::openCalls();
    const QString opened = opens.size() == 1 ? QStringLiteral("%1:%2")
                                                   .arg(opens[0].vendorId, 4, 16, QLatin1Char('0'))
                                                   .arg(opens[0].productId, 4, 16, QLatin1Char('0'))
                                             : QString::number(opens.size());
    const int heartbeats = rig->device.heartbeats();
    waitFor([heartbeats] { return rig->device.heartbeats() > heartbeats; }, QStringLiteral("heartbeat"));
    // The device's node is there, as udev lists it; the window, connected, only logs it.
    DeviceSimulator::plugIn(*m_watcher);
    report(QStringLiteral("start visible %1 open %2 connection %3 loads %4 differences %5 heartbeat 1 messages %6")
               .arg(int(m_window->isVisible()))
               .arg(opened, connection(), loadsSince({}), differences())
               .arg(m_dialogs.messages().size()));
}

// A strip level and mute, the master fader, a band gain, a slope and the source, each from its
// control; then everything the window holds must be what the device holds.
void Driver::changes()
{
    m_step = QStringLiteral("changes");
    auto *strip = control<QWidget>(QStringLiteral("widget_CH1"));
    // The band and crossover panel shows the first channel, as after every load.
    if (!control<QAbstractButton>(QStringLiteral("toolButton_CH"), strip)->isChecked())
        stop(QStringLiteral("the first channel is not selected"));
    QLineEdit *level = typeFirstStripLevel(QStringLiteral("-12.5"));
    const int muteBefore = channelData[0].mute;
    QTest::mouseClick(control<QAbstractButton>(QStringLiteral("toolButton_Mute"), strip), Qt::LeftButton);

    auto *fader = control<QSlider>(QStringLiteral("verticalSlider_Vol"));
    const int faderBefore = fader->value();
    fader->setFocus(Qt::OtherFocusReason);
    const Qt::Key faderKey = faderBefore > fader->maximum() - 3 ? Qt::Key_Down : Qt::Key_Up;
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(fader, faderKey);

    auto *gain = control<QLineEdit>(QStringLiteral("lineEdit_Gain5"));
    typeInto(gain, QStringLiteral("3.5"));
    QTest::keyClick(gain, Qt::Key_Return);

    const auto stepCombo = [](QComboBox *combo) {
        const int before = combo->currentIndex();
        combo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        return QStringLiteral("%1 to %2").arg(before).arg(combo->currentIndex());
    };
    const QString slopeMove = stepCombo(control<QComboBox>(QStringLiteral("comboBox_HS")));
    const QString sourceMove = stepCombo(control<QComboBox>(QStringLiteral("comboBox_Main_Sound")));

    waitUntilQuiet();
    const DeviceState device = rig->device.state();
    const DeviceChannel &first = device.channels[0];
    const ChannelRecord &record = channelData[0];
    report(QStringLiteral("change lineEdit_Vol %1 model %2 device %3").arg(level->text()).arg(record.level).arg(first.level));
    report(QStringLiteral("change toolButton_Mute from %1 model %2 device %3")
               .arg(muteBefore)
               .arg(record.mute)
               .arg(first.mute));
    report(QStringLiteral("change verticalSlider_Vol by %1 model %2 device %3")
               .arg(qAbs(fader->value() - faderBefore))
               .arg(channelData[MasterChannel].level - faderBefore)
               .arg(device.channels[MasterChannel].level - faderBefore));
    report(QStringLiteral("change lineEdit_Gain5 %1 model %2 device %3")
               .arg(gain->text())
               .arg(record.curve.gain[4])
               .arg(first.bandGain[4]));
    report(QStringLiteral("change comboBox_HS %1 model %2 device %3").arg(slopeMove).arg(record.curve.hpSlope).arg(first.hpSlope));
    report(QStringLiteral("change comboBox_Main_Sound %1 model %2 device %3").arg(sourceMove).arg(mainSource).arg(device.mainSource));
    report(QStringLiteral("changes differences %1 messages %2").arg(differences()).arg(m_dialogs.messages().size()));
}

// A scene stored under a new name, then recalled after a change the recall must undo.
void Driver::sceneStoreAndRecall()
{
    m_step = QStringLiteral("scenes");
    m_dialogs.clear();
    QStringList progress;
    QMetaObject::Connection progressWatch =
        connect(m_window, &MainWindow::sigSetLoad, this, [&progress](int value) { progress << QString::number(value); });
    int heard = rig->device.receivedFrames().size();
    pickThirdScene();
    m_dialogs.setAnswer("EnterDialog", [this](QDialog *rename) {
        typeInto(control<QLineEdit>(QStringLiteral("lineEdit"), rename), QStringLiteral("Road Trip"));
        pressButton(rename, "pushButton_2");
    });
    QTest::mouseClick(control<QAbstractButton>(QStringLiteral("toolButton_Save")), Qt::LeftButton);
    waitUntilQuiet();
    disconnect(progressWatch);
    const DeviceState device = rig->device.state();
    report(QStringLiteral("store frames %1 progress %2 name %3 stored level %4 label %5 enabled %6")
               .arg(framesSince(heard), progress.join(QLatin1Char(' ')), device.sceneNames[2])
               .arg(rig->device.scenes().stored(2).channels[0].level)
               .arg(sceneLabel())
               .arg(int(m_window->isEnabled())));

    // The live level moves away from the stored one; the recall must bring the stored one back.
    typeFirstStripLevel(QStringLiteral("-30"));
    waitUntilQuiet();
    const int movedLevel = rig->device.state().channels[0].level;
    heard = rig->device.receivedFrames().size();
    const QList<int> loads = loadCounts();
    // The click returns once the reload has ended.
    QTest::mouseClick(control<QAbstractButton>(QStringLiteral("toolButton_Load")), Qt::LeftButton);
    m_dialogs.setAnswer("SceneWindows", nullptr);
    m_dialogs.setAnswer("EnterDialog", nullptr);
    report(QStringLiteral("recall frames %1 moved %2 level model %3 device %4 loads %5 label %6 differences %7 messages %8")
               .arg(framesSince(heard).section(QLatin1Char(' '), 0, 1))
               .arg(movedLevel)
               .arg(channelData[0].level)
               .arg(rig->device.state().channels[0].level)
               .arg(loadsSince(loads), sceneLabel(), differences())
               .arg(m_dialogs.messages().size()));
}

// Both kinds of scene file saved from the device's scene memory and loaded back into it.
void Driver::sceneFiles()
{
    m_step = QStringLiteral("files");
    m_dialogs.clear();
    DeviceScenes &scenes = rig->device.scenes();
    scenes.setMemory(sceneMemory(1));
    const QByteArray saved = scenes.memory();
    const QDir temp = QDir::temp();
    const struct
    {
        const char *kind;
        const char *save;
        const char *load;
        const char *chosen;
        const char *written;
        int blocks;
    } kinds[] = {
        {"single", "Save As Machined Preset", "Load Machined Preset", "single.ktss", "single_KV-40M.ktss", 84},
        {"all", "Save All Preset", "Load All Preset", "all.ktas", "all_KV-40M.ktas", 588},
    };
    for (const auto &kind : kinds) {
        QString title;
        answerFileDialog(temp.filePath(QString::fromLatin1(kind.chosen)), title);
        // The entry returns once the save has ended.
        chooseMenuEntry(QStringLiteral("File"), QString::fromLatin1(kind.save));
        const QByteArray file = readFile(temp.filePath(QString::fromLatin1(kind.written)));
        const int bytes = kind.blocks * DeviceScenes::BlockBytes;
        report(QStringLiteral("save %1 dialog %2 size %3 header %4 blocks %5 connection %6")
                   .arg(QString::fromLatin1(kind.kind), title)
                   .arg(file.size())
                   .arg(QString::fromLatin1(file.left(3).toHex()))
                   .arg(file.mid(3) == saved.left(bytes) ? QStringLiteral("equal") : QStringLiteral("differ"))
                   .arg(connection()));
    }
    for (const auto &kind : kinds) {
        // The device's memory changes; the load must write the file's blocks back.
        scenes.setMemory(sceneMemory(2));
        const QByteArray changed = scenes.memory();
        const QList<int> loads = loadCounts();
        const int markers = scenes.markers().size();
        const QString path = temp.filePath(QString::fromLatin1(kind.written));
        QString title;
        answerFileDialog(path, title);
        // The entry returns once the reload after the blocks has ended.
        chooseMenuEntry(QStringLiteral("File"), QString::fromLatin1(kind.load));
        const int bytes = kind.blocks * DeviceScenes::BlockBytes;
        const QByteArray memory = scenes.memory();
        const bool written = memory.left(bytes) == readFile(path).mid(3) && memory.mid(bytes) == changed.mid(bytes);
        QStringList markerValues;
        for (int marker : scenes.markers().mid(markers))
            markerValues << QString::number(marker);
        report(QStringLiteral("load %1 dialog %2 blocks %3 markers %4 loads %5 label %6 differences %7")
                   .arg(QString::fromLatin1(kind.kind), title,
                        written ? QStringLiteral("written") : QStringLiteral("differ"),
                        markerValues.join(QLatin1Char(' ')), loadsSince(loads), sceneLabel(), differences()));
    }
    m_dialogs.setAnswer("QFileDialog", nullptr);
    report(QStringLiteral("files messages %1").arg(m_dialogs.messages().size()));
}

// An upgrade from the Option menu: the slices, the end, the success message, the restart, the
// device's return through the arrival layer and the reload.
void Driver::firmware()
{
    m_step = QStringLiteral("firmware");
    m_dialogs.clear();
    const QString path = QDir::temp().filePath(QStringLiteral("upgrade.bin"));
    if (!AllData::writeFile(path, DeviceFirmware::modelImage()))
        stop(QStringLiteral("cannot write ") + path);
    const int opens = HidApiDouble::openCalls().size();
    const int reports = m_linkReports;
    const QList<int> loads = loadCounts();
    bool closedForTheRestart = false;
    m_dialogs.setAnswer("UpdateDialog", [this, path](QDialog *dialog) {
        typeInto(control<QLineEdit>(QStringLiteral("lineEdit_address"), dialog), path);
        pressButton(dialog, "PB_updata");
    });
    m_dialogs.setAnswer("TipDialog", [this, &closedForTheRestart](QDialog *) {
        waitFor([] { return rig->firmware.restarting(); }, QStringLiteral("restart"));
        waitFor([] { return !CommunicationThread::isConnected; }, QStringLiteral("closed link"));
        closedForTheRestart = HidApiDouble::openDevices() == 0;
        // The restarted device is on the bus again; its arrival ends the message.
        rig->firmware.finishRestart();
        replugDevice();
    });

    chooseMenuEntry(QStringLiteral("Option"), QStringLiteral("Firmware upgrade"));
    m_dialogs.setAnswer("UpdateDialog", nullptr);
    answerMessagesWithTheirFirstButton();
    waitForLinkReport(reports);

    const QByteArray filled = DeviceFirmware::filled(DeviceFirmware::modelImage());
    report(QStringLiteral("firmware frames %1").arg(firmwareFrames()));
    report(QStringLiteral("firmware image %1 chunks %2 closed %3 messages %4")
               .arg(rig->firmware.image() == filled ? QStringLiteral("equal") : QStringLiteral("differs"))
               .arg(filled.size() / ChunkSize)
               .arg(int(closedForTheRestart))
               .arg(messageLines()));
    report(QStringLiteral("firmware reconnect opens %1 connection %2 loads %3 differences %4")
               .arg(HidApiDouble::openCalls().size() - opens)
               .arg(connection(), loadsSince(loads), differences()));
}

// A failed read loses the link; the device comes back with other data and is loaded again.
void Driver::linkLoss()
{
    m_step = QStringLiteral("loss");
    // Frames without reply survive a close: none may be left to arrive after it.
    waitUntilQuiet();
    m_dialogs.clear();
    const int reports = m_linkReports;
    HidApiDouble::queueReadError();
    waitForLinkReport(reports);
    // The loss is told right after the link thread's close is queued.
    waitFor([] { return !CommunicationThread::isConnected; }, QStringLiteral("closed link"));
    report(QStringLiteral("loss messages %1 connected %2 connection %3 enabled %4")
               .arg(messageLines())
               .arg(int(CommunicationThread::isConnected))
               .arg(connection())
               .arg(int(m_window->isEnabled())));

    m_dialogs.clear();
    const int opens = HidApiDouble::openCalls().size();
    const QList<int> loads = loadCounts();
    rig->device.serve(deviceState(ReturnedDeviceSeed));
    replugDevice();
    waitForLinkReport(reports + 1);
    report(QStringLiteral("loss reconnect opens %1 connection %2 loads %3 differences %4 messages %5")
               .arg(HidApiDouble::openCalls().size() - opens)
               .arg(connection(), loadsSince(loads), differences())
               .arg(m_dialogs.messages().size()));
}

// The close button fades the window out and ends the event loop.
void Driver::close()
{
    m_step = QStringLiteral("close");
    QTest::mouseClick(control<QAbstractButton>(QStringLiteral("pushButton_Close")), Qt::LeftButton);
    report(QStringLiteral("close clicked visible %1").arg(int(m_window->isVisible())));
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

// Runs inside the application's constructor; the window exists once events flow, which
// its start does before it opens the link.
void installDriver()
{
    QTimer::singleShot(0, qApp, [] {
        MainWindow *window = mainWindow();
        if (!window)
            fail(QStringLiteral("start"), QStringLiteral("no window"));
        new Driver(window);
    });
    QTimer::singleShot(RunLimitMs, qApp, [] { fail(QStringLiteral("run"), QStringLiteral("time limit")); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDriver)

int main(int argc, char *argv[])
{
    // Device arrivals come from the driver, never from the host's udev.
    UsbDeviceWatcher::setMonitorEnabled(false);
    Rig simulated;
    simulated.device.serve(deviceState(DeviceSeed));
    simulated.device.setPacked(true);
    rig = &simulated;
    const int exitCode = appMain(argc, argv);
    report(QStringLiteral("exit %1 opens %2 closes %3 open %4 thread %5")
               .arg(exitCode)
               .arg(HidApiDouble::openCalls().size())
               .arg(HidApiDouble::closeCalls())
               .arg(HidApiDouble::openDevices())
               .arg(int(CommunicationThread::getInstance()->thread()->isFinished())));
    rig = nullptr;
    return exitCode;
}
