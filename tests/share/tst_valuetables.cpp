#include "share/alldata.h"
#include "testenvironment.h"

class tst_ValueTables : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void gainToDB_data();
    void gainToDB();
    void gainToDBIsSymmetricAroundTheCentre();
    void dBToGain_data();
    void dBToGain();
    void everyTypedTenthOfADecibelStoresItsOwnStep();
    void dBToGain600_data();
    void dBToGain600();
    void gainText600_data();
    void gainText600();
    void gainText60_data();
    void gainText60();
    void attenuationText_data();
    void attenuationText();
    void offTextFollowsTheLanguage_data();
    void offTextFollowsTheLanguage();
};

void tst_ValueTables::cleanup()
{
    languageIndex = 0;
}

void tst_ValueTables::gainToDB_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<float>("dB");
    QTest::newRow("bottom") << 0 << -12.0f;
    QTest::newRow("just below centre") << 117 << -0.3f;
    QTest::newRow("centre") << 120 << 0.0f;
    QTest::newRow("just above centre") << 123 << 0.3f;
    QTest::newRow("top") << 240 << 12.0f;
}

void tst_ValueTables::gainToDB()
{
    QFETCH(int, raw);
    QFETCH(float, dB);
    QCOMPARE(AllData::gainToDB(raw), dB);
}

void tst_ValueTables::gainToDBIsSymmetricAroundTheCentre()
{
    for (int step = 1; step <= 120; ++step)
        QCOMPARE(AllData::gainToDB(120 - step), -AllData::gainToDB(120 + step));
}

void tst_ValueTables::dBToGain_data()
{
    QTest::addColumn<float>("dB");
    QTest::addColumn<int>("raw");
    QTest::newRow("-12") << -12.0f << 0;
    QTest::newRow("-0.3 lies below itself in single precision") << -0.3f << 117;
    QTest::newRow("0") << 0.0f << 120;
    QTest::newRow("+0.3") << 0.3f << 123;
    QTest::newRow("+0.7 lies below itself in single precision") << 0.7f << 127;
    QTest::newRow("+12") << 12.0f << 240;
}

void tst_ValueTables::dBToGain()
{
    QFETCH(float, dB);
    QFETCH(int, raw);
    QCOMPARE(AllData::dBToGain(dB), raw);
}

void tst_ValueTables::everyTypedTenthOfADecibelStoresItsOwnStep()
{
    for (int tenths = -120; tenths <= 120; ++tenths) {
        const QString typed = QString::number(tenths / 10.0, 'f', 1);
        const int raw = AllData::dBToGain(typed.toFloat());
        QCOMPARE(raw, 120 + tenths);
        QCOMPARE(QString::number(AllData::gainToDB(raw), 'f', 1), typed);
    }
}

void tst_ValueTables::dBToGain600_data()
{
    QTest::addColumn<float>("dB");
    QTest::addColumn<int>("level");
    QTest::newRow("zero is full level") << 0.0f << 600;
    QTest::newRow("-0.5") << -0.5f << 595;
    QTest::newRow("-60 is off") << -60.0f << 0;
    QTest::newRow("+1.5") << 1.5f << 615;
}

void tst_ValueTables::dBToGain600()
{
    QFETCH(float, dB);
    QFETCH(int, level);
    QCOMPARE(AllData::dBToGain600(dB), level);
}

void tst_ValueTables::gainText600_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest step") << 1 << "-59.9dB";
    QTest::newRow("half way") << 300 << "-30.0dB";
    QTest::newRow("half a dB down") << 595 << "-0.5dB";
    QTest::newRow("full level") << 600 << "0.0dB";
    QTest::newRow("above full level") << 601 << "+0.1dB";
}

void tst_ValueTables::gainText600()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QCOMPARE(AllData::gainText600(level), text);
}

void tst_ValueTables::gainText60_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest step") << 1 << "-59dB";
    QTest::newRow("one down") << 59 << "-1dB";
    QTest::newRow("zero dB has a leading space") << 60 << " 0dB";
    QTest::newRow("top") << 66 << "+6dB";
}

void tst_ValueTables::gainText60()
{
    QFETCH(int, volume);
    QFETCH(QString, text);
    QCOMPARE(AllData::gainText60(volume), text);
}

void tst_ValueTables::attenuationText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest step") << 1 << "-119dB";
    QTest::newRow("default gate") << 60 << "-60dB";
    QTest::newRow("top") << 120 << "-0dB";
}

void tst_ValueTables::attenuationText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(AllData::attenuationText(value), text);
}

void tst_ValueTables::offTextFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("off");
    QTest::newRow("simplified Chinese") << 0 << QStringLiteral("关闭");
    QTest::newRow("traditional Chinese") << 1 << QStringLiteral("關閉");
    QTest::newRow("English") << 2 << QStringLiteral("OFF");
    QTest::newRow("unknown language") << 3 << QString();
}

void tst_ValueTables::offTextFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, off);
    languageIndex = language;
    QCOMPARE(AllData::gainText600(0), off);
    QCOMPARE(AllData::gainText60(0), off);
    QCOMPARE(AllData::attenuationText(0), off);
}

MIROVA_TEST_MAIN(QGuiApplication, tst_ValueTables)
#include "tst_valuetables.moc"
