#include "mainwindow.h"

#include "share/debugpos.h"

void MainWindow::CommunicationData(const QByteArray &buf)
{
    DEBUG_POS << "MUC 上传的数据(已解析):" << buf.toHex(' ');
}
