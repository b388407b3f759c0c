/*
 * Checks how a firmware image is prepared for sending and how its version is found. An image is
 * filled up to whole 256-byte blocks, then cut into equal chunks that must join to the same bytes
 * again. The version is read from the text that starts at a model marker inside the image.
 */
#include "testenvironment.h"

#include "share/firmwareimage.h"

class tst_FirmwareImage : public QObject
{
    Q_OBJECT

private slots:
    void imagesAreFilledToWholeBlocksAndCutIntoChunks_data();
    void imagesAreFilledToWholeBlocksAndCutIntoChunks();
    void onlyAnImageWithTheMarkerHasAVersion_data();
    void onlyAnImageWithTheMarkerHasAVersion();
};

void tst_FirmwareImage::imagesAreFilledToWholeBlocksAndCutIntoChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("filled");
    QTest::newRow("empty") << 0 << 0;
    // The size is rounded up to the next multiple of 256: one byte needs 255 more, while 0 and 256
    // need none.
    QTest::newRow("one byte") << 1 << 256;
    QTest::newRow("300 bytes") << 300 << 512;
    QTest::newRow("one block") << 256 << 256;
    QTest::newRow("one block and a byte") << 257 << 512;
    QTest::newRow("64 KB") << 65536 << 65536;
}

void tst_FirmwareImage::imagesAreFilledToWholeBlocksAndCutIntoChunks()
{
    QFETCH(int, size);
    QFETCH(int, filled);
    QByteArray image(size, '\0');
    // The pattern repeats every 251 bytes, out of step with the 256-byte blocks: byte 0 is 0 but
    // byte 256 is 5. Blocks swapped or repeated would therefore show.
    for (int i = 0; i < size; ++i)
        image[i] = char(i % 251);

    const QByteArray whole = FirmwareImage::filled(image);
    QCOMPARE(FirmwareImage::fillFor(size), filled - size);
    QCOMPARE(whole.size(), filled);
    QCOMPARE(whole.left(size), image);
    // The original bytes stay in front, and the fill behind them is 0xFF throughout.
    QCOMPARE(whole.mid(size), QByteArray(filled - size, char(0xFF)));

    const QList<QByteArray> chunks = FirmwareImage::chunks(whole);
    QCOMPARE(chunks.size(), filled / FirmwareImage::ChunkSize);
    QByteArray joined;
    for (const QByteArray &chunk : chunks) {
        QCOMPARE(chunk.size(), FirmwareImage::ChunkSize);
        joined += chunk;
    }
    QCOMPARE(joined, whole);
}

void tst_FirmwareImage::onlyAnImageWithTheMarkerHasAVersion_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("version");
    const QByteArray before(20, '\1');
    // The version begins with the marker itself and stops after 12 characters, hence "KV-40M
    // V1.2." A zero byte or the end of the image cuts it shorter.
    QTest::newRow("marker and version") << before + "KV-40M V1.2.40 and more" << true << QByteArray("KV-40M V1.2.");
    QTest::newRow("version ends at a zero byte")
        << before + "KV-40M V1" + '\0' + "xyz" << true << QByteArray("KV-40M V1");
    QTest::newRow("marker at the end") << before + "KV-40M" << true << QByteArray("KV-40M");
    QTest::newRow("another model") << before + "KV-40 V1.2.40" << false << QByteArray();
    QTest::newRow("marker in another case") << before + "kv-40m V1.2.40" << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
}

void tst_FirmwareImage::onlyAnImageWithTheMarkerHasAVersion()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, found);
    QFETCH(QByteArray, version);
    QByteArray read;
    QCOMPARE(FirmwareImage::targetVersion(image, read), found);
    // When no marker is found the output must still be empty.
    QCOMPARE(read, version);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_FirmwareImage)
#include "tst_firmwareimage.moc"
