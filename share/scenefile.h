#ifndef SCENEFILE_H
#define SCENEFILE_H

#include <QByteArray>

// A scene file holds a header of three bytes and the device's scene memory block by block:
// scene slot 0 alone, or all seven slots. The program never looks into a block.
struct SceneFileKind
{
    const char *extension;
    int blocks;
    // The header's last byte.
    char header;
    // The values of Command::SceneFileTransfer that frame a load.
    int beginMarker;
    int endMarker;
};

class SceneFile
{
public:
    SceneFile() = delete;

    static constexpr int HeaderBytes = 3;
    static constexpr int NoBlock = -1;

    enum Check { Accepted, WrongSize, WrongHeader };

    static const SceneFileKind &kind(bool allScenes);
    static QByteArray header(const SceneFileKind &kind);
    static int size(const SceneFileKind &kind);
    static Check check(const QByteArray &contents, bool allScenes);
    // The block a Reply::SceneBlock carries; NoBlock for a reply of any other length.
    static int readBlock(const QByteArray &payload);
    // The block's data in a Reply::SceneBlock that readBlock takes.
    static QByteArray blockData(const QByteArray &payload);
    // The block a Reply::SceneBlockWritten names; NoBlock for a reply too short to name one.
    static int writtenBlock(const QByteArray &payload);
    // The block of that number among the blocks after a file's header.
    static QByteArray block(const QByteArray &blocks, int number);
};

#endif // SCENEFILE_H
