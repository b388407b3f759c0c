#ifndef QSINGLEAPPLICATION_H
#define QSINGLEAPPLICATION_H

#include <QApplication>

class QLocalServer;

// Lets one instance run: a second one hands its last argument to the first over
// a local socket and only remembers that it should not run; its creator ends it.
class QSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QSingleApplication(int &argc, char **argv);

    bool isRunning() const { return m_bRunning; }

signals:
    // Nothing in the program connects it.
    void activateWindow();

public slots:
    void newLocalConnection();

private:
    QLocalServer *m_pServer = nullptr;
    bool m_bRunning = false;
};

#endif // QSINGLEAPPLICATION_H
