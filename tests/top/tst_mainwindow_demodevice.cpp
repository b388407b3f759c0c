/*
 * Drives a whole main window with clicks, typed keys and prepared dialog answers against a
 * simulated device, and checks that the window, the model in memory and the device end up
 * agreeing. Qt Test runs init and cleanup around each data row, so a row gets its own window and
 * temporary directory, while the model lives in globals that cleanup has to set back. A dialog
 * answer is registered before the click that opens the dialog, because the dialog is handled
 * inside that click. Frames travel later than the click, so the cases wait for the device's state
 * before they compare it, reconnect or load a file.
 */
#include "devicefirmware.h"
#include "hidapidouble.h"
#include "loadedwindow.h"
#include "modelsnapshot.h"
#include "testenvironment.h"

#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

using communication::CommunicationThread;

namespace {

// QVERIFY2 leaves only this helper: a missing button marks the test as failed with the name as the
// message, but the caller runs on with its next line.
void click(QWidget *parent, const char *name)
{
    auto *button = parent->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Channels count from 0 here as in channelData, the widget names from 1: channel 0 is widget_CH1,
// channel 11 is widget_CH12.
QWidget *strip(LoadedWindow &w, int ch)
{
    return w.window().findChild<QWidget *>(QStringLiteral("widget_CH%1").arg(ch + 1));
}

// Reads the text through the property system, so one helper serves line edits and buttons alike.
// The strip has to hold a widget of that name, as the result of the search is used at once.
QString stripText(LoadedWindow &w, int ch, const char *name)
{
    return strip(w, ch)->findChild<QWidget *>(QString::fromLatin1(name))->property("text").toString();
}

// What the window shows differs from the model taken before: the first part that does, or nothing.
QString changedSince(const ModelSnapshot &before)
{
    return ModelSnapshot::take().differenceFrom(before);
}

// The file dialog is answered with this path, as if typed and accepted.
void chooseFile(LoadedWindow &w, const QString &path)
{
    // The path is captured by value, because the answer runs after this function has returned.
    w.dialogs().setAnswer("QFileDialog", [path](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(path);
        // done is public in QDialog, and it closes the dialog with the selected name without going
        // through the file checks of accept.
        dialog->done(QDialog::Accepted);
    });
}

// The scene dialog of the Call or the Save button picks the first slot; a store names it anew.
void onFirstScene(LoadedWindow &w, QAbstractButton *button, const QString &newName = QString())
{
    w.dialogs().setAnswer("SceneWindows", [](QDialog *scenes) {
        click(scenes, "toolButton_Mode1");
        click(scenes, "pushButton_OK");
    });
    // Answers the second dialog of a store. A load passes no name, so the default empty one stands
    // here.
    w.dialogs().setAnswer("EnterDialog", [newName](QDialog *rename) {
        auto *name = rename->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        // The typed keys replace the selected old name; without the selection they would be added
        // to it.
        name->selectAll();
        QTest::keyClicks(name, newName);
        click(rename, "pushButton_2");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Both answers are replaced once the click has been handled, so that they do not act on a
    // dialog of a later step.
    w.dialogs().setAnswer("SceneWindows", nullptr);
    w.dialogs().setAnswer("EnterDialog", nullptr);
}

// A disconnect and a connect with the connect button; true when the device is loaded again.
bool reconnect(LoadedWindow &w)
{
    w.probe().passClickGuard();
    QTest::mouseClick(w.ui().toolButton_Connect, Qt::LeftButton);
    // The same button disconnects and connects, so the second click has to wait until the link is
    // down. A link that stays open gives false, and the caller's QVERIFY stops the case there.
    if (!w.waitForClosedLink())
        return false;
    w.probe().passClickGuard();
    return w.clickConnect();
}

} // namespace

// The window against the device of ./demo.sh: what the window leaves to the device, the device does.
class tst_MainWindowDemoDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aLoadedSceneFileBringsBackWhatWasSaved_data();
    void aLoadedSceneFileBringsBackWhatWasSaved();
    void theLinkCopyHoldsOverAReload_data();
    void theLinkCopyHoldsOverAReload();
    void aCopyQueuedBehindOtherFramesIsNotReplacedByTheLinkOff();
    void aLevelChangedAroundCopiesBehindABacklogEndsOnTheDeviceAsShown_data();
    void aLevelChangedAroundCopiesBehindABacklogEndsOnTheDeviceAsShown();
    void theOutputResetHoldsOverAReload_data();
    void theOutputResetHoldsOverAReload();
    void aboutShowsTheImageVersionAfterTheUpgrade();

private:
    // Members are destroyed in reverse order, the directory first. cleanup therefore resets the
    // window by hand before the directory, so that the window does not outlive its files.
    std::unique_ptr<LoadedWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_MainWindowDemoDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    LoadedWindow::Options demo;
    demo.plausible = true;
    // Later checks count on the content loaded here: a first scene named Daily, different levels
    // on CH1 and CH2, and a device that reports V1.2.33.
    m_window = std::make_unique<LoadedWindow>(demo);
    QVERIFY(m_window->start());
}

void tst_MainWindowDemoDevice::cleanup()
{
    // The window goes before the globals are cleared, so nothing it does while closing can fill
    // them again.
    m_window.reset();
    m_dir.reset();
    // From here on the state is process-wide and outlives the window. Left as it is, a scene file
    // name or the current scene of one case would be part of the next one's start.
    HidApiDouble::setOpenSucceeds(true);
    transferBlock.clear();
    sceneFileName.clear();
    // The next case's snapshots start without the texts a heartbeat of this one brought.
    deviceVersion.clear();
    deviceModelText.clear();
    currentScene = NoScene;
}

void tst_MainWindowDemoDevice::aLoadedSceneFileBringsBackWhatWasSaved_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::newRow("one scene") << false;
    QTest::newRow("all scenes") << true;
}

// The model is changed and seen to differ between save and load, so the empty difference at the
// end shows that the load brought the data back, not that nothing had happened.
void tst_MainWindowDemoDevice::aLoadedSceneFileBringsBackWhatWasSaved()
{
    QFETCH(bool, allScenes);
    LoadedWindow &w = *m_window;
    const ModelSnapshot saved = ModelSnapshot::take();
    chooseFile(w, m_dir->filePath(QStringLiteral("car")));
    (allScenes ? w.probe().actionSaveAllScenes() : w.probe().actionSaveScene())->trigger();
    // The dialog gets the bare name car; the window is expected to add the model and the suffix
    // itself, .ktas for all scenes and .ktss for one.
    const QString path = m_dir->filePath(allScenes ? QStringLiteral("car_KV-40M.ktas") : QStringLiteral("car_KV-40M.ktss"));
    // A file that was not written has size 0, so this also catches a wrong name.
    QCOMPARE(QFileInfo(path).size(), qint64(allScenes ? 29403 : 4203));

    // The first output changes; all scenes: the first scene takes it under another name.
    click(strip(w, 0), "toolButton_Mute");
    click(strip(w, 0), "toolButton_Phaser");
    if (allScenes)
        onFirstScene(w, w.ui().toolButton_Save, QStringLiteral("Changed"));
    // Wait until the differences are gone before going on, as the clicks return before their
    // frames have arrived.
    QTRY_COMPARE(w.modelDifferences(), QStringList());
    // Both clicks changed CH1, which is record 0. Only the first differing part is named, so the
    // new scene name needs the check of its own below.
    QCOMPARE(changedSince(saved), QStringLiteral("record 0"));
    QCOMPARE(sceneNames[0], allScenes ? QStringLiteral("Changed") : QStringLiteral("Daily"));

    chooseFile(w, path);
    (allScenes ? w.probe().actionLoadAllScenes() : w.probe().actionLoadScene())->trigger();

    QVERIFY(w.isLoaded());
    QCOMPARE(changedSince(saved), QString());
    QCOMPARE(w.ui().label_Sound_V->text(), QStringLiteral("car_KV-40M"));
    if (allScenes) {
        // The first scene was overwritten as Changed. Calling it shows whether the file brought
        // back the stored scenes too, and not just the current settings: the name has to be Daily
        // again and the data that of the snapshot.
        onFirstScene(w, w.ui().toolButton_Load);
        QVERIFY(w.isLoaded());
        QCOMPARE(w.ui().label_Sound_V->text(), QStringLiteral("Daily"));
        QCOMPARE(changedSince(saved), QString());
    }
    QVERIFY(w.dialogs().messages().isEmpty());
}

void tst_MainWindowDemoDevice::theLinkCopyHoldsOverAReload_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("copy from L to R") << false;
    QTest::newRow("copy from R to L") << true;
}

void tst_MainWindowDemoDevice::theLinkCopyHoldsOverAReload()
{
    QFETCH(bool, rightToLeft);
    LoadedWindow &w = *m_window;
    // CH1 and CH2 are the front tweeters, at levels of their own.
    const int from = rightToLeft ? 1 : 0;
    // From L to R gives from 0 and to 1, from R to L gives from 1 and to 0.
    const int to = 1 - from;
    const QString levelBefore = stripText(w, to, "lineEdit_Vol");
    // Confirmed as it opens, the dialog copies from L to R and linkMode becomes 1; the other
    // direction has to be chosen first and gives 2.
    w.dialogs().setAnswer("LinkWindows", [rightToLeft](QDialog *link) {
        if (rightToLeft)
            click(link, "toolButton_ToL");
        click(link, "pushButton_2");
    });

    QTest::mouseClick(w.ui().toolButton_Link, Qt::LeftButton);

    QCOMPARE(linkMode, rightToLeft ? 2 : 1);
    QCOMPARE(stripText(w, to, "lineEdit_Vol"), stripText(w, from, "lineEdit_Vol"));
    // Two levels that were equal from the start would pass the line above without any copy, so the
    // target must also have moved.
    QVERIFY(stripText(w, to, "lineEdit_Vol") != levelBefore);
    // The reconnect must not overtake the link frame: the device has to hold the new mode before
    // the link is closed.
    QTRY_COMPARE(w.device().state().linkMode, linkMode);
    const ModelSnapshot copied = ModelSnapshot::take();

    QVERIFY(reconnect(w));

    // The reconnect loads the window from the device again, so an equal model means the device
    // holds the copied channel as well.
    QCOMPARE(changedSince(copied), QString());
    QCOMPARE(stripText(w, to, "lineEdit_Vol"), stripText(w, from, "lineEdit_Vol"));
}

void tst_MainWindowDemoDevice::aCopyQueuedBehindOtherFramesIsNotReplacedByTheLinkOff()
{
    LoadedWindow &w = *m_window;
    w.dialogs().setAnswer("LinkWindows", [](QDialog *link) { click(link, "pushButton_2"); });
    // The bypass queues the 31 gains of CH1 at its own pace; the copy, a change and the link-off
    // wait behind them.
    QTest::mouseClick(w.ui().toolButton_PEQ_Recover, Qt::LeftButton);
    QTest::mouseClick(w.ui().toolButton_Link, Qt::LeftButton);
    QCOMPARE(linkMode, 1);
    // CH5 is not part of the linked pair. Its mute only marks a place in the queue between the
    // copy and the link-off.
    click(strip(w, 4), "toolButton_Mute");
    QTest::mouseClick(w.ui().toolButton_Link, Qt::LeftButton);
    QCOMPARE(linkMode, 0);

    // The mute goes after the copy, the link-off after it; then nothing more comes.
    QTRY_VERIFY_WITH_TIMEOUT(w.device().state().channels[4].mute == channelData[4].mute, 10000);
    // Waiting for the mute alone would compare too early, with the link-off still queued. More
    // than 300 ms without a frame counts as an empty queue.
    QTRY_VERIFY_WITH_TIMEOUT(w.device().msSinceLastFrame() > 300, 10000);
    // Had the link-off taken the place of the waiting copy, CH2 on the device would still have its
    // own data and be listed here.
    const QStringList differences = w.device().state().differencesFromModel(DeviceState::Compared::DeviceData);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void tst_MainWindowDemoDevice::aLevelChangedAroundCopiesBehindABacklogEndsOnTheDeviceAsShown_data()
{
    QTest::addColumn<int>("rounds");
    QTest::newRow("a level, a copy, the link off, the level again") << 1;
    QTest::newRow("six rounds of a level, a copy and the link off") << 6;
}

void tst_MainWindowDemoDevice::aLevelChangedAroundCopiesBehindABacklogEndsOnTheDeviceAsShown()
{
    QFETCH(int, rounds);
    LoadedWindow &w = *m_window;
    w.dialogs().setAnswer("LinkWindows", [](QDialog *link) { click(link, "pushButton_2"); });
    // Types a level into a strip as a user would: the select-all makes the keys replace the old
    // value, and Return ends the entry.
    const auto typeLevel = [&w](int ch, const QString &dB) {
        // Typed keys go to the focused edit of the active window, which the link dialog was.
        QApplication::setActiveWindow(&w.window());
        QVERIFY(QTest::qWaitForWindowActive(&w.window()));
        auto *edit = strip(w, ch)->findChild<QLineEdit *>(QStringLiteral("lineEdit_Vol"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, dB);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // Frames up to here belong to the load; the count lets the check below skip them.
    const int sent = w.device().receivedFrames().size();
    // Ten mutes hold about a second of frames in the queue.
    for (int ch = 2; ch < 12; ++ch)
        click(strip(w, ch), "toolButton_Mute");
    // Holds linkMode after each click. A round adds 1 for the copy and 0 for the link-off, so six
    // rounds give twelve entries.
    QList<int> linkClicks;
    for (int round = 0; round < rounds; ++round) {
        // Each round has a level of its own, -15 in the first and -20 in the sixth, so a copy made
        // with the level of another round shows.
        typeLevel(0, QString::number(-15 - round));
        QTest::mouseClick(w.ui().toolButton_Link, Qt::LeftButton);
        linkClicks << linkMode;
        QTest::mouseClick(w.ui().toolButton_Link, Qt::LeftButton);
        linkClicks << linkMode;
    }
    // The link is off again, so only CH1 takes this level. The model counts 600 + 10 * dB: -48
    // gives 120, while CH2 keeps the last copied level, 450 after one round (-15) and 400 after
    // six (-20).
    typeLevel(0, QStringLiteral("-48"));
    QCOMPARE(channelData[0].level, 120);

    QTRY_VERIFY_WITH_TIMEOUT(w.device().state().channels[0].level == channelData[0].level, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(w.device().msSinceLastFrame() > 300, 10000);
    // Every link click reached the device, in the order clicked.
    QList<int> linkFrames;
    for (const QByteArray &frame : w.device().receivedFrames().mid(sent)) {
        // Byte 3 selects the link frames, byte 7 carries the mode compared with linkMode. The
        // casts are needed because at() returns a char, which may be signed and would then never
        // equal 0xFF.
        if (quint8(frame.at(3)) == 0x42 && quint8(frame.at(7)) != 0xFF)
            linkFrames << quint8(frame.at(7));
    }
    // A link frame that was dropped, merged or moved makes the two lists differ.
    QCOMPARE(linkFrames, linkClicks);
    // The device copied each level the window showed when the copy was clicked.
    QCOMPARE(channelData[1].level, 600 - 10 * (15 + rounds - 1));
    const QStringList differences = w.device().state().differencesFromModel(DeviceState::Compared::DeviceData);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void tst_MainWindowDemoDevice::theOutputResetHoldsOverAReload_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("firstOutput");
    QTest::newRow("Default") << 1 << "SWL";
    QTest::newRow("Clear") << 0 << "OFF";
}

void tst_MainWindowDemoDevice::theOutputResetHoldsOverAReload()
{
    QFETCH(int, answer);
    QFETCH(QString, firstOutput);
    LoadedWindow &w = *m_window;
    const ModelSnapshot before = ModelSnapshot::take();
    // The answer decides the kind of reset: 1 restores the defaults with SWL on the first output,
    // 0 clears it to OFF.
    w.dialogs().setMessageAnswer(answer);

    QTest::mouseClick(w.ui().toolButton_ReOutPut, Qt::LeftButton);

    QCOMPARE(stripText(w, 0, "pushButton_Menu"), firstOutput);
    QCOMPARE(changedSince(before), QStringLiteral("record 0"));
    // Compared as int, so both sides are plain numbers. The device must have the new position
    // before the reconnect reads it back.
    QTRY_COMPARE(int(w.device().state().channels[0].position), int(channelData[0].position));
    const ModelSnapshot reset = ModelSnapshot::take();

    QVERIFY(reconnect(w));

    QCOMPARE(changedSince(reset), QString());
    QCOMPARE(stripText(w, 0, "pushButton_Menu"), firstOutput);
}

void tst_MainWindowDemoDevice::aboutShowsTheImageVersionAfterTheUpgrade()
{
    LoadedWindow &w = *m_window;
    // Attached before the upgrade starts, since the answer to the message below asks it for the
    // restart.
    DeviceFirmware firmware(w.device());
    // The first heartbeat brings the version the device runs.
    QTRY_COMPARE_WITH_TIMEOUT(deviceVersion, QStringLiteral("V1.2.33"), 5000);
    const QString image = m_dir->filePath(QStringLiteral("KV-40M_V1.40.bin"));
    QVERIFY(AllData::writeFile(image, DeviceFirmware::modelImage()));
    QString offered;
    w.dialogs().setAnswer("UpdateDialog", [image, &offered](QDialog *upgrade) {
        QTest::keyClicks(upgrade->findChild<QLineEdit *>(QStringLiteral("lineEdit_address")), image);
        // Read before the click, while the label still shows the offer and not what the upgrade
        // makes of it.
        offered = upgrade->findChild<QLabel *>(QStringLiteral("label_Ver"))->text();
        click(upgrade, "PB_updata");
    });
    // The success message waits for the restarted device, which comes back on the bus.
    w.dialogs().setAnswer("TipDialog", [&w, &firmware](QDialog *) {
        // The order matters: the device has to be gone from the link and restarting before the
        // restart can be finished, and only then is it plugged in again for the window to find.
        QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
        firmware.finishRestart();
        DeviceSimulator::plugIn(*w.probe().deviceWatcher());
    });

    w.probe().actionFirmware()->trigger();

    // The expected version matches the image's file name without its suffix and with a space for
    // the underscore.
    const QString version = QStringLiteral("KV-40M V1.40");
    QCOMPARE(offered, QStringLiteral("V1.2.33Update to-->") + version);
    QTRY_VERIFY_WITH_TIMEOUT(w.isLoaded(), 30000);
    // The window can be loaded before the new version text has arrived, and the About dialog
    // opened too early would show the old one.
    QTRY_COMPARE(deviceVersion, version);
    QString shown;
    w.dialogs().setAnswer("AboutWindows", [&shown](QDialog *about) {
        shown = about->findChild<QLabel *>(QStringLiteral("label_DeviceV"))->text();
        click(about, "toolButton_Close");
    });
    w.probe().actionAbout()->trigger();
    QCOMPARE(shown, version);
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowDemoDevice)
#include "tst_mainwindow_demodevice.moc"
