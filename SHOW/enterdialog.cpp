/*
 * Lets the user edit a name and checks it at each change, so the confirm button is enabled only
 * while the text is acceptable. setName starts a round by storing the starting name and filling
 * the field, which itself triggers the check. Both buttons and the window's close end the dialog
 * with the same result, and only confirming emits the name. Each showing restores the size and
 * derives the fonts again.
 */
#include "enterdialog.h"
#include "ui_enterdialog.h"

#include "heightfonts.h"
#include "share/alldata.h"
#include "share/languagetext.h"
#include "share/scenename.h"

namespace {

struct RenameTexts
{
    const char *title;
    const char *cancel;
    const char *confirm;
    const char *tooLong;
    const char *unstorable;
};

// currentTexts picks the row. A language added without its row here would have null pointers,
// which fromUtf8 turns into empty texts.
const RenameTexts Texts[LanguageCount] = {
    {"预设重命名", "取消", "确认", "名字过长", "名字含设备无法保存的字符"},
    {"預設重命名", "取消", "確認", "名字過長", "名字含設備無法保存的字符"},
    {"Preset rename", "Cancel", "Yes", "Name too long", "Characters the device cannot store"},
};

} // namespace

EnterDialog::EnterDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::EnterDialog)
    , frame(this)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint);
    // Taken straight after setupUi, while the size is still the form's own.
    frame.storeDesignSize();
}

EnterDialog::~EnterDialog()
{
    delete ui;
}

void EnterDialog::setName(const QString &name)
{
    DialogFrame::clearHover(ui->pushButton_1);
    DialogFrame::clearHover(ui->pushButton_2);
    // Must be set before the field is filled, because the textChanged slot compares the text with
    // it.
    startName = name;
    // setText raises no textChanged for identical text. Clearing first makes the check run again
    // for a repeated name, against the new startName.
    ui->lineEdit->clear();
    ui->lineEdit->setText(name);
    ui->lineEdit->setFocus(Qt::OtherFocusReason);
    ui->lineEdit->selectAll();
    setLanguageTexts();
}

void EnterDialog::setLanguageTexts()
{
    const RenameTexts *texts = currentTexts(Texts);
    // With no texts for the language, the captions stay as they were.
    if (!texts)
        return;
    setWindowTitle(QString::fromUtf8(texts->title));
    ui->pushButton_1->setText(QString::fromUtf8(texts->cancel));
    ui->pushButton_2->setText(QString::fromUtf8(texts->confirm));
}

void EnterDialog::on_pushButton_1_clicked()
{
    done(-1);
}

void EnterDialog::on_pushButton_2_clicked()
{
    // done() hides the dialog but exec() returns only after this slot does, so a directly
    // connected receiver gets the name before exec()'s caller continues.
    done(-1);
    emit sigEnterName(ui->lineEdit->text());
}

void EnterDialog::on_lineEdit_textChanged(const QString &text)
{
    SceneName::Fault fault = SceneName::faultOf(text);
    // A slot's own name that the device could not store typed (a field ending in half a GBK pair)
    // is stored again unchanged, with no name frame; one over the limit is refused as always.
    if (fault == SceneName::Fault::Unstorable && text == startName)
        fault = SceneName::Fault::None;
    if (fault == SceneName::Fault::None) {
        ui->label->clear();
        ui->pushButton_2->setEnabled(true);
        return;
    }
    if (const RenameTexts *texts = currentTexts(Texts))
        ui->label->setText(QString::fromUtf8(fault == SceneName::Fault::TooLong ? texts->tooLong : texts->unstorable));
    // Stands outside the text lookup, so a bad name is blocked even when no message is available.
    ui->pushButton_2->setEnabled(false);
}

void EnterDialog::closeEvent(QCloseEvent *)
{
    done(-1);
}

void EnterDialog::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    // Restores the form fonts and settles the layout, so the heights read below do not depend on
    // the previous showing.
    HeightFonts::prepare(this, QList<QWidget *>{ui->lineEdit, ui->pushButton_1, ui->pushButton_2});
    // An edit 41 high gets 24 pixels at 0.6, while a button of that height gets 20 at the default
    // 0.5.
    ui->lineEdit->setFont(DialogFrame::font(DialogFrame::heightPixelSize(ui->lineEdit, 0.6)));
    // Both buttons share the size taken from the first one's height, so their captions match.
    const QFont buttons = DialogFrame::font(DialogFrame::heightPixelSize(ui->pushButton_1));
    ui->pushButton_1->setFont(buttons);
    ui->pushButton_2->setFont(buttons);
}
