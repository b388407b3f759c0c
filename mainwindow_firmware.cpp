/*
 * Runs the firmware upgrade from the main window: it checks the loaded chunks, announces the
 * transfer, then answers the device's replies until the image is written. Replies and the quiet
 * timer both ask firmwareTransfer for the next step, and carryOutFirmwareStep performs it. The
 * final acknowledgement leads to closing the link and showing a success tip while the device
 * restarts.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/waitdialog.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/firmwareimage.h"
#include "share/languagetext.h"
#include "share/protocol.h"
#include "share/replydecoder.h"

#include <QTimer>

namespace {

// The final acknowledgement waits for a reply that never comes.
constexpr int FinalReplyId = 0xFF;
constexpr int ChunkSize = FirmwareImage::ChunkSize;
constexpr int RebootTickMs = 1000;
constexpr int MaxRebootDots = 6;
constexpr int FlashTicks = 6;

struct FirmwareTexts
{
    const char *writing;
    const char *written;
    const char *succeeded;
};
// Each row must fill all three texts, since a member left out would be a null pointer.
const FirmwareTexts firmwareTexts[LanguageCount] = {
    {"更新文件正在写入,请等待......", "文件写入成功,请等待升级完成......", "固件升级成功，等待机器重启"},
    {"更新文件正在寫入,請等待......", "文件寫入成功,請等待升級完成......", "固件升級成功，等待機器重啓"},
    {"Update file is being written, \nPlease wait......",
     "The file was written successfully,\nPlease wait for the upgrade to complete......",
     "Firmware upgrade succeeded,Waiting for the machine to restart"},
};

QString textOf(const char *const FirmwareTexts::*text)
{
    return currentText(firmwareTexts, text);
}

constexpr char FlashStyle[] = "QPushButton{background-color: rgba(200, 0, 0, 50);}";

} // namespace

void MainWindow::onUpdata()
{
    // The texts are set before opening, because exec returns only once the dialog is closed.
    updateDialog->setTextUI();
    updateDialog->exec();
}

void MainWindow::onUpDate_Start()
{
    const int chunkCount = firmwareChunks.size();
    // The division drops any remainder, so the list must hold exactly as many chunks as fit whole
    // into firmwareSize. An empty list is refused, and so is one that reaches MaxChunkCount.
    if (chunkCount == 0 || chunkCount != firmwareSize / ChunkSize || chunkCount >= FirmwareTransfer::MaxChunkCount) {
        DEBUG_POS << "MainWindow::onUpDate_Start Error:" << chunkCount << firmwareSize;
        // The dialog has just sped the link up for a transfer that does not come.
        emit sigsetTime(10, 100);
        return;
    }
    // Stopped before the start status goes out, so that no heartbeat tick falls between the
    // transfer's frames.
    heartbeatTimer->stop();
    sendFirmwareStart();
}

void MainWindow::sendFirmwareStatus(int replyId, int status)
{
    // The status travels as high byte, then low byte: 258 goes out as 1 and 2.
    SenderUpData(replyId, Command::Firmware, FirmwareStep::Status, status / 256, status % 256);
}

void MainWindow::sendFirmwareStart()
{
    // The transfer must be running before the device can answer, because firmwareReply drops
    // replies outside one.
    firmwareTransfer.begin(firmwareChunks.size());
    sendFirmwareStatus(Reply::Firmware, FirmwareStatus::Start);
}

void MainWindow::firmwareReply(const DecodedReply &decoded, const QByteArray &buf)
{
    if (!firmwareTransfer.isRunning()) {
        DEBUG_POS << "MainWindow::CommunicationData 0x23 未在升级:" << buf.toHex(' ');
        return;
    }
    // A reply of another kind than the three below leaves this step as constructed, and it is
    // still carried out.
    FirmwareTransfer::Step step;
    if (decoded.followUp == DecodedReply::FirmwareRequest) {
        DEBUG_POS << "更新批数" << decoded.value * FirmwareTransfer::SlicesPerChunk + decoded.extra;
        step = firmwareTransfer.request(decoded.value, decoded.extra, firmwareClock.elapsed());
    } else if (decoded.followUp == DecodedReply::FirmwareReady) {
        step = firmwareTransfer.ready(firmwareClock.elapsed());
    } else if (decoded.followUp == DecodedReply::FirmwareWritten) {
        step = firmwareTransfer.written();
    }
    carryOutFirmwareStep(step);
}

void MainWindow::firmwareQuiet()
{
    carryOutFirmwareStep(firmwareTransfer.quiet(firmwareClock.elapsed()));
}

void MainWindow::carryOutFirmwareStep(const FirmwareTransfer::Step &step)
{
    switch (step.action) {
    case FirmwareTransfer::Step::Ignore:
        break;
    case FirmwareTransfer::Step::Refuse:
        DEBUG_POS << "MainWindow::carryOutFirmwareStep not served:" << step.index << step.slice;
        break;
    case FirmwareTransfer::Step::AwaitQuiet:
        // Starting a timer that is already running restarts it, so a newer delay replaces the
        // older one.
        firmwareQuietTimer->start(step.delayMs);
        break;
    case FirmwareTransfer::Step::SendCount:
        // The count goes out before the wait dialog opens, because the device's requests are
        // handled while showWait is still running.
        emit CommunicationWrite(AllData::replyKey(Reply::Firmware),
                                FirmwareTransfer::countFrame(firmwareTransfer.chunkCount()));
        // The wait dialog runs until the transfer ends.
        showWait(textOf(&FirmwareTexts::writing), FirmwareWait);
        break;
    case FirmwareTransfer::Step::SendSlice:
        emit CommunicationWrite(AllData::replyKey(Reply::Firmware),
                                FirmwareTransfer::sliceFrame(firmwareChunks, step.index, step.slice));
        // Progress follows the chunk index, so it stands still while slices of the same chunk go
        // out.
        emit sigSetLoad(AllData::scale(step.index, firmwareTransfer.chunkCount(), 100));
        break;
    case FirmwareTransfer::Step::SendEnd:
        // A chunk past the last one means that the device has the whole image.
        DEBUG_POS << "发送结束" << step.index;
        emit sigSetLoad(100);
        if (step.delayMs > 0)
            AllData::waitMs(step.delayMs);
        sendFirmwareStatus(Reply::Firmware, FirmwareStatus::End);
        break;
    case FirmwareTransfer::Step::Unfinished:
        // The device may still ask for it; success waits for the final acknowledgement.
        DEBUG_POS << "MainWindow::carryOutFirmwareStep written before:" << step.index << step.slice;
        break;
    case FirmwareTransfer::Step::SendFinal:
        sendFirmwareStatus(FinalReplyId, FirmwareStatus::Final);
        // The device has the image and restarts with the final acknowledgement: the upgrade has
        // succeeded, and the link's loss that follows is that restart.
        restartAwaited = true;
        emit sigSetText(textOf(&FirmwareTexts::written));
        // Comes last because it blocks in the success tip; restartAwaited is already set when it
        // closes the link.
        upDateFinished();
        break;
    }
}

void MainWindow::onRequestResent(const QByteArray &frame)
{
    firmwareTransfer.frameResent(frame, firmwareClock.elapsed());
}

void MainWindow::upDateFinished()
{
    // Ended first, so that a late reply handled during the waits below finds no running transfer.
    firmwareTransfer.abandon();
    // The link closes after the final acknowledgement went, or was dropped with a link the
    // restart has already ended.
    waitUntilSent();
    closeLink();
    emit sigsetTime(10, 100);
    if (waitDialog->isVisible())
        waitDialog->dialogHide();
    setEnabled(true);
    updateDialog->setEnabled(true);
    updateDialog->close();
    rebootCount = 0;
    // Started before the tip opens, since its ticks must run inside the dialog's event loop.
    rebootTimer->start(RebootTickMs);
    tipDialog->setTip(1, QStringLiteral(":/prefix/image/updata_success.png"), textWarning,
                      textOf(&FirmwareTexts::succeeded), textOK, QString(), QString());
    // Closed by its button or by the device coming back.
    tipDialog->exec();
    rebootTimer->stop();
}

void MainWindow::timeReboot()
{
    // The dots grow from one to six, then start again at one: a count of 6 becomes 0 and is raised
    // to 1.
    if (rebootCount >= MaxRebootDots)
        rebootCount = 0;
    ++rebootCount;
    emit sigTipSetText(textOf(&FirmwareTexts::succeeded) + QString(rebootCount, QLatin1Char('.')));
}

void MainWindow::onTimeoutFlash()
{
    // Counts 0, 2 and 4 colour the button and 1, 3 and 5 clear it, so it ends plain; the seventh
    // tick stops the timer. Another flash needs flashCount set back first.
    if (flashCount >= FlashTicks) {
        flashTimer->stop();
        return;
    }
    StyleSheet::set(ui->pushButton_Mode, flashCount % 2 ? QString() : QString::fromLatin1(FlashStyle));
    ++flashCount;
}
