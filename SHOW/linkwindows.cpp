/*
 * Asks in which direction a stereo pair is copied before it is linked. setTextUI resets the choice
 * and the texts ahead of an opening; the two direction buttons only move the choice, which is held
 * in direction and shown by a frame. The shared linkMode is written by the cancel and OK buttons
 * just before done() ends the dialog, so a caller reads the result and linkMode together
 * afterwards.
 */
#include "linkwindows.h"
#include "ui_linkwindows.h"

#include "controls/stylesheet.h"
#include "heightfonts.h"
#include "share/alldata.h"
#include "share/languagetext.h"
#include "showtitle.h"

namespace {

// These values go unchanged into linkMode, where 0 is left to mean cancelled.
constexpr int LeftToRight = 1;
constexpr int RightToLeft = 2;

const QString ChosenStyle = QStringLiteral("QToolButton{border: 2px solid rgb(2, 136, 255);}");

struct DialogTexts
{
    const char *title;
    const char *question;
    const char *leftToRight;
    const char *rightToLeft;
    const char *cancel;
    const char *ok;
};

const DialogTexts dialogTexts[LanguageCount] = {
    {"联调", "联调前需要同步左右通道数据,请选择同步方式:", "从左复制到右", "从右复制到左", "取消", "确认"},
    {"聯調", "聯調前需要同步左右通道數據,請選擇同步方式:", "從左複製到右", "從右複製到左", "取消", "確認"},
    {"L/R Link", "Need to synchronize the data transfer,please select sync mode:", "Copy from L to R",
     "Copy from R to L", "cancel", "OK"},
};

} // namespace

LinkWindows::LinkWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LinkWindows)
    , frame(this)
{
    ui->setupUi(this);
    frame.setUp(ui->widget_T, ui->label_T);
}

LinkWindows::~LinkWindows()
{
    delete ui;
}

void LinkWindows::setTextUI()
{
    // Starts from left to right again, so the choice of an earlier opening does not carry over.
    choose(LeftToRight);
    setTexts();
}

void LinkWindows::setTexts()
{
    const DialogTexts *texts = currentTexts(dialogTexts);
    if (!texts)
        return;
    showTitle(this, ui->label_tip, texts->title);
    ui->label->setText(QString::fromUtf8(texts->question));
    ui->toolButton_ToR->setText(QString::fromUtf8(texts->leftToRight));
    ui->toolButton_ToL->setText(QString::fromUtf8(texts->rightToLeft));
    ui->pushButton_1->setText(QString::fromUtf8(texts->cancel));
    ui->pushButton_2->setText(QString::fromUtf8(texts->ok));
}

// The chosen direction's button wears the blue frame; the other one the body's style.
void LinkWindows::choose(int chosen)
{
    direction = chosen;
    StyleSheet::set(ui->toolButton_ToR, chosen == LeftToRight ? ChosenStyle : QString());
    StyleSheet::set(ui->toolButton_ToL, chosen == RightToLeft ? ChosenStyle : QString());
}

void LinkWindows::on_toolButton_ToR_clicked()
{
    choose(LeftToRight);
}

void LinkWindows::on_toolButton_ToL_clicked()
{
    choose(RightToLeft);
}

void LinkWindows::on_pushButton_1_clicked()
{
    linkMode = 0;
    done(-1);
}

void LinkWindows::on_pushButton_2_clicked()
{
    // direction is 1 or 2 here, never the 0 of a cancel, because choose() is only called with the
    // two constants.
    linkMode = direction;
    done(1);
}

void LinkWindows::on_toolButton_Close_clicked()
{
    // linkMode keeps its earlier value here, unlike after cancel, so the caller must go by the
    // result.
    done(-1);
}

bool LinkWindows::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void LinkWindows::hideEvent(QHideEvent *event)
{
    frame.clearButtonHover();
    QDialog::hideEvent(event);
}

void LinkWindows::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    ui->label->setFont(DialogFrame::font(DialogFrame::textPixelSize()));
    const QList<QWidget *> buttons{ui->pushButton_1, ui->pushButton_2, ui->toolButton_ToR, ui->toolButton_ToL};
    HeightFonts::prepare(this, buttons);
    // The height of pushButton_1 decides one font size for all four buttons; it is read after
    // prepare().
    DialogFrame::setPixelSize(buttons, DialogFrame::heightPixelSize(ui->pushButton_1));
}
