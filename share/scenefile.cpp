/*
 * Lays out scene files and turns the slot, group and index in a device reply into one running
 * block number. That number is also the block's place after the file's header, so replies and file
 * slices meet through it. Replies are measured by length before a field is read, and NoBlock marks
 * one that does not fit.
 */
#include "scenefile.h"

#include "payload.h"
#include "protocol.h"

namespace {

constexpr SceneFileKind SingleScene{"ktss", BlocksPerSlot, 0x01, SceneFileMarker::BeginSingle,
                                    SceneFileMarker::EndSingle};
constexpr SceneFileKind AllScenes{"ktas", 7 * BlocksPerSlot, 0x02, SceneFileMarker::BeginAll, SceneFileMarker::EndAll};

} // namespace

const SceneFileKind &SceneFile::kind(bool allScenes)
{
    return allScenes ? AllScenes : SingleScene;
}

QByteArray SceneFile::header(const SceneFileKind &kind)
{
    return QByteArray("\xFD\x12", 2) + kind.header;
}

int SceneFile::size(const SceneFileKind &kind)
{
    return HeaderBytes + kind.blocks * SceneBlockBytes;
}

SceneFile::Check SceneFile::check(const QByteArray &contents, bool allScenes)
{
    const SceneFileKind &fileKind = kind(allScenes);
    // Size goes first, so a cut-off file counts as WrongSize even when its header fits.
    if (contents.size() != size(fileKind))
        return WrongSize;
    return contents.startsWith(header(fileKind)) ? Accepted : WrongHeader;
}

int SceneFile::readBlock(const QByteArray &payload)
{
    // Id, slot, group, index and the block's data.
    const Payload reply(payload);
    if (reply.size() != ReplyLength::SceneBlock)
        return NoBlock;
    // Slot 0, group 0, index 5 is block 5; the same index one group on is BlocksPerGroup + 5.
    return BlocksPerSlot * reply.byte(1) + BlocksPerGroup * reply.byte(2) + reply.byte(3);
}

QByteArray SceneFile::blockData(const QByteArray &payload)
{
    // The data is the payload's tail, so this holds only for the exact length readBlock demands.
    return payload.mid(ReplyLength::SceneBlock - SceneBlockBytes);
}

int SceneFile::writtenBlock(const QByteArray &payload)
{
    // Id, slot, then group and index as words.
    const Payload reply(payload);
    if (reply.size() < ReplyLength::SceneBlockWritten)
        return NoBlock;
    return BlocksPerSlot * reply.byte(1) + BlocksPerGroup * reply.word(2) + reply.word(4);
}

QByteArray SceneFile::block(const QByteArray &blocks, int number)
{
    return blocks.mid(number * SceneBlockBytes, SceneBlockBytes);
}
