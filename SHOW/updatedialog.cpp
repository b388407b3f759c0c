/*
 * Checks a chosen firmware file and requests its transfer. A new path, typed or picked, makes
 * on_lineEdit_address_textChanged read the file, fill it up, cut it into chunks and look for the
 * target version, and success there is what enables the update button. The image and its chunks
 * are left ready by then, so the click merely checks the connection and emits the link periods and
 * the start signal. Texts are looked up by the current language at the moment they are shown.
 */
#include "updatedialog.h"
#include "ui_updatedialog.h"

#include "communication/communicationthread.h"
#include "heightfonts.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/firmwareimage.h"
#include "share/imageresources.h"
#include "share/languagetext.h"
#include "showtitle.h"
#include "tipdialog.h"
#include "waitdialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

constexpr int LinkPeriodMs = 1;

const QString RemindIcon = QStringLiteral("remind.png");
const QString WarnIcon = QStringLiteral("warn.png");

// One language's texts. The table below fills it by position, so a new member needs its text at
// the same place in each row.
struct DialogTexts
{
    const char *title;
    const char *instruction;
    const char *fileSelect;
    const char *update;
    const char *cancel;
    const char *currentVersion;
    const char *openFailed;
    const char *wrongModel;
    const char *updateTo;
    const char *noFile;
    const char *notConnected;
    const char *waitForUpdate;
};

const DialogTexts dialogTexts[LanguageCount] = {
    {"固件升级", "请选择固件文件", "选择文件", "更新", "取消", "当前版本：", "打开文件失败!",
     "更新文件型号不正确，无法更新！", "更新至-->", "请先选择更新文件!", "设备未连接!", "请等待固件更新完成!"},
    {"固件升級", "請選擇固件文件", "選擇文件", "更新", "取消", "當前版本：", "打開文件失敗!",
     "更新文件型號不正確，無法更新！", "更新至-->", "請先選擇更新文件!", "設備未連接!", "請等待固件更新完成!"},
    {"Firmware update", "Please select a firmware file", "select file", "Update", "Cancel", "Current version:",
     "Failed to open the file!", "The update file model is incorrect and cannot be updated!", "Update to-->",
     "Please select update file!", "Device not connected!", "Please wait for the firmware update to complete!"},
};

// The pointer to member names the text and currentText picks the row, so callers need not know the
// language.
QString textOf(const char *const DialogTexts::*text)
{
    return currentText(dialogTexts, text);
}

} // namespace

UpdateDialog::UpdateDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UpdateDialog)
    , frame(this)
    , waitDialog(new WaitDialog)
    , tipDialog(new TipDialog)
{
    ui->setupUi(this);
    // Progress emitted by this dialog goes straight to the bar of its wait dialog.
    connect(this, &UpdateDialog::sigSetLoad, waitDialog.get(), &WaitDialog::setLoad);
    // Off until a file has passed the checks in showTargetVersion.
    ui->PB_updata->setEnabled(false);
    frame.setUp(ui->widget_T, ui->label_T);
}

UpdateDialog::~UpdateDialog()
{
    delete ui;
}

void UpdateDialog::setTextUI()
{
    // Emptied first, so that a version shown earlier does not stay when there is no device version
    // or no text for the language.
    ui->lineEdit_address->setPlaceholderText(QString());
    if (const DialogTexts *texts = currentTexts(dialogTexts)) {
        showTitle(this, ui->label_tip, texts->title);
        ui->label_text->setText(QString::fromUtf8(texts->instruction));
        ui->file_select->setText(QString::fromUtf8(texts->fileSelect));
        ui->PB_updata->setText(QString::fromUtf8(texts->update));
        ui->PB_cancel->setText(QString::fromUtf8(texts->cancel));
        if (!deviceVersion.isEmpty())
            ui->lineEdit_address->setPlaceholderText(QString::fromUtf8(texts->currentVersion) + deviceVersion);
    }
    DialogFrame::clearHover(ui->PB_updata);
    DialogFrame::clearHover(ui->PB_cancel);
}

void UpdateDialog::on_file_select_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开数据"), QString(),
                                                      QStringLiteral("Mirova Files(*.bin)"));
    // A cancelled choice returns an empty path and leaves the field alone. Setting a different
    // text triggers on_lineEdit_address_textChanged, which does the reading.
    if (!path.isEmpty())
        ui->lineEdit_address->setText(path);
}

void UpdateDialog::on_lineEdit_address_textChanged(const QString &path)
{
    // Switched off before anything can fail: each early return below then leaves it off, and
    // showTargetVersion is the one place that turns it on again.
    ui->PB_updata->setEnabled(false);
    if (path.isEmpty()) {
        ui->label_Ver->clear();
        return;
    }
    QByteArray data;
    if (!readImage(path, data)) {
        ui->label_Ver->setText(textOf(&DialogTexts::openFailed));
        return;
    }
    // The version is looked for in the filled image, so the chunks have to be built first.
    buildChunks(data);
    DEBUG_POS << "文件：" << firmwareImage.toHex().constData();
    showTargetVersion();
}

bool UpdateDialog::readImage(const QString &path, QByteArray &data)
{
    // The path is read at every keystroke: a FIFO would block the window, a device node fill the memory.
    const QFileInfo info(path);
    // The limit works out as 8355584 bytes: a file of that size passes, one byte more is refused
    // before it is opened.
    if (!info.isFile() || info.size() > MaxImageSize)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than it had tells a file that grew since it was looked at; reading only
    // that much keeps each keystroke from reserving the largest image's size.
    data = file.read(info.size() + 1);
    // For a file listed with 1000 bytes, up to 1001 are read; getting 1001 means it grew
    // meanwhile, and it is refused.
    return data.size() <= info.size();
}

void UpdateDialog::buildChunks(const QByteArray &data)
{
    // Worked out for the log line; the filling itself is done by FirmwareImage::filled.
    const int fill = FirmwareImage::fillFor(data.size());
    if (fill != 0)
        DEBUG_POS << "补充" << fill << "个0xff数据";
    firmwareImage = FirmwareImage::filled(data);
    // Chunks and size both come from the filled image, not from the file, so that they agree with
    // each other.
    firmwareChunks = FirmwareImage::chunks(firmwareImage);
    firmwareSize = firmwareImage.size();
}

void UpdateDialog::showTargetVersion()
{
    QByteArray version;
    // The image stays in place when no version is found, but the button is still off from the
    // caller, so it cannot be sent from here.
    if (!FirmwareImage::targetVersion(firmwareImage, version)) {
        ui->label_Ver->setText(textOf(&DialogTexts::wrongModel));
        return;
    }
    ui->label_Ver->setText(deviceVersion + textOf(&DialogTexts::updateTo) + QString::fromUtf8(version));
    ui->PB_updata->setEnabled(true);
}

void UpdateDialog::on_PB_updata_clicked()
{
    if (ui->lineEdit_address->text().isEmpty()) {
        showMessage(RemindIcon, textPrompt, textOf(&DialogTexts::noFile));
        return;
    }
    // Asked at the click and not when the file is chosen, because the device may come or go in
    // between.
    if (!communication::CommunicationThread::isConnected) {
        showMessage(RemindIcon, textPrompt, textOf(&DialogTexts::notConnected));
        return;
    }
    // The periods go out before the start request, so that the link's pace is announced by the
    // time the transfer is asked for.
    emit sigsetTime(LinkPeriodMs, LinkPeriodMs);
    emit UpDate_Start();
}

void UpdateDialog::on_PB_cancel_clicked()
{
    if (isUpdating()) {
        showMessage(WarnIcon, textWarning, textOf(&DialogTexts::waitForUpdate));
        return;
    }
    done(-1);
}

void UpdateDialog::on_toolButton_Close_clicked()
{
    done(-1);
}

bool UpdateDialog::isUpdating() const
{
    return updateProgress > 0 && updateProgress < 100;
}

void UpdateDialog::showMessage(const QString &icon, const QString &title, const QString &text)
{
    // Type 1 shows the OK button alone, so the other two texts can stay empty. exec() then holds
    // the caller until the box is dismissed.
    tipDialog->setTip(1, ImageResources::path(icon), title, text, textOK, QString(), QString());
    tipDialog->exec();
}

bool UpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void UpdateDialog::closeEvent(QCloseEvent *event)
{
    if (isUpdating()) {
        showMessage(WarnIcon, textWarning, textOf(&DialogTexts::waitForUpdate));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdateDialog::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    ui->label_text->setFont(DialogFrame::font(DialogFrame::textPixelSize()));
    HeightFonts::prepare(this, QList<QWidget *>{ui->PB_updata, ui->PB_cancel, ui->lineEdit_address});
    // Both buttons take the size derived from the cancel button's height, which keeps their
    // captions alike; the path field uses its own height.
    DialogFrame::setPixelSize(QList<QPushButton *>{ui->PB_updata, ui->PB_cancel},
                              DialogFrame::heightPixelSize(ui->PB_cancel));
    ui->lineEdit_address->setFont(DialogFrame::font(DialogFrame::heightPixelSize(ui->lineEdit_address)));
}
