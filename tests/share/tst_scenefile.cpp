#include "testenvironment.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenefile.h"

namespace {

QByteArray file(const char *header, int blocks, int extra = 0)
{
    return QByteArray::fromHex(header) + QByteArray(blocks * SceneBlockBytes + extra, '\5');
}

// A block's bytes, different for every block.
QByteArray numberedBlock(int block)
{
    QByteArray bytes;
    for (int i = 0; i < SceneBlockBytes; ++i)
        bytes.append(char((block * 31 + i) & 0xFF));
    return bytes;
}

// The blocks after a file's header.
QByteArray numberedBlocks(int blocks)
{
    QByteArray bytes;
    for (int block = 0; block < blocks; ++block)
        bytes.append(numberedBlock(block));
    return bytes;
}

} // namespace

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
    void onlyTheReplyForTheBlockRequestedMovesOn_data();
    void onlyTheReplyForTheBlockRequestedMovesOn();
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
    const QByteArray address = AllData::buildFrame(Command::ReadSceneBlock, -1, -1, block, 255, 255).mid(4, 5);
    const QByteArray read = QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2) + address.at(4)
                            + QByteArray(SceneBlockBytes, '\0');
    QCOMPARE(SceneFile::readBlock(read), block);
    QCOMPARE(SceneFile::writtenBlock(QByteArray(1, char(Reply::SceneBlockWritten)) + address), block);
}

void tst_SceneFile::repliesOfAnotherLengthNameNoBlock()
{
    const QByteArray read = QByteArray::fromHex("50010203") + QByteArray(SceneBlockBytes, '\0');
    QCOMPARE(SceneFile::readBlock(read), 84 + 8 + 3);
    QCOMPARE(SceneFile::readBlock(read + '\0'), SceneFile::NoBlock);
    QCOMPARE(SceneFile::readBlock(read.chopped(1)), SceneFile::NoBlock);
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53010000 0002")), 86);
    // Words: a group or an index past a byte still counts whole.
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53000100 0000")), 4 * 256);
    QCOMPARE(SceneFile::writtenBlock(QByteArray::fromHex("53010000 00")), SceneFile::NoBlock);
}

void tst_SceneFile::onlyTheReplyForTheBlockRequestedMovesOn_data()
{
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QList<int>>("replies");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<int>("ignored");
    QTest::addColumn<QString>("end");

    const int none = SceneFile::NoBlock;
    QTest::newRow("in order") << false << 0 << QList<int>{0, 1, 2} << QList<int>{1, 2, 3} << 0 << "";
    QTest::newRow("repeat of the last block") << false << 5 << QList<int>{5, 5, 6} << QList<int>{6, 7} << 1 << "";
    QTest::newRow("repeat of an older block") << true << 5 << QList<int>{5, 6, 2, 7} << QList<int>{6, 7, 8} << 1 << "";
    QTest::newRow("repeat before the answer") << true << 5 << QList<int>{4, 0, 5} << QList<int>{6} << 2 << "";
    QTest::newRow("a block never requested") << false << 5 << QList<int>{5, 8, 6} << QList<int>{6} << 1 << "failed";
    QTest::newRow("the block after the one requested") << true << 5 << QList<int>{6} << QList<int>{} << 0 << "failed";
    QTest::newRow("a reply that names no block") << false << 5 << QList<int>{5, none} << QList<int>{6} << 0 << "failed";
    QTest::newRow("a block beyond the file") << false << 83 << QList<int>{90} << QList<int>{} << 0 << "failed";
    QTest::newRow("the last block of one scene") << false << 82 << QList<int>{82, 83} << QList<int>{83} << 0 << "finished";
    QTest::newRow("the end of a slot of all scenes") << true << 83 << QList<int>{83} << QList<int>{84} << 0 << "";
    QTest::newRow("repeats after the last block") << true << 587 << QList<int>{587, 587, 3} << QList<int>{} << 2 << "finished";
    QTest::newRow("nothing requested") << false << none << QList<int>{0, 83, none} << QList<int>{} << 3 << "";
}

// A transfer driven by the steps: what it sends next, what it ignores, how it ends; every block
// it sends carries the file's bytes for that block's number.
void tst_SceneFile::onlyTheReplyForTheBlockRequestedMovesOn()
{
    QFETCH(bool, allScenes);
    QFETCH(int, requested);
    QFETCH(QList<int>, replies);
    QFETCH(QList<int>, sent);
    QFETCH(int, ignored);
    QFETCH(QString, end);
    const SceneFileKind &kind = SceneFile::kind(allScenes);
    const QByteArray blocks = numberedBlocks(kind.blocks);
    QList<int> asked;
    int ignoredReplies = 0;
    QString ended;
    for (int replied : replies) {
        const SceneFile::Step step = SceneFile::afterReply(kind, requested, replied);
        switch (step.action) {
        case SceneFile::Step::Send:
            asked << step.block;
            requested = step.block;
            QCOMPARE(SceneFile::block(blocks, step.block), numberedBlock(step.block));
            break;
        case SceneFile::Step::Finish:
            ended = QStringLiteral("finished");
            requested = SceneFile::NoBlock;
            break;
        case SceneFile::Step::Ignore:
            ++ignoredReplies;
            break;
        case SceneFile::Step::Fail:
            // The window ends the transfer: nothing is requested any more.
            ended = QStringLiteral("failed");
            requested = SceneFile::NoBlock;
            break;
        }
    }
    QCOMPARE(asked, sent);
    QCOMPARE(ignoredReplies, ignored);
    QCOMPARE(ended, end);
}

MIROVA_TEST_MAIN(QCoreApplication, tst_SceneFile)
#include "tst_scenefile.moc"
