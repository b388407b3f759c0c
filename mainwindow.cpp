#include "mainwindow.h"

#include "communication/communicationthread.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/loger.h"

#include <QDateTime>
#include <QLabel>
#include <QSettings>

namespace {

constexpr quint16 DeviceVendorId = 0x28E9;
constexpr quint16 DeviceProductId = 0x128A;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    resize(1250, 750);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);

    softwareVersion = QStringLiteral("TG KV40M V1.2.33");
    setWindowTitle(softwareVersion);
    setCentralWidget(new QLabel(softwareVersion, this));

    // The store lasts one run only.
    QSettings(QStringLiteral("MIROVA"), QStringLiteral("MIROVA")).clear();

    Loger::setLogPath(QStringLiteral("./log/")
                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"))
                      + QStringLiteral("_Mirova.log"));
    qInstallMessageHandler(Loger::messageHandler);
    DEBUG_POS << "软件版本：" << softwareVersion;

    connectLinkThread();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectLinkThread()
{
    communication::CommunicationThread *link = communication::CommunicationThread::getInstance();
    connect(this, SIGNAL(CommunicationStart(quint16,quint16)), link, SLOT(UsbInit(quint16,quint16)));
    connect(this, SIGNAL(CommunicationStart(QString,int)), link, SLOT(ComInit(QString,int)));
    connect(this, SIGNAL(CommunicationWrite(QByteArray,QByteArray)), link, SLOT(WriteData(QByteArray,QByteArray)));
    connect(this, SIGNAL(CommunicationWriteIO(QByteArray)), link, SLOT(IOWrite(QByteArray)));
    connect(this, SIGNAL(ThreadClose()), link, SLOT(Close()));
    connect(this, SIGNAL(sigsetTime(int,int)), link, SLOT(setTime(int,int)));
    connect(link, SIGNAL(ReadyRead(QByteArray)), this, SLOT(CommunicationData(QByteArray)));
    connect(link, SIGNAL(CommunicationCheckout(int)), this, SLOT(CommunicationCheckout(int)));
}

void MainWindow::startShow()
{
    autoConnecting = true;
    AllData::waitMs(100);
    emit CommunicationStart(DeviceVendorId, DeviceProductId);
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

void MainWindow::CommunicationData(QByteArray data)
{
    DEBUG_POS << "MUC 上传的数据(已解析):" << data.toHex(' ');
}
