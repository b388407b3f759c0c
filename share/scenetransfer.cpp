/*
 * Drives a save or a load one block at a time: begin clears the old state, start names block 0,
 * and each reply goes through take, where judge compares its block with the one requested. A
 * matching reply leads to the next block or to the end, and a wrong one abandons the transfer. The
 * running flags stay up after the last block until finish is called with the current serial.
 */
#include "scenetransfer.h"

void SceneTransfer::begin(bool allScenes)
{
    // A new serial makes isRunning and finish turn down delayed calls that still carry an older
    // one.
    ++m_transferSerial;
    abandon();
    m_allScenesTransfer = allScenes;
}

void SceneTransfer::beginSave(bool allScenes, const QString &path)
{
    begin(allScenes);
    m_sceneFilePath = path;
    m_saveTransferRunning = true;
}

void SceneTransfer::beginLoad(bool allScenes, const QByteArray &file)
{
    begin(allScenes);
    // With the header cut off, block 0 starts at byte 0, as SceneFile::block counts.
    m_sceneFileBlocks = file.mid(SceneFile::HeaderBytes);
    m_loadTransferRunning = true;
}

SceneTransfer::Step SceneTransfer::start()
{
    return ask(0);
}

SceneTransfer::Step SceneTransfer::ask(int block)
{
    m_requestedBlock = block;
    Step step;
    step.block = block;
    if (m_saveTransferRunning) {
        step.action = Step::AskForBlock;
        return step;
    }
    step.action = Step::SendBlock;
    // The frame takes the block's own bytes, so no order of replies can shift them.
    step.bytes = SceneFile::block(m_sceneFileBlocks, block);
    return step;
}

// With block 3 requested, 2 is Late, 3 is Next or Last, and 4 or NoBlock is Wrong.
SceneTransfer::Answer SceneTransfer::judge(int block) const
{
    if (m_requestedBlock == SceneFile::NoBlock || (block >= 0 && block < m_requestedBlock))
        return Late;
    if (block != m_requestedBlock)
        return Wrong;
    return block == kind().blocks - 1 ? Last : Next;
}

SceneTransfer::Step SceneTransfer::blockRead(const QByteArray &payload)
{
    return take(payload, true);
}

SceneTransfer::Step SceneTransfer::blockWritten(const QByteArray &payload)
{
    return take(payload, false);
}

SceneTransfer::Step SceneTransfer::take(const QByteArray &payload, bool read)
{
    if (!(read ? m_saveTransferRunning : m_loadTransferRunning))
        return Step();
    const int block = read ? SceneFile::readBlock(payload) : SceneFile::writtenBlock(payload);
    const Answer answer = judge(block);
    Step step;
    if (answer == Late) {
        step.action = Step::Late;
        return step;
    }
    if (answer == Wrong) {
        abandon();
        step.action = read ? Step::FailSave : Step::FailLoad;
        return step;
    }
    if (read)
        m_sceneFileBuffer.append(SceneFile::blockData(payload));
    if (answer == Next) {
        // ask returns a fresh Step, so the answered block is filled in only after this.
        step = ask(block + 1);
    } else if (read) {
        // Otherwise a repeated last answer would match again and yield a second WriteFile, with
        // the buffer already emptied.
        m_requestedBlock = SceneFile::NoBlock;
        step.action = Step::WriteFile;
        step.bytes = SceneFile::header(kind()) + m_sceneFileBuffer;
        m_sceneFileBuffer.clear();
    } else {
        m_requestedBlock = SceneFile::NoBlock;
        step.action = Step::EndLoad;
        m_sceneFileBlocks.clear();
    }
    step.answered = block;
    return step;
}

bool SceneTransfer::isRunning(int serial) const
{
    return serial == m_transferSerial && (m_saveTransferRunning || m_loadTransferRunning);
}

void SceneTransfer::finish(int serial)
{
    if (serial != m_transferSerial)
        return;
    m_saveTransferRunning = false;
    m_loadTransferRunning = false;
}

void SceneTransfer::abandon()
{
    m_saveTransferRunning = false;
    m_loadTransferRunning = false;
    m_requestedBlock = SceneFile::NoBlock;
    m_sceneFileBuffer.clear();
    m_sceneFileBlocks.clear();
}
