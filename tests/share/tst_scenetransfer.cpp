#include "testenvironment.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenetransfer.h"

namespace {

constexpr int NoBlock = SceneFile::NoBlock;

using Step = SceneTransfer::Step;

// A block's bytes, different for every block.
QByteArray numberedBlock(int block)
{
    QByteArray bytes;
    for (int i = 0; i < SceneBlockBytes; ++i)
        bytes.append(char((block * 31 + i) & 0xFF));
    return bytes;
}

QByteArray numberedFile(bool allScenes)
{
    const SceneFileKind &kind = SceneFile::kind(allScenes);
    QByteArray file = SceneFile::header(kind);
    for (int block = 0; block < kind.blocks; ++block)
        file.append(numberedBlock(block));
    return file;
}

// The address a block frame carries: slot, 0, group, 0, index.
QByteArray addressOf(int block)
{
    return AllData::buildFrame(Command::ReadSceneBlock, -1, -1, block, 255, 255).mid(4, 5);
}

// The device's answer to a read of `block`: slot, group and index as bytes, then the block's data.
// NoBlock: an answer too short to name a block.
QByteArray readReply(int block)
{
    if (block == NoBlock)
        return QByteArray::fromHex("50000000");
    const QByteArray address = addressOf(block);
    return QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2) + address.at(4)
           + numberedBlock(block);
}

// The device's echo of a written block's address.
QByteArray writtenReply(int block)
{
    if (block == NoBlock)
        return QByteArray::fromHex("530000");
    return QByteArray(1, char(Reply::SceneBlockWritten)) + addressOf(block);
}

// A step as a save and a load alike say it; a step of the other direction says so.
QString described(const Step &step, bool save)
{
    switch (step.action) {
    case Step::Ignore:
        return QStringLiteral("ignore");
    case Step::Late:
        return QStringLiteral("late");
    case Step::AskForBlock:
        return save ? QStringLiteral("next %1").arg(step.block) : QStringLiteral("a save's ask");
    case Step::SendBlock:
        return save ? QStringLiteral("a load's send") : QStringLiteral("next %1").arg(step.block);
    case Step::WriteFile:
        return save ? QStringLiteral("last") : QStringLiteral("a save's write");
    case Step::EndLoad:
        return save ? QStringLiteral("a load's end") : QStringLiteral("last");
    case Step::FailSave:
        return save ? QStringLiteral("fail") : QStringLiteral("a save's failure");
    case Step::FailLoad:
        return save ? QStringLiteral("a load's failure") : QStringLiteral("fail");
    }
    return QString();
}

// A transfer of one direction and kind, fed the device's answers by block number.
struct Driven
{
    bool save;
    bool allScenes;
    SceneTransfer transfer;

    Driven(bool save, bool allScenes)
        : save(save)
        , allScenes(allScenes)
    {
        if (save)
            transfer.beginSave(allScenes, QStringLiteral("car.ktss"));
        else
            transfer.beginLoad(allScenes, numberedFile(allScenes));
    }

    Step answer(int block) { return save ? transfer.blockRead(readReply(block)) : transfer.blockWritten(writtenReply(block)); }
};

} // namespace

class tst_SceneTransfer : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheAnswerToTheBlockRequestedMovesOn_data();
    void onlyTheAnswerToTheBlockRequestedMovesOn();
    void answersNoRunningTransferWaitsForAreIgnored_data();
    void answersNoRunningTransferWaitsForAreIgnored();
    void aLaterTransferOutdatesTheEndOfAnEarlierOne();
};

void tst_SceneTransfer::onlyTheAnswerToTheBlockRequestedMovesOn_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("allScenes");
    QTest::addColumn<int>("answered"); // blocks answered in order first
    QTest::addColumn<QList<int>>("replies");
    QTest::addColumn<QStringList>("steps");

    const struct
    {
        const char *name;
        bool allScenes;
        int answered;
        QList<int> replies;
        QStringList steps;
    } rows[] = {
        {"in order", false, 0, {0, 1, 2}, {"next 1", "next 2", "next 3"}},
        {"repeat of the last block", false, 5, {5, 5, 6}, {"next 6", "late", "next 7"}},
        {"repeat of an older block", true, 5, {5, 6, 2, 7}, {"next 6", "next 7", "late", "next 8"}},
        {"repeats before the answer", true, 5, {4, 0, 5}, {"late", "late", "next 6"}},
        // The failure ends the transfer: nothing waits for the answer after it.
        {"a block never requested", false, 5, {5, 8, 6}, {"next 6", "fail", "ignore"}},
        {"the block after the one requested", true, 5, {6}, {"fail"}},
        {"a reply that names no block", false, 5, {5, NoBlock}, {"next 6", "fail"}},
        {"a block beyond the file", false, 83, {90}, {"fail"}},
        {"the last block of one scene", false, 82, {82, 83}, {"next 83", "last"}},
        {"the end of a slot of all scenes", true, 83, {83}, {"next 84"}},
        {"the last block of all scenes", true, 586, {586, 587}, {"next 587", "last"}},
        {"repeats on the way to the last block", false, 81, {81, 81, 82, 80, 83}, {"next 82", "late", "next 83", "late", "last"}},
        // The finished transfer runs on until its holder ends it: later answers are late.
        {"repeats after the last block", true, 587, {587, 587, 3}, {"last", "late", "late"}},
    };
    for (bool save : {true, false}) {
        for (const auto &row : rows) {
            QTest::addRow("%s, %s", save ? "save" : "load", row.name)
                << save << row.allScenes << row.answered << row.replies << row.steps;
        }
    }
}

// A save collects the data of each block once, in block order, and writes the whole file at its
// last block; a load sends each block with the file's bytes for its number.
void tst_SceneTransfer::onlyTheAnswerToTheBlockRequestedMovesOn()
{
    QFETCH(bool, save);
    QFETCH(bool, allScenes);
    QFETCH(int, answered);
    QFETCH(QList<int>, replies);
    QFETCH(QStringList, steps);
    Driven driven(save, allScenes);

    const Step first = driven.transfer.start();
    QCOMPARE(described(first, save), QStringLiteral("next 0"));
    QCOMPARE(first.answered, NoBlock);
    for (int block = 0; block < answered; ++block)
        QCOMPARE(described(driven.answer(block), save), QStringLiteral("next %1").arg(block + 1));

    QStringList taken;
    for (int replied : replies) {
        const Step step = driven.answer(replied);
        taken << described(step, save);
        if (step.action == Step::SendBlock)
            QCOMPARE(step.bytes, numberedBlock(step.block));
        if (step.action == Step::WriteFile)
            QVERIFY(step.bytes == numberedFile(allScenes));
        if (taken.last().startsWith(QLatin1String("next")) || taken.last() == QLatin1String("last"))
            QCOMPARE(step.answered, replied);
    }

    QCOMPARE(taken, steps);
    const bool failed = steps.contains(QStringLiteral("fail"));
    const bool ended = steps.contains(QStringLiteral("last"));
    QCOMPARE(driven.transfer.isRunning(driven.transfer.transferSerial()), !failed);
    QCOMPARE(driven.transfer.saveTransferRunning(), save && !failed);
    QCOMPARE(driven.transfer.loadTransferRunning(), !save && !failed);
    QCOMPARE(driven.transfer.requestedBlock() == NoBlock, failed || ended);
    if (failed || ended) {
        QVERIFY(driven.transfer.sceneFileBuffer().isEmpty());
        QVERIFY(driven.transfer.sceneFileBlocks().isEmpty());
    }
}

void tst_SceneTransfer::answersNoRunningTransferWaitsForAreIgnored_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("none begun") << "";
    QTest::newRow("a save abandoned") << "abandoned save";
    QTest::newRow("a load abandoned") << "abandoned load";
    QTest::newRow("a save finished") << "finished save";
    QTest::newRow("a load finished") << "finished load";
}

// Not even as late: nothing of the transfer is there to be late for.
void tst_SceneTransfer::answersNoRunningTransferWaitsForAreIgnored()
{
    QFETCH(QString, before);
    SceneTransfer transfer;
    if (!before.isEmpty()) {
        const bool save = before.endsWith(QLatin1String("save"));
        if (save)
            transfer.beginSave(false, QStringLiteral("car.ktss"));
        else
            transfer.beginLoad(false, numberedFile(false));
        transfer.start();
        QCOMPARE(described(save ? transfer.blockRead(readReply(0)) : transfer.blockWritten(writtenReply(0)), save),
                 QStringLiteral("next 1"));
        if (before.startsWith(QLatin1String("abandoned")))
            transfer.abandon();
        else
            transfer.finish(transfer.transferSerial());
    }

    for (int block : {0, 1, 83, NoBlock}) {
        QCOMPARE(transfer.blockRead(readReply(block)).action, Step::Ignore);
        QCOMPARE(transfer.blockWritten(writtenReply(block)).action, Step::Ignore);
    }

    QVERIFY(!transfer.isRunning(transfer.transferSerial()));
    QVERIFY(!transfer.saveTransferRunning());
    QVERIFY(!transfer.loadTransferRunning());
    if (before.startsWith(QLatin1String("abandoned"))) {
        QCOMPARE(transfer.requestedBlock(), NoBlock);
        QVERIFY(transfer.sceneFileBuffer().isEmpty());
        QVERIFY(transfer.sceneFileBlocks().isEmpty());
    }
}

// A delayed end acts only for its own transfer: the save's end does not stop the load after it.
void tst_SceneTransfer::aLaterTransferOutdatesTheEndOfAnEarlierOne()
{
    SceneTransfer transfer;
    transfer.beginSave(true, QStringLiteral("all.ktas"));
    const int save = transfer.transferSerial();
    QCOMPARE(transfer.sceneFilePath(), QStringLiteral("all.ktas"));
    QVERIFY(transfer.allScenesTransfer());
    transfer.start();
    QCOMPARE(transfer.blockRead(readReply(0)).action, Step::AskForBlock);
    QCOMPARE(transfer.sceneFileBuffer(), numberedBlock(0));

    transfer.beginLoad(false, numberedFile(false));
    const int load = transfer.transferSerial();
    QVERIFY(load != save);
    QVERIFY(!transfer.allScenesTransfer());
    QVERIFY(transfer.sceneFileBuffer().isEmpty());
    QVERIFY(!transfer.saveTransferRunning());
    QVERIFY(!transfer.isRunning(save));
    QVERIFY(transfer.isRunning(load));
    transfer.finish(save);
    QVERIFY(transfer.loadTransferRunning());

    const Step first = transfer.start();
    QCOMPARE(first.action, Step::SendBlock);
    QCOMPARE(first.bytes, numberedBlock(0));
    // The save's answer belongs to no running save.
    QCOMPARE(transfer.blockRead(readReply(0)).action, Step::Ignore);
    QCOMPARE(transfer.requestedBlock(), 0);
    transfer.finish(load);
    QVERIFY(!transfer.isRunning(load));
}

MIROVA_TEST_MAIN(QCoreApplication, tst_SceneTransfer)
#include "tst_scenetransfer.moc"
