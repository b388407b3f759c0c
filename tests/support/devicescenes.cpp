/*
 * Answers the simulated device's scene commands from two stores: the state copies in m_stored and
 * the block memory that scene files travel through. A block read first lets follow() re-encode a
 * slot whose state has changed; a block write touches the memory alone, and marker() later decodes
 * the slots into the states through take(). m_followed remembers, per slot, which encoding the
 * blocks stand for, and so decides whether written bytes survive the next read. Methods that use
 * the members hold m_lock, which is not recursive, so the private helpers must not lock it again.
 */
#include "devicescenes.h"

#include "sceneslot.h"

#include <algorithm>
#include <iterator>

namespace {

// Values 17 to 22 store into scenes 0 to 5; the plain values 0 to 5 recall them.
constexpr int StoreOffset = 17;
constexpr int DeleteOffset = 80;
// The end markers of a load: of all seven slots, of slot 0 alone.
constexpr int AllScenesEnd = 2;
constexpr int SingleSceneEnd = 4;
constexpr int SlotBytes = DeviceScenes::BlocksPerSlot * DeviceScenes::BlockBytes;
const int ProgressSteps[] = {25, 50, 75, 100};

int byteAt(const QByteArray &bytes, int index)
{
    // Through quint8, since char may be signed and a byte such as 0x90 would come out negative.
    return quint8(bytes.at(index));
}

// Reply 0x48 of one kind, its percentages up to 100.
QList<QByteArray> progress(int kind)
{
    QList<QByteArray> replies;
    for (int percent : ProgressSteps)
        replies << QByteArray::fromHex("48") + char(kind) + char(percent);
    return replies;
}

bool isBlock(int block)
{
    return block >= 0 && block < DeviceScenes::BlockCount;
}

} // namespace

void DeviceScenes::reset(const DeviceState &state)
{
    QMutexLocker locker(&m_lock);
    for (DeviceState &stored : m_stored)
        stored = state;
    m_memory.clear();
    // The copies are set before this because slotBytes() reads them for the slots after 0.
    for (int slot = 0; slot < SlotCount; ++slot) {
        m_followed[slot] = slotBytes(slot, state);
        m_memory += m_followed[slot];
    }
    m_markers.clear();
    m_fault = Fault::None;
    m_lateBlock = -1;
    m_heldReply.clear();
}

QList<QByteArray> DeviceScenes::recallOrStore(const QByteArray &frame, DeviceState &live)
{
    // Byte 4 holds the value and the sum follows it; in a 5-byte frame that index would be the
    // sum.
    if (frame.size() < 6)
        return {};
    const int value = byteAt(frame, 4);
    QMutexLocker locker(&m_lock);
    if (value < SceneCount) {
        DeviceState recalled = m_stored[value];
        // The live names go into the copy before it replaces live; m_stored keeps its own.
        std::copy(std::begin(live.sceneNames), std::end(live.sceneNames), recalled.sceneNames);
        live = recalled;
        return {};
    }
    const int stored = value - StoreOffset;
    if (stored < 0 || stored >= SceneCount)
        return {};
    m_stored[stored] = live;
    return progress(0);
}

QList<QByteArray> DeviceScenes::deleteProgress(const QByteArray &frame)
{
    const int deleted = frame.size() > 5 ? byteAt(frame, 4) - DeleteOffset : -1;
    return deleted >= 0 && deleted < SceneCount ? progress(1) : QList<QByteArray>();
}

DeviceScenes::Answer DeviceScenes::block(const QByteArray &frame, const DeviceState &live)
{
    const int block = blockAt(frame);
    if (!isBlock(block))
        return {};
    const bool write = byteAt(frame, 3) == 0x50;
    QMutexLocker locker(&m_lock);
    // Nine bytes up to the index, 50 of data and the sum make 60; a shorter write is answered but
    // changes nothing. The store comes ahead of the faults, so a block whose answer fails is kept
    // all the same.
    if (write && frame.size() >= 9 + BlockBytes + 1)
        m_memory.replace(block * BlockBytes, BlockBytes, frame.mid(9, BlockBytes));
    const bool faulty = m_fault != Fault::None && block >= m_faultBlock;
    if (faulty && m_fault == Fault::Silent)
        return {};
    if (faulty && m_fault == Fault::FailingReads)
        return {{}, true};
    const bool atFault = faulty && block == m_faultBlock;
    const int named = atFault && m_fault == Fault::Misnumbered ? m_reportedBlock : block;
    QByteArray reply;
    if (write) {
        // The written reply carries group and index as 16-bit numbers.
        reply = QByteArray::fromHex("53") + address(named);
    } else {
        const QByteArray compact = address(named);
        // A misnumbered answer brings the data of the block it names, or of the block asked for
        // when that number lies outside the memory.
        const int read = isBlock(named) ? named : block;
        follow(read / BlocksPerSlot, live);
        reply = QByteArray::fromHex("50") + compact.at(0) + compact.at(2) + compact.at(4)
                + m_memory.mid(read * BlockBytes, BlockBytes);
    }
    if (atFault && m_fault == Fault::Short)
        reply.chop(1);
    if (block != m_lateBlock)
        return {{reply}};
    // The first arrival keeps its reply and sends nothing. The second is answered at once, hands
    // the kept reply on as late and clears m_lateBlock, so a third is answered normally.
    if (m_heldReply.isEmpty()) {
        m_heldReply = reply;
        return {};
    }
    m_lateBlock = -1;
    const QByteArray held = m_heldReply;
    m_heldReply.clear();
    return {{reply}, false, {held}, m_lateMs};
}

void DeviceScenes::marker(const QByteArray &frame, DeviceState &live)
{
    if (frame.size() < 6)
        return;
    const int value = byteAt(frame, 4);
    QMutexLocker locker(&m_lock);
    m_markers << value;
    if (value == SingleSceneEnd)
        take(0, live);
    if (value == AllScenesEnd) {
        for (int slot = 0; slot < SlotCount; ++slot)
            take(slot, live);
    }
}

void DeviceScenes::setMemory(const QByteArray &memory)
{
    QMutexLocker locker(&m_lock);
    // Cut or zero-filled to the full size, so that block offsets stay inside it. The null entries
    // make follow() adopt the current state instead of overwriting these bytes.
    m_memory = memory.leftJustified(MemoryBytes, '\0', true);
    for (QByteArray &followed : m_followed)
        followed = QByteArray();
}

QByteArray DeviceScenes::memory() const
{
    QMutexLocker locker(&m_lock);
    return m_memory;
}

QList<int> DeviceScenes::markers() const
{
    QMutexLocker locker(&m_lock);
    return m_markers;
}

DeviceState DeviceScenes::stored(int scene) const
{
    QMutexLocker locker(&m_lock);
    return m_stored[scene];
}

void DeviceScenes::setStored(int scene, const DeviceState &state)
{
    QMutexLocker locker(&m_lock);
    m_stored[scene] = state;
}

void DeviceScenes::setFault(Fault fault, int block, int reported)
{
    QMutexLocker locker(&m_lock);
    m_fault = fault;
    m_faultBlock = block;
    m_reportedBlock = reported;
}

void DeviceScenes::setLate(int block, int ms)
{
    QMutexLocker locker(&m_lock);
    m_lateBlock = block;
    m_lateMs = ms;
    m_heldReply.clear();
}

QByteArray DeviceScenes::slotBytes(int slot, const DeviceState &live) const
{
    if (slot == 0)
        return SceneSlot::encode(live, QString());
    return SceneSlot::encode(m_stored[slot - 1], live.sceneNames[slot - 1]);
}

void DeviceScenes::follow(int slot, const DeviceState &live)
{
    const QByteArray now = slotBytes(slot, live);
    if (m_followed[slot].isNull())
        m_followed[slot] = now;
    if (now == m_followed[slot])
        return;
    m_memory.replace(slot * SlotBytes, SlotBytes, now);
    m_followed[slot] = now;
}

// Blocks of any other layout leave the state as it was: the device keeps them as they came.
void DeviceScenes::take(int slot, DeviceState &live)
{
    const QByteArray bytes = m_memory.mid(slot * SlotBytes, SlotBytes);
    QString name;
    if (slot == 0) {
        if (!SceneSlot::decode(bytes, live, name))
            return;
    } else {
        // The names are the device's: a scene's comes with its slot.
        if (!SceneSlot::decode(bytes, m_stored[slot - 1], name))
            return;
        live.sceneNames[slot - 1] = name;
    }
    // The blocks now stand for the decoded state, so the next read keeps them while that state
    // encodes to the same bytes.
    m_followed[slot] = bytes;
}

QByteArray DeviceScenes::address(int block)
{
    // Block 103 is slot 1, remainder 19, so group 4, index 3: bytes 01 00 04 00 03. blockAt()
    // reverses it as 84 + 16 + 3.
    QByteArray bytes(5, '\0');
    bytes[0] = char(block / BlocksPerSlot);
    bytes[2] = char(block % BlocksPerSlot / 4);
    bytes[4] = char(block % 4);
    return bytes;
}

int DeviceScenes::blockAt(const QByteArray &frame)
{
    if (frame.size() < 9)
        return -1;
    return BlocksPerSlot * byteAt(frame, 4) + 4 * byteAt(frame, 6) + byteAt(frame, 8);
}
