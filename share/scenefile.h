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

    // What a transfer that waits for the reply to one block does with a reply.
    struct Step
    {
        enum Action { Send, Finish, Ignore, Fail };
        Action action;
        // Send: the block to ask for next.
        int block;

        bool movesOn() const { return action == Send || action == Finish; }
    };

    static const SceneFileKind &kind(bool allScenes);
    static QByteArray header(const SceneFileKind &kind);
    static int size(const SceneFileKind &kind);
    static Check check(const QByteArray &contents, bool allScenes);
    // The block a Reply::SceneBlock carries; NoBlock for a reply of any other length.
    static int readBlock(const QByteArray &payload);
    // The block a Reply::SceneBlockWritten names; NoBlock for a reply too short to name one.
    static int writtenBlock(const QByteArray &payload);
    // The block of that number among the blocks after a file's header.
    static QByteArray block(const QByteArray &blocks, int number);
    // Only the reply for the block requested moves on; one for a block already handled (a late
    // answer, or the answer to the link's re-send) is ignored, and one that names a block never
    // requested fails. With nothing requested every reply is late.
    static Step afterReply(const SceneFileKind &kind, int requested, int replied);
};

#endif // SCENEFILE_H
