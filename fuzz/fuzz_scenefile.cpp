// The scene-file check fed file contents, then the load's transfer of a file it takes: block frames
// built from transferBlock, each next block named by the device's echo of the one before. The frames
// must carry the file's blocks whole and in order, the echo of a frame's address must name its
// block, and so must the device's answer to a read of that address.
#include "fuzzsession.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/scenefile.h"

namespace {

// In a block frame: the header, the length, the command, then the address and the data.
constexpr int AddressAt = 4;
constexpr int AddressBytes = 5;
constexpr int DataAt = AddressAt + AddressBytes;

void transfer(const QByteArray &file, const SceneFileKind &kind)
{
    transferBlock = file.mid(SceneFile::HeaderBytes);
    QByteArray sent;
    int frames = 0;
    for (int block = 0; !transferBlock.isEmpty(); ++frames) {
        if (frames == kind.blocks)
            FuzzSession::fail("the transfer sent more blocks than the file holds");
        const QByteArray frame = AllData::buildFrame(Command::WriteSceneBlock, -1, -1, block, 255, 255);
        const QByteArray address = frame.mid(AddressAt, AddressBytes);
        sent.append(frame.mid(DataAt, SceneBlockBytes));
        const QByteArray read = QByteArray(1, char(Reply::SceneBlock)) + address.at(0) + address.at(2)
                                + address.at(4) + frame.mid(DataAt, SceneBlockBytes);
        if (SceneFile::readBlock(read) != block)
            FuzzSession::fail("the answer to a read names another block");
        const int written = SceneFile::writtenBlock(QByteArray(1, char(Reply::SceneBlockWritten)) + address);
        if (written != block)
            FuzzSession::fail("the echo of a written block names another block");
        block = written + 1;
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
