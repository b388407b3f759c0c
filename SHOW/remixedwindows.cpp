/*
 * Lays out the whole mixer as a grid: a column of input names beside one RemixedView per output.
 * TextInit binds the views to their channels and sets marks and texts; showEvent then sizes the
 * dialog and its fonts and aligns the names with the rows. The views edit the shared channel data
 * themselves, and their requests are passed on unchanged. When an edit asks to move the focus,
 * onSwitchFocus finds the sending view and moves to the same input in the neighbouring output.
 */
#include "remixedwindows.h"
#include "ui_remixedwindows.h"

#include "SHOW/heightfonts.h"
#include "SHOW/remixedview.h"
#include "SHOW/showtitle.h"
#include "controls/stylesheet.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/languagetext.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace {

const QString MarkedStyle = QStringLiteral("QLabel{color: rgb(0, 135, 255);}");

struct MixerTexts
{
    const char *title;
    // In the order of the Labels table, so entry 10 is the text of label_11. ViewCount serves here
    // as the number of inputs, which is also 16.
    const char *inputNames[RemixedWindows::ViewCount];
};

const MixerTexts mixerTexts[LanguageCount] = {
    {"音源设置",
     {"高电平输入1", "高电平输入2", "高电平输入3", "高电平输入4", "高电平输入5", "高电平输入6", "高电平输入7",
      "高电平输入8", "高电平输入9", "高电平输入10", "低电平输入左", "低电平输入右", "蓝牙输入左", "蓝牙输入右",
      "光纤/同轴左", "光纤/同轴右"}},
    {"音源設置",
     {"高電平輸入1", "高電平輸入2", "高電平輸入3", "高電平輸入4", "高電平輸入5", "高電平輸入6", "高電平輸入7",
      "高電平輸入8", "高電平輸入9", "高電平輸入10", "低電平輸入左", "低電平輸入右", "藍牙輸入左", "藍牙輸入右",
      "光纖/同軸左", "光纖/同軸右"}},
    {"Mixer Setup",
     {"HL Input 1", "HL Input 2", "HL Input 3", "HL Input 4", "HL Input 5", "HL Input 6", "HL Input 7", "HL Input 8",
      "HL Input 9", "HL Input 10", "LL Input L", "LL Input R", "BT Input L", "BT Input R", "AUX Input L",
      "AUX Input R"}},
};

// The position is the output channel: RemixInit passes the same number to the lookup and to
// initCH.
RemixedView *Ui_RemixedWindows::*const Views[RemixedWindows::ViewCount] = {
    &Ui_RemixedWindows::widget_CH1,  &Ui_RemixedWindows::widget_CH2,  &Ui_RemixedWindows::widget_CH3,
    &Ui_RemixedWindows::widget_CH4,  &Ui_RemixedWindows::widget_CH5,  &Ui_RemixedWindows::widget_CH6,
    &Ui_RemixedWindows::widget_CH7,  &Ui_RemixedWindows::widget_CH8,  &Ui_RemixedWindows::widget_CH9,
    &Ui_RemixedWindows::widget_CH10, &Ui_RemixedWindows::widget_CH11, &Ui_RemixedWindows::widget_CH12,
    &Ui_RemixedWindows::widget_CH13, &Ui_RemixedWindows::widget_CH14, &Ui_RemixedWindows::widget_CH15,
    &Ui_RemixedWindows::widget_CH16,
};

// The position is the input number, not the output, although the table shares ViewCount with
// Views.
QLabel *Ui_RemixedWindows::*const Labels[RemixedWindows::ViewCount] = {
    &Ui_RemixedWindows::label_1,  &Ui_RemixedWindows::label_2,  &Ui_RemixedWindows::label_3,
    &Ui_RemixedWindows::label_4,  &Ui_RemixedWindows::label_5,  &Ui_RemixedWindows::label_6,
    &Ui_RemixedWindows::label_7,  &Ui_RemixedWindows::label_8,  &Ui_RemixedWindows::label_9,
    &Ui_RemixedWindows::label_10, &Ui_RemixedWindows::label_11, &Ui_RemixedWindows::label_12,
    &Ui_RemixedWindows::label_13, &Ui_RemixedWindows::label_14, &Ui_RemixedWindows::label_15,
    &Ui_RemixedWindows::label_16,
};

// The inputs whose names mark a main-source code.
struct InputRange
{
    int first;
    int count;
};

// Gives the marked inputs as a first index and a count: code 4 gives {10, 2}, the inputs 10 and
// 11. A code without a case gives a count of 0, which marks nothing.
InputRange mainSourceInputs(int code)
{
    switch (code) {
    case 5:
        return {0, 10};
    case 4:
        return {10, 2};
    case 1:
    case 2:
        return {12, 2};
    case 6:
    case 8:
        return {14, 2};
    default:
        return {0, 0};
    }
}

// The focus ring closes after the model's last output.
int ringSize()
{
    // The ring follows modelIndex while showEvent shows views by channelCount; the two must agree,
    // or the focus would go to a hidden view or skip a visible one.
    switch (modelIndex) {
    case 0:
        return 10;
    case 1:
        return 12;
    default:
        return RemixedWindows::ViewCount;
    }
}

bool isIndex(int index)
{
    return index >= 0 && index < RemixedWindows::ViewCount;
}

} // namespace

RemixedWindows::RemixedWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::RemixedWindows)
    , frame(this)
{
    ui->setupUi(this);
    frame.makeFrameless();
    frame.installDrag(ui->widget_T);
    DialogFrame::showLogo(ui->label_T);
    // Signal to signal: the arguments of a view's request leave the dialog as they came.
    for (int index = 0; index < ViewCount; ++index)
        connect(getViewObj(index), &RemixedView::sigSenderData, this, &RemixedWindows::sigSenderData);
    for (int index = 0; index < ViewCount; ++index)
        connect(getViewObj(index), &RemixedView::sigSwitchFocus, this, &RemixedWindows::onSwitchFocus);
    frame.storeDesignSize();
}

RemixedWindows::~RemixedWindows()
{
    delete ui;
}

void RemixedWindows::TextInit()
{
    // Views from channelCount on are not bound here; showEvent hides them.
    for (int channel = 0; channel < channelCount; ++channel)
        RemixInit(channel);
    markMainSource();
    setTexts();
}

void RemixedWindows::RemixInit(int channel)
{
    if (!isIndex(channel)) {
        DEBUG_POS << "RemixedWindows::RemixInit Error:" << channel;
        return;
    }
    getViewObj(channel)->initCH(channel);
}

RemixedView *RemixedWindows::getViewObj(int index) const
{
    return isIndex(index) ? ui->*Views[index] : nullptr;
}

QLabel *RemixedWindows::getLabelObj(int index) const
{
    return isIndex(index) ? ui->*Labels[index] : nullptr;
}

void RemixedWindows::onSwitchFocus(int input, bool forward)
{
    // sender() is only set while a signal is being delivered. Called directly, outside any slot,
    // it gives null, no view matches and the call does nothing.
    const int from = indexOfView(sender());
    if (from < 0)
        return;
    // With modelIndex 0 the last view is 9: forward from 9 goes to 0, and backward from 0 goes to
    // 9.
    const int last = ringSize() - 1;
    int to;
    if (forward)
        to = (from == last || from == ViewCount - 1) ? 0 : from + 1;
    else
        to = from == 0 ? last : from - 1;
    // The input is kept, so the focus stays in the same row while the column changes.
    getViewObj(to)->SetLineEditFocus(input);
}

void RemixedWindows::on_toolButton_Close_clicked()
{
    done(-1);
}

bool RemixedWindows::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void RemixedWindows::showEvent(QShowEvent *event)
{
    // Visibility is settled before sizing, since a layout gives hidden widgets no room.
    for (int index = 0; index < ViewCount; ++index)
        getViewObj(index)->setVisible(index < channelCount);
    frame.sizeAndCentre(showSize());
    DialogFrame::setPixelSize(findChildren<QLabel *>(), DialogFrame::textPixelSize());
    // Comes after the label fonts, which setFontUI relies on when it reads the captions' heights,
    // and before alignNames, which copies the resulting row heights.
    for (int index = 0; index < ViewCount; ++index)
        getViewObj(index)->setFontUI();
    alignNames();
    QDialog::showEvent(event);
}

// The names column has the views' spacing and margins, but its labels share the spare height
// evenly while a view gives it to its rows: each name takes its row's height in the first view,
// the empty label_19 that of the view's caption, so every name stands level with its row.
void RemixedWindows::alignNames()
{
    RemixedView *view = getViewObj(0);
    // The heights are read right below, so the layout has to be up to date with the new fonts
    // first.
    HeightFonts::settle(view);
    ui->label_19->setFixedHeight(view->findChild<QLabel *>(QStringLiteral("label_CH"))->height());
    // The index is an input here: name and row widget of the same input get the same height.
    for (int index = 0; index < ViewCount; ++index)
        getLabelObj(index)->setFixedHeight(view->getWidgetObj(index)->height());
}

void RemixedWindows::markMainSource()
{
    const InputRange marked = mainSourceInputs(mainSource);
    for (int index = 0; index < ViewCount; ++index) {
        // The end is exclusive, so {10, 2} marks 10 and 11, and {0, 0} matches no index.
        const bool isMarked = index >= marked.first && index < marked.first + marked.count;
        // Labels outside the range are restyled too, which removes the mark of an earlier main
        // source.
        StyleSheet::set(getLabelObj(index), isMarked ? MarkedStyle : QString());
    }
}

void RemixedWindows::setTexts()
{
    const MixerTexts *texts = currentTexts(mixerTexts);
    if (!texts)
        return;
    showTitle(this, ui->label_tip, texts->title);
    for (int index = 0; index < ViewCount; ++index)
        getLabelObj(index)->setText(QString::fromUtf8(texts->inputNames[index]));
}

// A screen too low for the scaled dialog gets the design size.
QSize RemixedWindows::showSize() const
{
    const QSize target = frame.targetSize();
    // Only the height decides, measured on the primary screen's full geometry. On a screen 1080
    // high a target of 1100 falls back to the design size, while one of exactly 1080 is kept.
    if (QApplication::primaryScreen()->geometry().height() < target.height())
        return frame.designSize();
    return target;
}

int RemixedWindows::indexOfView(const QObject *view) const
{
    for (int index = 0; index < ViewCount; ++index) {
        if (getViewObj(index) == view)
            return index;
    }
    // Also the answer for null, because the table gives a widget for each index.
    return -1;
}
