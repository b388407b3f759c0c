// The scene-file check fed file contents, then both transfers of a file it takes, driven by the
// transfer's own steps: a load sends the file into the device, a save reads a device that holds
// the file's blocks. The file's own bytes make the device answer some blocks twice, and repeat
// older ones. A load's frames must carry the file's blocks whole and in order, once each; a save
// must write the file as it was, whatever the repeats. The device's echo of a frame's address
// must name its block, and so must its answer to a read of that address.
#include "fuzzsession.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenetransfer.h"

#include <QList>

namespace {

using Step = SceneTransfer::Step;

// In a block frame: the header, the length, the command, then the address and the data.
constexpr int AddressAt = 4;
constexpr int AddressBytes = 5;
constexpr int DataAt = AddressAt + AddressBytes;

// The replies to one block frame: its own, with an older block's before it and its own again
// after it where the block's first byte says so.
QList<int> repliesTo(int block, quint8 first)
{
    QList<int> replies;
    if ((first & 1) && block > 0)
        replies << first % block;
    replies << block;
    if (first & 2)
        replies << block;
    return replies;
}

// The address in a block frame for `block`.
QByteArray addressOf(int block)
{
    return AllData::buildFrame(Command::ReadSceneBlock, -1, -1, block, 255, 255).mid(AddressAt, AddressBytes);
}

// The device's answer to a frame that carried `address`, from a device whose memory holds `blocks`.
QByteArray replyTo(bool save, const QByteArray &address, int block, const QByteArray &blocks)
{
    if (!save)
        return QByteArray(1, char(Reply::SceneBlockWritten)) + address;
    return QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2) + address.at(4)
           + SceneFile::block(blocks, block);
}

// The step the transfer takes on the answers to the frame of `block`, which carried `address`:
// only the first answer that names it may move the transfer on.
Step answer(SceneTransfer &transfer, bool save, int block, const QByteArray &address, const QByteArray &blocks)
{
    Step next;
    bool moved = false;
    for (int replied : repliesTo(block, quint8(blocks.at(block * SceneBlockBytes)))) {
        const QByteArray reply = replyTo(save, replied == block ? address : addressOf(replied), replied, blocks);
        if ((save ? SceneFile::readBlock(reply) : SceneFile::writtenBlock(reply)) != replied)
            FuzzSession::fail("the device's answer to a frame names another block");
        const Step step = save ? transfer.blockRead(reply) : transfer.blockWritten(reply);
        if (step.action == Step::FailSave || step.action == Step::FailLoad)
            FuzzSession::fail("a repeated answer failed the transfer");
        if (step.action == Step::Ignore)
            FuzzSession::fail("an answer was ignored as if no transfer were running");
        const bool requested = replied == block && !moved;
        if (step.action != Step::Late && !requested)
            FuzzSession::fail("an answer other than the one requested moved the transfer on");
        if (step.action == Step::Late && requested)
            FuzzSession::fail("the answer to the block requested left the transfer where it was");
        if (requested) {
            next = step;
            moved = true;
        }
    }
    return next;
}

void load(const QByteArray &file, bool allScenes)
{
    SceneTransfer transfer;
    transfer.beginLoad(allScenes, file);
    const QByteArray blocks = file.mid(SceneFile::HeaderBytes);
    QByteArray sent;
    int frames = 0;
    Step step = transfer.start();
    for (; step.action == Step::SendBlock; ++frames) {
        if (frames == transfer.kind().blocks)
            FuzzSession::fail("the transfer sent more blocks than the file holds");
        transferBlock = step.bytes;
        const QByteArray frame = AllData::buildFrame(Command::WriteSceneBlock, -1, -1, step.block, 255, 255);
        if (!transferBlock.isEmpty())
            FuzzSession::fail("a block frame left part of its block");
        sent.append(frame.mid(DataAt, SceneBlockBytes));
        step = answer(transfer, false, step.block, frame.mid(AddressAt, AddressBytes), blocks);
    }
    if (step.action != Step::EndLoad || frames != transfer.kind().blocks)
        FuzzSession::fail("the transfer sent another number of blocks than the file holds");
    if (sent != blocks)
        FuzzSession::fail("the blocks sent differ from the file's");
}

void save(const QByteArray &file, bool allScenes)
{
    SceneTransfer transfer;
    transfer.beginSave(allScenes, QString());
    const QByteArray blocks = file.mid(SceneFile::HeaderBytes);
    int frames = 0;
    Step step = transfer.start();
    for (; step.action == Step::AskForBlock; ++frames) {
        if (frames == transfer.kind().blocks)
            FuzzSession::fail("the save asked for more blocks than a file holds");
        step = answer(transfer, true, step.block, addressOf(step.block), blocks);
    }
    if (step.action != Step::WriteFile || step.bytes != file)
        FuzzSession::fail("the saved file differs from the device's blocks");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    FuzzSession::ready();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray contents = FuzzSession::bytes(data, size);
    // The size of a file of all scenes opens it as one; any other as a file of one scene.
    const bool allScenes = contents.size() == SceneFile::size(SceneFile::kind(true));
    if (SceneFile::check(contents, allScenes) == SceneFile::Accepted) {
        load(contents, allScenes);
        save(contents, allScenes);
    }
    return 0;
}
