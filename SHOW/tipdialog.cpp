/*
 * Shows a message with up to three buttons and turns the way the user leaves it into the code that
 * exec() returns. setTip fills in icon, texts and visible buttons beforehand, and showEvent then
 * fits frame and fonts to the size at hand. Clicks, keys and close requests end in done(), so a
 * caller has one result to read.
 */
#include "tipdialog.h"
#include "ui_tipdialog.h"

#include "heightfonts.h"

#include <QKeyEvent>
#include <QPixmap>

namespace {

constexpr int IconSide = 60;

} // namespace

TipDialog::TipDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TipDialog)
    , frame(this)
{
    ui->setupUi(this);
    frame.setUp(ui->widget_T, ui->label_T);
}

TipDialog::~TipDialog()
{
    delete ui;
}

void TipDialog::setTip(int type, const QString &icon, const QString &title, const QString &text, const QString &text1,
                       const QString &text2, const QString &text3)
{
    showButtons(type);
    ui->pushButton_3->setText(text3);
    ui->pushButton_2->setText(text2);
    ui->pushButton_1->setText(text1);
    setWindowTitle(title);
    ui->label_tip->setText(title);
    ui->label_text->setText(text);
    showIcon(icon);
    for (QWidget *button : {ui->pushButton_1, ui->pushButton_2, ui->pushButton_3})
        DialogFrame::clearHover(button);
}

void TipDialog::showButtons(int type)
{
    if (type < 0 || type > 3)
        return;
    // Type 2, for example, shows the first two buttons and hides the third; type 0 leaves just the
    // text and the close button.
    ui->pushButton_1->setVisible(type >= 1);
    ui->pushButton_2->setVisible(type >= 2);
    ui->pushButton_3->setVisible(type >= 3);
}

void TipDialog::showIcon(const QString &icon)
{
    // A path that yields no picture clears the icon left by the previous message; a null pixmap
    // has nothing to scale.
    const QPixmap picture(icon);
    ui->label_icon->setPixmap(picture.isNull() ? QPixmap()
                                               : picture.scaled(IconSide, IconSide, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation));
    ui->label_icon->setAlignment(Qt::AlignCenter);
}

void TipDialog::onTipSetText(const QString &text)
{
    ui->label_text->setText(text);
}

void TipDialog::on_pushButton_1_clicked()
{
    done(0);
}

void TipDialog::on_pushButton_2_clicked()
{
    done(1);
}

void TipDialog::on_pushButton_3_clicked()
{
    done(-1);
}

void TipDialog::on_toolButton_Close_clicked()
{
    done(-1);
}

bool TipDialog::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void TipDialog::keyPressEvent(QKeyEvent *event)
{
    // Every other key is swallowed: the buttons never take the focus, so there is nothing to pass it to.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        done(0);
        break;
    case Qt::Key_Escape:
        // QDialog's own handling of Escape rejects with 0, which here is the code of the first
        // button.
        done(-1);
        break;
    default:
        break;
    }
}

void TipDialog::closeEvent(QCloseEvent *)
{
    // QDialog's handler would reject with 0 and make closing the window look like a click on the
    // first button.
    done(-1);
}

void TipDialog::showEvent(QShowEvent *)
{
    frame.sizeAndCentre();
    ui->label_text->setFont(DialogFrame::font(DialogFrame::textPixelSize()));
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    HeightFonts::prepare(this, buttons);
    DialogFrame::setOwnHeightPixelSize(buttons);
}
