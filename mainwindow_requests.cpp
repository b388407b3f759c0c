#include "mainwindow.h"

#include "share/alldata.h"
#include "share/debugpos.h"

namespace {

constexpr int NoReply = 255;

} // namespace

void MainWindow::SenderData(int DataType, int RID, int SID, int CTL, int CH, int num1, int num2, int num3)
{
    if (!sendEnabled)
        return;
    // The three load requests say how many replies their phase waits for.
    switch (DataType) {
    case 1:
        expectedChannelReplies = 17;
        break;
    case 2:
        expectedMixReplies = 33;
        break;
    case 3:
        expectedEqReplies = 496;
        break;
    default:
        break;
    }
    const QByteArray frame = AllData::buildFrame(SID, CTL, CH, num1, num2, num3);
    if (RID == NoReply)
        emit CommunicationWriteIO(frame);
    else
        emit CommunicationWrite(AllData::replyKey(RID), frame);
}

void MainWindow::SenderUpData(int, int, int, int, int)
{
}

void MainWindow::on_toolButton_Connect_clicked()
{
}

void MainWindow::timeProgress()
{
}

void MainWindow::timeHeart()
{
}

void MainWindow::CommunicationCheckout(int Checkout)
{
    DEBUG_POS << "MainWindow::CommunicationCheckout>>>>" << Checkout;
    if (Checkout == -2)
        emit ThreadClose();
    // Only the automatic attempt of the start is silent; every failure ends it.
    if (Checkout < 0)
        autoConnecting = false;
}
