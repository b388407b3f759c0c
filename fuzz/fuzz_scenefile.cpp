// The scene-file check fed file contents, then the load's transfer of a file it takes: each block
// frame built from that block's bytes of the file, each reply's next step from the transfer's rule.
// The file's own bytes make the device answer some blocks twice, and repeat older ones. The frames
// must carry the file's blocks whole and in order, once each, whatever the repeats; the echo of a
// frame's address must name its block, and so must the device's answer to a read of that address.
#include "fuzzsession.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenefile.h"

#include <QList>

namespace {

// In a block frame: the header, the length, the command, then the address and the data.
constexpr int AddressAt = 4;
constexpr int AddressBytes = 5;
constexpr int DataAt = AddressAt + AddressBytes;

// The replies to one block frame: its echo, with an older block's before it and its own again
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

void transfer(const QByteArray &file, const SceneFileKind &kind)
{
    const QByteArray blocks = file.mid(SceneFile::HeaderBytes);
    QByteArray sent;
    int frames = 0;
    for (int block = 0; block != SceneFile::NoBlock; ++frames) {
        if (frames == kind.blocks)
            FuzzSession::fail("the transfer sent more blocks than the file holds");
        transferBlock = SceneFile::block(blocks, block);
        const QByteArray frame = AllData::buildFrame(Command::WriteSceneBlock, -1, -1, block, 255, 255);
        if (!transferBlock.isEmpty())
            FuzzSession::fail("a block frame left part of its block");
        const QByteArray address = frame.mid(AddressAt, AddressBytes);
        sent.append(frame.mid(DataAt, SceneBlockBytes));
        const QByteArray read = QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2)
                                + address.at(4) + frame.mid(DataAt, SceneBlockBytes);
        if (SceneFile::readBlock(read) != block)
            FuzzSession::fail("the answer to a read names another block");
        const int written = SceneFile::writtenBlock(QByteArray(1, char(Reply::SceneBlockWritten)) + address);
        if (written != block)
            FuzzSession::fail("the echo of a written block names another block");
        int requested = block;
        for (int replied : repliesTo(written, quint8(frame.at(DataAt)))) {
            const SceneFile::Step step = SceneFile::afterReply(kind, requested, replied);
            if (step.action == SceneFile::Step::Fail)
                FuzzSession::fail("a repeated answer failed the transfer");
            if (step.movesOn() != (replied == requested))
                FuzzSession::fail("an answer other than the one requested moved the transfer on");
            if (step.movesOn())
                requested = step.action == SceneFile::Step::Send ? step.block : SceneFile::NoBlock;
        }
        if (requested == block)
            FuzzSession::fail("the answer to the block requested left the transfer where it was");
        block = requested;
    }
    if (frames != kind.blocks)
        FuzzSession::fail("the transfer sent another number of blocks than the file holds");
    if (sent != file.mid(SceneFile::HeaderBytes))
        FuzzSession::fail("the blocks sent differ from the file's");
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
    if (SceneFile::check(contents, allScenes) == SceneFile::Accepted)
        transfer(contents, SceneFile::kind(allScenes));
    return 0;
}
