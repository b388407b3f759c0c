#ifndef LOGINWINDOWS_H
#define LOGINWINDOWS_H

#include <QDialog>

class MainWindow;

namespace Ui {
class LoginWindows;
}

// A start window that chooses one of the three device models, then hands over to
// the main window it created hidden. It closes when the main window closes.
class LoginWindows : public QDialog
{
    Q_OBJECT

public:
    explicit LoginWindows(QWidget *parent = nullptr);
    ~LoginWindows() override;

    // Takes the language from the settings file and applies it, to the shared texts as well.
    // Nothing in the program calls it.
    void initLanguage();

public slots:
    void enterIDSelect();

private slots:
    void on_pushButton_OK_clicked();
    void on_comboBox_Mode_currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setTexts();

    Ui::LoginWindows *ui;
    MainWindow *mainWindow;
};

#endif // LOGINWINDOWS_H
