#ifndef DEVICESCENES_H
#define DEVICESCENES_H

#include "devicestate.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

// The scene side of the simulated device: six stored copies of its state, the scene block
// memory that scene files are read from and written to, and the transfer markers it was sent.
// Slot 0 of the memory holds the live settings, slot n + 1 scene n with its name, each in the
// device's own layout (SceneSlot). A slot's blocks follow its state when that changes and are
// otherwise kept as they were written; the end of a load takes the slots it wrote into the
// states. Safe to drive from the test thread while the link thread's writes reach it.
class DeviceScenes
{
public:
    static constexpr int BlockBytes = 50;
    static constexpr int BlocksPerSlot = 84;
    static constexpr int BlockCount = 7 * BlocksPerSlot;
    static constexpr int MemoryBytes = BlockCount * BlockBytes;

    // How the device answers a block command from a given block on.
    enum class Fault {
        None,
        Misnumbered,  // the answer to that block names another block
        Short,        // the answer to that block lacks its last byte
        Silent,       // no answer to that block, nor to any later one
        FailingReads, // the read that should bring the answer to that block fails, and every later one
    };

    struct Answer
    {
        QList<QByteArray> replies;
        bool failingRead = false;
        // An answer held back before, to come lateMs after the replies.
        QList<QByteArray> late{};
        int lateMs = 0;
    };

    // Six stored copies of this state and the memory holding them, no marker, no fault, none late.
    void reset(const DeviceState &state);

    // Command 0x5A: a recall makes a stored copy the live state (the names stay: they are the
    // device's, not the scene's); a store copies the live state and reports its progress.
    QList<QByteArray> recallOrStore(const QByteArray &frame, DeviceState &live);
    // The progress of a delete (command 0x42 with 80 to 85); nothing for other settings.
    static QList<QByteArray> deleteProgress(const QByteArray &frame);
    // Commands 0x51 (answered with the block) and 0x50 (stored, answered with its address).
    Answer block(const QByteArray &frame, const DeviceState &live);
    // Command 0x90; the end of a load takes its slots into the live state and the scenes.
    void marker(const QByteArray &frame, DeviceState &live);

    // Bytes the device holds for its states as they are now: each slot keeps them until its
    // state changes after its next read.
    void setMemory(const QByteArray &memory);
    // As the blocks were last read or written.
    QByteArray memory() const;
    // The values of the transfer markers (command 0x90) in the order they came.
    QList<int> markers() const;
    DeviceState stored(int scene) const;
    void setStored(int scene, const DeviceState &state);
    // reported: the block a misnumbered answer names.
    void setFault(Fault fault, int block, int reported = 0);
    // The first answer to that block is held back until the link sends the block again, and comes
    // ms after the answer to that re-send, as from a device slow to write it: the block is answered
    // twice, the second time late, with other answers between. Block -1: none late.
    void setLate(int block, int ms);

    // Block k at the address the commands carry: slot, group, index.
    static QByteArray address(int block);
    static int blockAt(const QByteArray &frame);

private:
    static constexpr int SlotCount = BlockCount / BlocksPerSlot;

    // These run under the lock.
    QByteArray slotBytes(int slot, const DeviceState &live) const;
    void follow(int slot, const DeviceState &live);
    void take(int slot, DeviceState &live);

    mutable QMutex m_lock;
    DeviceState m_stored[SceneCount];
    QByteArray m_memory = QByteArray(MemoryBytes, '\0');
    // Per slot, the bytes of the state its blocks stand for; null: the state at the next read.
    QByteArray m_followed[SlotCount];
    QList<int> m_markers;
    Fault m_fault = Fault::None;
    int m_faultBlock = 0;
    int m_reportedBlock = 0;
    int m_lateBlock = -1;
    int m_lateMs = 0;
    QByteArray m_heldReply;
};

#endif // DEVICESCENES_H
