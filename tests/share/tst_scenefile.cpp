/*
 * Checks scene file contents and block numbering. Contents pass only with the exact length and
 * header of the kind asked for, and a block number must survive the trip into a request frame and
 * back out of a device reply. The check rows get their bytes from file(); the reply tests take an
 * address out of a built frame or spell the bytes in hex. The expected numbers follow slot * 84 +
 * group * 4 + index.
 */
#include "testenvironment.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenefile.h"

namespace {

QByteArray file(const char *header, int blocks, int extra = 0)
{
    // A negative extra shortens the filling: 84 blocks with -1 give 3 + 84 * 50 - 1 = 4202 bytes,
    // one less than a whole file of one scene.
    return QByteArray::fromHex(header) + QByteArray(blocks * SceneBlockBytes + extra, '\5');
}

} // namespace

// addColumn and QFETCH carry the enum in a QVariant, which needs this declaration at global scope
// and ahead of their first use.
Q_DECLARE_METATYPE(SceneFile::Check)

class tst_SceneFile : public QObject
{
    Q_OBJECT

private slots:
    void checkTakesOnlyTheKindsWholeFile_data();
    void checkTakesOnlyTheKindsWholeFile();
    void everyBlockNumberSurvivesItsFrameAndTheDevicesEcho_data();
    void everyBlockNumberSurvivesItsFrameAndTheDevicesEcho();
    void repliesOfAnotherLengthNameNoBlock();
};

void tst_SceneFile::checkTakesOnlyTheKindsWholeFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<SceneFile::Check>("expected");
    QTest::newRow("one scene") << file("fd1201", 84) << false << SceneFile::Accepted;
    QTest::newRow("all scenes") << file("fd1202", 588) << true << SceneFile::Accepted;
    QTest::newRow("one byte short") << file("fd1201", 84, -1) << false << SceneFile::WrongSize;
    QTest::newRow("one byte more") << file("fd1201", 84, 1) << false << SceneFile::WrongSize;
    QTest::newRow("empty") << QByteArray() << false << SceneFile::WrongSize;
    // Length and header are both wrong here. WrongSize is expected, so the length decides before
    // the header is looked at.
    QTest::newRow("all scenes opened as one") << file("fd1202", 588) << false << SceneFile::WrongSize;
    QTest::newRow("header of the other kind") << file("fd1202", 84) << false << SceneFile::WrongHeader;
    QTest::newRow("all scenes with the header of one") << file("fd1201", 588) << true << SceneFile::WrongHeader;
    QTest::newRow("first header byte wrong") << file("fe1201", 84) << false << SceneFile::WrongHeader;
}

void tst_SceneFile::checkTakesOnlyTheKindsWholeFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, allScenes);
    QFETCH(SceneFile::Check, expected);
    QCOMPARE(SceneFile::check(contents, allScenes), expected);
    QCOMPARE(SceneFile::size(SceneFile::kind(allScenes)), allScenes ? 29403 : 4203);
}

void tst_SceneFile::everyBlockNumberSurvivesItsFrameAndTheDevicesEcho_data()
{
    QTest::addColumn<int>("block");
    for (int block = 0; block < 7 * BlocksPerSlot; ++block)
        QTest::newRow(qPrintable(QString::number(block))) << block;
}

// The device answers a read with slot, group and index as bytes, a write as a byte and two words.
void tst_SceneFile::everyBlockNumberSurvivesItsFrameAndTheDevicesEcho()
{
    QFETCH(int, block);
    // These five bytes are slot, 0, group, 0, index. The read reply picks bytes 0, 2 and 4, while
    // the write echo repeats all five.
    const QByteArray address = AllData::buildFrame(Command::ReadSceneBlock, -1, -1, block, 255, 255).mid(4, 5);
    const QByteArray read = QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2) + address.at(4)
                            + QByteArray(SceneBlockBytes, '\0');
    QCOMPARE(SceneFile::readBlock(read), block);
    QCOMPARE(SceneFile::writtenBlock(QByteArray(1, char(Reply::SceneBlockWritten)) + address), block);
}

void tst_SceneFile::repliesOfAnotherLengthNameNoBlock()
{
    const QByteArray read = QByteArray::fromHex("50010203") + QByteArray(SceneBlockBytes, '\0');
    // Slot 1, group 2, index 3. The reply of the right length goes first, so the two refusals
    // after it can come only from the length.
    QCOMPARE(SceneFile::readBlock(read), 84 + 8 + 3);
    QCOMPARE(SceneFile::readBlock(read + '\0'), SceneFile::NoBlock);
    QCOMPARE(SceneFile::readBlock(read.chopped(1)), SceneFile::NoBlock);
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53010000 0002")), 86);
    // Words: a group or an index past a byte still counts whole.
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53000100 0000")), 4 * 256);
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53010000 00")), SceneFile::NoBlock);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_SceneFile)
#include "tst_scenefile.moc"
