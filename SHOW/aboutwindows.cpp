/*
 * Shows the program's version beside the version and model of the device, with captions in the
 * current language. setTextUI copies the global values into the labels, so it has to run before
 * the dialog opens; showEvent then sizes and centres the window and its label fonts. Mouse events
 * pass through a DialogFrame, which handles dragging.
 */
#include "aboutwindows.h"
#include "ui_aboutwindows.h"

#include "share/alldata.h"
#include "share/languagetext.h"
#include "showtitle.h"

namespace {

struct DialogTexts
{
    const char *title;
    const char *software;
    const char *deviceVersion;
    const char *deviceModel;
};

// One row per language, so the order of rows must match the numbering of languageIndex.
const DialogTexts dialogTexts[LanguageCount] = {
    {"关于", "软件版本:", "设备版本:", "设备型号:"},
    {"關於", "軟件版本:", "設備版本:", "設備型號:"},
    {"AboutDlg", "SoftWare version:", "Device version:", "Device model:"},
};

} // namespace

AboutWindows::AboutWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutWindows)
    , frame(this)
{
    ui->setupUi(this);
    frame.setUp(ui->widget_T, ui->label_T);
}

AboutWindows::~AboutWindows()
{
    delete ui;
}

void AboutWindows::setTextUI()
{
    // Without texts for the language the old captions stay, but the three values below are still
    // refreshed.
    if (const DialogTexts *texts = currentTexts(dialogTexts)) {
        showTitle(this, ui->label_tip, texts->title);
        ui->label_1->setText(QString::fromUtf8(texts->software));
        ui->label_2->setText(QString::fromUtf8(texts->deviceVersion));
        ui->label_3->setText(QString::fromUtf8(texts->deviceModel));
    }
    // The form keeps these labels plain text: the device's texts must never be read as markup.
    ui->label_SoftWare->setText(softwareVersion);
    ui->label_DeviceV->setText(deviceVersion);
    ui->label_DeviceM->setText(deviceModelText);
}

void AboutWindows::on_toolButton_Close_clicked()
{
    done(-1);
}

bool AboutWindows::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void AboutWindows::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    DialogFrame::setPixelSize(findChildren<QLabel *>(), DialogFrame::textPixelSize());
}
