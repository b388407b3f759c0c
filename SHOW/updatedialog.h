#ifndef UPDATEDIALOG_H
#define UPDATEDIALOG_H

#include "dialogframe.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class TipDialog;
class WaitDialog;

namespace Ui {
class UpdateDialog;
}

// Takes a firmware image file, checks that it is meant for this model, cuts it
// into the chunks the main window sends, and asks for the transfer to start.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    // Largest image accepted: the chunk count goes to the device as two bytes, and
    // a byte of 255 would be left out, so the image must stay below 255 x 32768 bytes.
    static constexpr qint64 MaxImageSize = 255 * 32768 - 256;

    explicit UpdateDialog(QWidget *parent = nullptr);
    ~UpdateDialog() override;

    // The texts of the current language and the device's version, before each exec().
    void setTextUI();

signals:
    void sigsetTime(int readMs, int writeMs);
    void UpDate_Start();
    void sigSetLoad(int value);

private slots:
    void on_file_select_clicked();
    void on_PB_updata_clicked();
    void on_PB_cancel_clicked();
    void on_toolButton_Close_clicked();
    void on_lineEdit_address_textChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The whole file, or false when it is no regular file of an acceptable size.
    static bool readImage(const QString &path, QByteArray &data);
    void buildChunks(const QByteArray &data);
    void showTargetVersion();
    void showMessage(const QString &icon, const QString &title, const QString &text);
    bool isUpdating() const;

    Ui::UpdateDialog *ui;
    DialogFrame frame;
    std::unique_ptr<WaitDialog> waitDialog;
    std::unique_ptr<TipDialog> tipDialog;
    QByteArray firmwareImage;
    // Nothing sets it while this dialog lives, so the refusal to close never happens.
    int updateProgress = 0;
};

#endif // UPDATEDIALOG_H
