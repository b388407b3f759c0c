#include "scenetransfer.h"

#include "debugpos.h"
#include "payload.h"

void SceneTransfer::begin(bool allScenes)
{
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

SceneTransfer::Step SceneTransfer::next(int answered)
{
    Step step = ask(answered + 1);
    step.answered = answered;
    return step;
}

SceneTransfer::Step SceneTransfer::last(Step::Action action, int answered)
{
    m_requestedBlock = SceneFile::NoBlock;
    Step step;
    step.action = action;
    step.answered = answered;
    return step;
}

SceneTransfer::Answer SceneTransfer::judge(const QByteArray &payload, int block) const
{
    if (m_requestedBlock == SceneFile::NoBlock || (block >= 0 && block < m_requestedBlock)) {
        // A slow device answers a block and the link's re-send of it: the second answer is late.
        DEBUG_POS << "MainWindow::CommunicationData late:" << payload.toHex(' ');
        return Late;
    }
    if (block != m_requestedBlock)
        return Wrong;
    return block == kind().blocks - 1 ? Last : Next;
}

SceneTransfer::Step SceneTransfer::fail(Step::Action action, const QByteArray &payload)
{
    DEBUG_POS << Payload::ErrorLine << payload.toHex(' ');
    abandon();
    Step step;
    step.action = action;
    return step;
}

SceneTransfer::Step SceneTransfer::blockRead(const QByteArray &payload)
{
    if (!m_saveTransferRunning)
        return Step();
    const int block = SceneFile::readBlock(payload);
    const Answer answer = judge(payload, block);
    if (answer == Late)
        return Step();
    if (answer == Wrong)
        return fail(Step::FailSave, payload);
    m_sceneFileBuffer.append(SceneFile::blockData(payload));
    if (answer == Next)
        return next(block);
    Step step = last(Step::WriteFile, block);
    step.bytes = SceneFile::header(kind()) + m_sceneFileBuffer;
    m_sceneFileBuffer.clear();
    return step;
}

SceneTransfer::Step SceneTransfer::blockWritten(const QByteArray &payload)
{
    if (!m_loadTransferRunning)
        return Step();
    const int block = SceneFile::writtenBlock(payload);
    const Answer answer = judge(payload, block);
    if (answer == Late)
        return Step();
    if (answer == Wrong)
        return fail(Step::FailLoad, payload);
    if (answer == Next)
        return next(block);
    m_sceneFileBlocks.clear();
    return last(Step::EndLoad, block);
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
