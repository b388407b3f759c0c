/*
 * Shows progress during a wait and closes itself when the progress stalls. setLoad restarts a
 * timer at each new value, and onTimeoutHide counts the periods that pass without one, fading the
 * bar and finally closing the dialog. closeEvent refuses a request unless allowClose was set just
 * before, which dialogHide and the stall rule both do.
 */
#include "waitdialog.h"
#include "ui_waitdialog.h"

#include "controls/stylesheet.h"
#include "share/languagetext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int StallPeriodMs = 3000;
// The twelfth period without progress closes the dialog.
constexpr int StallPeriodsKept = 10;

// The bar fades in three steps: alpha 200 after the first period, 150 after the second, 100 from
// the third on.
QString fadedChunk(int periods)
{
    const int alpha = periods == 1 ? 200 : periods == 2 ? 150 : 100;
    return QStringLiteral("QProgressBar::chunk{background-color: rgba(0, 160, 230, %1);}").arg(alpha);
}

const LanguageTexts ProgressTitle{"进度", "進度", "Progress bar"};

} // namespace

WaitDialog::WaitDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::WaitDialog)
    , frame(this)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    ui->progressBar->setValue(0);
    hideTimer = new QTimer(this);
    hideTimer->setObjectName(QStringLiteral("hideTimer"));
    connect(hideTimer, &QTimer::timeout, this, &WaitDialog::onTimeoutHide);
    frame.storeDesignSize();
}

WaitDialog::~WaitDialog()
{
    delete ui;
}

void WaitDialog::setLoad(int value)
{
    if (ui->progressBar->value() == value)
        return;
    hideTimer->stop();
    ui->progressBar->setValue(value);
    // Dropping the sheet undoes the fading, since progress has resumed.
    StyleSheet::set(ui->progressBar, QString());
    timeoutCount = 0;
    hideTimer->start(StallPeriodMs);
}

void WaitDialog::setText(const QString &text)
{
    ui->label->setText(text);
}

void WaitDialog::onTimeoutHide()
{
    // Eleven timeouts raise the count from 0 to 11; the twelfth finds 11 above 10 and closes, 36 s
    // after the last progress.
    if (timeoutCount > StallPeriodsKept) {
        hideTimer->stop();
        timeoutCount = 0;
        // Both flags must be set before close(): closeEvent reads the first, and the owner may ask
        // for the second once the dialog has ended.
        allowClose = true;
        stalled = true;
        close();
        return;
    }
    ++timeoutCount;
    StyleSheet::set(ui->progressBar, fadedChunk(timeoutCount));
}

void WaitDialog::dialogHide()
{
    hideTimer->stop();
    timeoutCount = 0;
    allowClose = true;
    close();
}

void WaitDialog::closeEvent(QCloseEvent *event)
{
    if (!allowClose) {
        event->ignore();
        return;
    }
    // The permission is good for one close, so the next run refuses the user again.
    allowClose = false;
    hideTimer->stop();
    event->accept();
}

void WaitDialog::showEvent(QShowEvent *event)
{
    const QString title = LanguageText::of(ProgressTitle);
    if (!title.isEmpty())
        setWindowTitle(title);
    stalled = false;
    hideTimer->start(StallPeriodMs);
    // Progress that reached the hidden dialog must not shorten this wait.
    timeoutCount = 0;
    ui->progressBar->setValue(0);
    frame.sizeAndCentre(ui->label, ui->progressBar);
    QDialog::showEvent(event);
}

void WaitDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the dialog through the base class: a user close request like any other.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}
