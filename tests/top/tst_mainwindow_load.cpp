#include "hidapidouble.h"
#include "loadedwindow.h"
#include "testenvironment.h"

#include <QApplication>

class tst_MainWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void startLoadsTheWholeDeviceIntoTheModel_data();
    void startLoadsTheWholeDeviceIntoTheModel();
    void clickLoadsAfterAFailedStart();
};

void tst_MainWindowLoad::startLoadsTheWholeDeviceIntoTheModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("packed");
    QTest::newRow("seed 1, packed") << 1u << true;
    QTest::newRow("seed 2, a report per reply") << 2u << false;
    QTest::newRow("seed 3, packed") << 3u << true;
}

void tst_MainWindowLoad::startLoadsTheWholeDeviceIntoTheModel()
{
    QFETCH(quint32, seed);
    QFETCH(bool, packed);
    LoadedWindow::Options options;
    options.seed = seed;
    options.packed = packed;
    LoadedWindow w(options);
    QVERIFY(w.start());
    const QStringList differences = w.modelDifferences();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join('\n')));
    QVERIFY(w.dialogs().messages().isEmpty());
}

void tst_MainWindowLoad::clickLoadsAfterAFailedStart()
{
    LoadedWindow w;
    HidApiDouble::setOpenSucceeds(false);
    QVERIFY(!w.start());
    QVERIFY(w.dialogs().messages().isEmpty());
    HidApiDouble::setOpenSucceeds(true);
    QVERIFY(w.clickConnect());
    QVERIFY(w.modelDifferences().isEmpty());
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowLoad)
#include "tst_mainwindow_load.moc"
