/*
 * Tests the about dialog through its labels, found by object name, and through the globals it
 * reads. Before each test init() puts those globals in a known state, and open() then builds,
 * fills and shows a new dialog. Tests that change a global after open() call setTextUI() again,
 * because that is what carries the new value into the labels.
 */
#include "SHOW/aboutwindows.h"
#include "dialogprobes.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <memory>

// Lets a test table hold a mouse button as a column and QFETCH read it back.
Q_DECLARE_METATYPE(Qt::MouseButton)

class tst_AboutWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesShowWhatTheDeviceReported_data();
    void valuesShowWhatTheDeviceReported();
    void deviceTextsAreNeverReadAsMarkup();
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void anyButtonOnTheTitleBarDrags_data();
    void anyButtonOnTheTitleBarDrags();
    void showingFixesTheSizeAndEveryLabelsFont();
    void closeButtonAndEscapeEndTheDialog();

private:
    bool open();
    QString text(const char *label) const { return dialog->findChild<QLabel *>(QLatin1String(label))->text(); }

    std::unique_ptr<AboutWindows> dialog;
};

void tst_AboutWindows::init()
{
    // The general reset comes first, so the version texts set below it are the ones the dialog
    // reads.
    resetDialogGlobals();
    softwareVersion = QStringLiteral("TG KV40M V1.2.33");
    deviceVersion.clear();
    deviceModelText.clear();
}

void tst_AboutWindows::cleanup()
{
    // Cleanup runs after a failed check too, so no dialog stays open into the next test.
    dialog.reset();
}

bool tst_AboutWindows::open()
{
    dialog = std::make_unique<AboutWindows>();
    dialog->setTextUI();
    return showActive(*dialog);
}

void tst_AboutWindows::valuesShowWhatTheDeviceReported_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("model");
    QTest::newRow("before a device reported") << QString() << QString();
    QTest::newRow("after a device reported") << QStringLiteral("V2.0.1") << QStringLiteral("D-VK360");
}

void tst_AboutWindows::valuesShowWhatTheDeviceReported()
{
    QFETCH(QString, version);
    QFETCH(QString, model);
    QVERIFY(open());
    // Changed only after open() has filled the labels, so the comparisons hold only if setTextUI()
    // reads the globals again.
    deviceVersion = version;
    deviceModelText = model;
    // What an earlier opening showed must not stay.
    dialog->setTextUI();
    QCOMPARE(text("label_SoftWare"), QStringLiteral("TG KV40M V1.2.33"));
    QCOMPARE(text("label_DeviceV"), version);
    QCOMPARE(text("label_DeviceM"), model);
    QCOMPARE(text("label_about"), QStringLiteral("MIROVA DSP"));
}

void tst_AboutWindows::deviceTextsAreNeverReadAsMarkup()
{
    // As markup this would load the picture from the working folder and make the label tall.
    QImage tall(10, 300, QImage::Format_RGB32);
    tall.fill(Qt::red);
    // Saved under a relative name, because the markup below names the picture without a folder.
    QVERIFY(tall.save(QStringLiteral("tall.png")));
    const QString markup = QStringLiteral("<img src=\"tall.png\">");
    deviceVersion = markup;
    deviceModelText = markup;
    softwareVersion = markup;
    QVERIFY(open());
    for (const char *name : {"label_SoftWare", "label_DeviceV", "label_DeviceM"}) {
        const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
        QCOMPARE(label->text(), markup);
        // One line of plain text stays well below 100 pixels, while the 300 pixel picture would
        // push the height past it.
        QVERIFY2(label->sizeHint().height() < 100, name);
    }
}

void tst_AboutWindows::captionsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions");
    // Title, software version, device version, device model.
    QTest::newRow("simplified") << 0 << QStringList{"关于", "软件版本:", "设备版本:", "设备型号:"};
    QTest::newRow("traditional") << 1 << QStringList{"關於", "軟件版本:", "設備版本:", "設備型號:"};
    QTest::newRow("english") << 2 << QStringList{"AboutDlg", "SoftWare version:", "Device version:", "Device model:"};
    // Index 3 has no captions of its own; the expected ones are those open() loaded before the
    // index changed.
    QTest::newRow("another index keeps the last captions")
        << 3 << QStringList{"关于", "软件版本:", "设备版本:", "设备型号:"};
}

void tst_AboutWindows::captionsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    QVERIFY(open());
    // Read from the dialog and not written out here: the test only requires that a change of
    // language leaves it alone.
    const QString notice = text("label_5");
    QVERIFY(!notice.isEmpty());
    deviceVersion = QStringLiteral("V2.0.1");
    languageIndex = language;
    dialog->setTextUI();
    QCOMPARE(dialog->windowTitle(), captions[0]);
    // The first caption is expected twice, as the window title and in the dialog's own title bar.
    QCOMPARE((QStringList{text("label_tip"), text("label_1"), text("label_2"), text("label_3")}), captions);
    QCOMPARE(text("label_DeviceV"), QStringLiteral("V2.0.1"));
    QCOMPARE(text("label_about"), QStringLiteral("MIROVA DSP"));
    QCOMPARE(text("label_5"), notice);
}

void tst_AboutWindows::anyButtonOnTheTitleBarDrags_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left on the title bar") << "widget_T" << Qt::LeftButton;
    QTest::newRow("right on the title bar") << "widget_T" << Qt::RightButton;
    // The logo is a widget of its own, so this row shows that a press on it moves the window as
    // well.
    QTest::newRow("right on the logo") << "label_T" << Qt::RightButton;
}

void tst_AboutWindows::anyButtonOnTheTitleBarDrags()
{
    QFETCH(QString, pressed);
    QFETCH(Qt::MouseButton, button);
    QVERIFY(open());
    // The two distances differ in size and sign, so swapped or mirrored axes would fail.
    QCOMPARE(dragBy(dialog->findChild<QWidget *>(pressed), button, QPoint(-40, 25)), QPoint(-40, 25));
}

void tst_AboutWindows::showingFixesTheSizeAndEveryLabelsFont()
{
    // Set before open(), since no later call in this test would apply it to the fonts.
    fontBaseHeight = 31;
    QVERIFY(open());
    // This is the size centred in an area of 800 by 600: (800 - 340) / 2 = 230 and (600 - 225) / 2
    // = 187, rounded down.
    QCOMPARE(dialog->geometry(), QRect(230, 187, 340, 225));
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    // The loop below would pass on an empty list, so the number of labels is checked first.
    QCOMPARE(labels.size(), 10);
    for (QLabel *label : labels) {
        QCOMPARE(label->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(label->font().pixelSize(), 18);
    }
}

void tst_AboutWindows::closeButtonAndEscapeEndTheDialog()
{
    QVERIFY(open());
    // 0 is QDialog::Rejected, the result of reject(), which Escape calls.
    QCOMPARE(closeButtonThenEscape(*dialog), (QList<int>{-1, 0}));
    QVERIFY(!dialog->isVisible());
}

MIROVA_TEST_MAIN(QApplication, tst_AboutWindows)
#include "tst_aboutwindows.moc"
