#include "devicefirmware.h"
#include "firmwareupgrade.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QApplication>

using communication::CommunicationThread;

// A device that answers late, as one writing its flash does: the link sends each frame again
// before the answer comes, and the device answers those frames too.
class tst_MainWindowFirmwarePace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aDeviceAnsweringLateGetsTheWholeImage_data();
    void aDeviceAnsweringLateGetsTheWholeImage();
};

void tst_MainWindowFirmwarePace::initTestCase()
{
    languageIndex = 2;
    AllData::setLanguageTexts();
}

void tst_MainWindowFirmwarePace::aDeviceAnsweringLateGetsTheWholeImage_data()
{
    // `lost`: the slice whose first three frames the busy device cannot take, -1 none; it asks
    // for it again after each.
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("lost");
    QTest::newRow("0.45 s late") << 450 << -1;
    QTest::newRow("0.45 s late, a slice lost") << 450 << 4;
    QTest::newRow("0.9 s late") << 900 << -1;
    QTest::newRow("0.9 s late, a slice lost") << 900 << 4;
}

void tst_MainWindowFirmwarePace::aDeviceAnsweringLateGetsTheWholeImage()
{
    QFETCH(int, lateMs);
    QFETCH(int, lost);
    LoadedWindow w;
    DeviceFirmware firmware(w.device());
    QVERIFY(w.start());
    firmware.setLate(lateMs);
    if (lost >= 0)
        firmware.setRefused(lost, 3);
    // Two chunks, six slices: each takes the device's whole pace.
    const QByteArray image = DeviceFirmware::modelImage(256);

    const FirmwareUpgrade::Outcome outcome = FirmwareUpgrade::run(w, firmware, image);

    QVERIFY2(outcome.text.startsWith(FirmwareUpgrade::Succeeded), qPrintable(outcome.text));
    QCOMPARE(outcome.finalsAtTheMessage, 1);
    QCOMPARE(firmware.image(), image);
    QCOMPARE(FirmwareUpgrade::slicesSent(firmware).size(), 6);
    QCOMPARE(firmware.finalFrames(), 1);
    QCOMPARE(w.dialogs().messages().size(), 1);
    QTRY_VERIFY(!CommunicationThread::isConnected && firmware.restarting());
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowFirmwarePace)
#include "tst_mainwindow_firmwarepace.moc"
