#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QByteArray>
#include <QMainWindow>
#include <QString>

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs once the window is on screen: asks for the automatic USB connection.
    void startShow();

signals:
    void CommunicationStart(quint16 VID, quint16 PID);
    void CommunicationStart(QString PortName, int BaudRate);
    void CommunicationWrite(QByteArray flag, QByteArray data);
    void CommunicationWriteIO(QByteArray data);
    void ThreadClose();
    void sigsetTime(int ms_R, int ms_W);
    void enterIDSelect();
    void LogClose();

protected slots:
    void CommunicationCheckout(int Checkout);

private slots:
    void CommunicationData(QByteArray data);

private:
    void connectLinkThread();

    bool autoConnecting = false;
};

#endif // MAINWINDOW_H
