#ifndef SCENETRANSFER_H
#define SCENETRANSFER_H

#include "scenefile.h"

#include <QByteArray>
#include <QString>

// A scene file's way between the device and the PC, one block in flight: a save asks for each
// block and collects the data for the file, a load writes the file's blocks into the device.
// It takes the device's replies and says what comes next; whoever holds it sends the frames,
// writes the file, logs and shows the progress.
class SceneTransfer
{
public:
    struct Step
    {
        enum Action {
            // An answer no running transfer waits for.
            Ignore,
            // An answer to a block already handled, which a slow device sends to the link's re-send
            // of it: ignored, but worth a log line.
            Late,
            // Save: ask the device for `block`.
            AskForBlock,
            // Save: every block has come; `bytes` is the whole file.
            WriteFile,
            // Load: write `block`, whose data is `bytes`, into the device.
            SendBlock,
            // Load: the device holds every block of the file.
            EndLoad,
            // The reply ends the transfer: a save keeps the file as it was, a load leaves the device
            // with part of the file.
            FailSave,
            FailLoad,
        };

        Action action = Ignore;
        int block = SceneFile::NoBlock;
        // The block the reply answered, for the progress.
        int answered = SceneFile::NoBlock;
        QByteArray bytes;
    };

    // Each ends whatever an earlier transfer left.
    void beginSave(bool allScenes, const QString &path);
    // `file`: a file SceneFile::check accepted, its header included.
    void beginLoad(bool allScenes, const QByteArray &file);
    // The first block: asked for by a save, written by a load.
    Step start();
    // Reply::SceneBlock: the data of the block a save asked for.
    Step blockRead(const QByteArray &payload);
    // Reply::SceneBlockWritten: the device has written the block a load sent.
    Step blockWritten(const QByteArray &payload);
    // A transfer stays running after its last block until its holder finishes it, so answers
    // that come late meanwhile are still known as late.
    bool isRunning(int serial) const;
    void finish(int serial);
    // Ends any transfer: nothing stays in flight or collected.
    void abandon();

    // Counts the transfers begun, so a delayed step acts only for its own.
    int transferSerial() const { return m_transferSerial; }
    const SceneFileKind &kind() const { return SceneFile::kind(m_allScenesTransfer); }
    bool allScenesTransfer() const { return m_allScenesTransfer; }
    bool saveTransferRunning() const { return m_saveTransferRunning; }
    bool loadTransferRunning() const { return m_loadTransferRunning; }
    // The block whose reply the transfer waits for; NoBlock when none is in flight.
    int requestedBlock() const { return m_requestedBlock; }
    const QString &sceneFilePath() const { return m_sceneFilePath; }
    // A save's data so far.
    const QByteArray &sceneFileBuffer() const { return m_sceneFileBuffer; }
    // A load's blocks: the file after its header.
    const QByteArray &sceneFileBlocks() const { return m_sceneFileBlocks; }

private:
    enum Answer { Late, Wrong, Next, Last };

    void begin(bool allScenes);
    Step ask(int block);
    // Only the answer to the block requested moves on; one for a block already handled is late,
    // and one that names a block never requested is wrong. With nothing requested every answer
    // is late.
    Answer judge(int block) const;
    // A save's reply when `read`, a load's otherwise.
    Step take(const QByteArray &payload, bool read);

    QString m_sceneFilePath;
    QByteArray m_sceneFileBuffer;
    QByteArray m_sceneFileBlocks;
    int m_requestedBlock = SceneFile::NoBlock;
    int m_transferSerial = 0;
    bool m_allScenesTransfer = false;
    bool m_saveTransferRunning = false;
    bool m_loadTransferRunning = false;
};

#endif // SCENETRANSFER_H
