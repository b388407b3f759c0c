// The scene-file load fed file contents: the window's check of the file, then its transfer
// of the file's blocks, each acknowledged as the device does. A file it takes must reach the
// device whole: one frame a block, the blocks in the file's order.
#include "fuzzsession.h"
#include "mainwindowprobe.h"
#include "modaldialogs.h"

#include "share/alldata.h"

#include <QApplication>

namespace {

constexpr int HeaderBytes = 3;
constexpr int BlockBytes = 50;
constexpr int SingleSceneBlocks = 84;
constexpr int AllScenesBlocks = 7 * SingleSceneBlocks;
// In a block frame: the header, the length, the command, then the address and the data.
constexpr int AddressAt = 4;
constexpr int AddressBytes = 5;
constexpr int DataAt = AddressAt + AddressBytes;

ProbedWindow *shown = nullptr;
ModalDialogs *dialogs = nullptr;
QList<QByteArray> sentFrames;

// The device's acknowledgement of a written block names the block's address.
QByteArray writtenReply(const QByteArray &frame)
{
    return QByteArray(1, char(0x53)) + frame.mid(AddressAt, AddressBytes);
}

void checkTransfer(const QByteArray &file, int blocks)
{
    if (sentFrames.size() != blocks)
        FuzzSession::fail("the transfer sent another number of blocks than the file holds");
    QByteArray sent;
    for (const QByteArray &frame : sentFrames)
        sent.append(frame.mid(DataAt, BlockBytes));
    if (sent != file.mid(HeaderBytes))
        FuzzSession::fail("the blocks sent differ from the file's");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    languageIndex = 2;
    AllData::setLanguageTexts();
    AllData::initDelayTables();
    modelIndex = 2;
    shown = new ProbedWindow;
    dialogs = new ModalDialogs;
    FuzzSession::ready();
    QObject::connect(&shown->window, &MainWindow::CommunicationWrite,
                     [](const QByteArray &, const QByteArray &frame) { sentFrames.append(frame); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray contents = FuzzSession::bytes(data, size);
    // The size of a file of all scenes opens it as one; any other as a file of one scene.
    const bool allScenes = contents.size() == HeaderBytes + AllScenesBlocks * BlockBytes;
    const QString path = FuzzSession::writeFile(allScenes ? QStringLiteral("input.ktas") : QStringLiteral("input.ktss"), contents);
    MainWindowProbe &probe = shown->probe;
    sentFrames.clear();
    dialogs->clear();
    probe.sendEnabled() = true;
    QByteArray file;
    if (probe.acceptSceneFile(path, allScenes, file)) {
        probe.beginSceneTransfer(allScenes);
        transferBlock = file.mid(HeaderBytes);
        probe.loadTransferRunning() = true;
        probe.sendSceneBlock(0);
        for (int answered = 0; answered < sentFrames.size(); ++answered)
            probe.communicationData(writtenReply(sentFrames.at(answered)));
        checkTransfer(file, allScenes ? AllScenesBlocks : SingleSceneBlocks);
        // The reload after the transfer finds nothing left to do.
        probe.loadTransferRunning() = false;
    }
    QApplication::processEvents();
    return 0;
}
