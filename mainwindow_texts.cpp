/*
 * Puts the window's texts into the chosen language and sizes its fonts. A language choice stores
 * the index, refills the shared texts and then runs setTextUI, which spreads them over menus,
 * labels, lists and channel widgets; widgets updated before the refill would show the old
 * language. initFont derives pixel sizes from widget heights in several passes, and a later pass
 * replaces what an earlier one set, so their order decides the final look.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "SHOW/channelwindows.h"
#include "SHOW/heightfonts.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"
#include "share/languagetext.h"
#include "share/protocol.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <climits>
#include <utility>

namespace {

// The colour that marks each output's curve.
const char *const CurveColours[Protocol::OutputCount] = {"211,28,74",   "59,163,73",  "232,207,29", "223,121,49",
                                      "133,32,166",  "66,195,226", "218,50,212", "175,219,67",
                                      "228,172,195", "66,141,135", "143,92,40",  "233,229,185",
                                      "128,0,0",     "157,234,178", "118,120,7", "0,0,117"};
constexpr char NoCurveColour[] = "0, 0, 0";

// The order is that of the items in both source boxes, as setItemTexts pairs them by index.
const LanguageTexts SourceTexts[] = {{"高电平", "高電平", "H-Level"},
                                     {"低电平", "低電平", "L-Level"},
                                     {"蓝牙", "藍牙", "BT"},
                                     {"光纤", "光纖", "Optical"},
                                     {"同轴", "同軸", "Coaxial"}};
const LanguageTexts MixOffTexts{"关闭", "關閉", "Colse"};
const LanguageTexts DelayUnitTexts[] = {{"毫秒", "毫秒", "ms"}, {"厘米", "厘米", "cm"}, {"英寸", "英寸", "inch"}};
const LanguageTexts FilterTypeTexts[] = {
    {"宁克-锐", "寧克-銳", "Link-Ril"}, {"巴特沃斯", "巴特沃斯", "Butter-W"}, {"贝塞尔", "貝塞爾", "Bessel"}};
// The captions of the band rows, beside the band columns.
const std::pair<QLabel *Ui_MainWindow::*, LanguageTexts> CaptionColumn[] = {
    {&Ui_MainWindow::label_Bypass, {"直通", "直通", "Bypass"}},
    {&Ui_MainWindow::label_F, {"频率", "頻率", "Freq"}},
    {&Ui_MainWindow::label_Q, {"Q值", "Q值", "Q"}},
    {&Ui_MainWindow::label_G, {"增益", "增益", "Gain"}},
};

// Count is deduced from the table, so a new row needs no other change. One table holds one widget
// type; QLabel, QToolButton and QAction all work because each has setText.
template <typename Widget, std::size_t Count>
void setTexts(const std::pair<Widget *, LanguageTexts> (&texts)[Count])
{
    for (const auto &entry : texts)
        entry.first->setText(LanguageText::of(entry.second));
}

// Text n goes to item n, so a table must follow the order of the box. QComboBox ignores an index
// it does not have, so the items must exist beforehand.
template <std::size_t Count>
void setItemTexts(QComboBox *box, const LanguageTexts (&texts)[Count])
{
    // Only the texts change: the items and the current index stay.
    for (std::size_t item = 0; item < Count; ++item)
        box->setItemText(int(item), LanguageText::of(texts[item]));
}

// Every named descendant of the class gets the font at the size it asks for. A size below one
// pixel is refused by QFont with a warning, so that widget keeps the size of the one before.
template <typename Widget, typename PixelSize>
void setNamedFonts(const QWidget *root, QFont &font, PixelSize pixelSize)
{
    for (Widget *widget : root->findChildren<Widget *>()) {
        if (widget->objectName().isEmpty())
            continue;
        font.setPixelSize(pixelSize(widget));
        widget->setFont(font);
    }
}

// The fraction is cut off: height 25 at 0.7 gives 17. Height 1 gives 0, a size QFont refuses.
int share(int height, double factor)
{
    return int(height * factor);
}

} // namespace

void MainWindow::setTextUI()
{
    setStateTexts();
    // The scene label may show a translated preset or user-defined text, so it is rebuilt too.
    SetScene(currentScene);
    // Without a known language the menus and fixed labels keep the texts they have.
    if (LanguageText::known()) {
        setMenuTexts();
        setFixedTexts();
        setRecoverText();
    }
    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->setTextUI();
    showConnectButton(communication::CommunicationThread::isConnected);
}

// These texts depend on the settings as well as the language, so they are built from the model on
// each call.
void MainWindow::setStateTexts()
{
    ui->toolButton_Bridge->setText(bridgeMode != 0 ? textBridging : textStereo);
    const int eqMode = channelData[currentCH].eqMode;
    // A mode other than 0 or 1 leaves the button's text as it was.
    if (eqMode == 0 || eqMode == 1)
        ui->toolButton_PEQ_GEQ->setText(eqMode == 0 ? textPEQ : textGEQ);
    ui->toolButton_Mode->setText(workMode != 0 ? textProcessor : textAmpProcessor);
    ui->lineEdit_Main_Vol->setText(AllData::gainText60(channelData[MasterChannel].level));
}

void MainWindow::setMenuTexts()
{
    // A menu's title is the text of its menuAction, which lets menus and plain actions share one
    // table.
    const std::pair<QAction *, LanguageTexts> entries[] = {
        {fileMenu->menuAction(), {"文件", "文件", "File"}},
        {actionLoadScene, {"加载 电脑上场景文件", "加載 電腦上的場景文件", "Load Machined Preset"}},
        {actionSaveScene, {"保存为 电脑上场景文件", "保存為 電腦上的場景文件", "Save As Machined Preset"}},
        {actionLoadAllScenes, {"加载 整机场景", "加載 整機場景", "Load All Preset"}},
        {actionSaveAllScenes, {"保存 整机场景", "保存 整機場景", "Save All Preset"}},
        {optionMenu->menuAction(), {"选项", "選項", "Option"}},
        {languageMenu->menuAction(), {"语言", "語言", "Language"}},
        {actionChineseS, {"简体中文", "簡體中文", "Chinese Simplified"}},
        {actionChineseT, {"繁体中文", "繁體中文", "Chinese Traditional"}},
        {actionEnglish, {"英文", "英文", "English"}},
        {actionAdvanced, {"高级", "高級", "Advanced"}},
        {actionFirmware, {"固件升级", "固件升級", "Firmware upgrade"}},
        {actionFactoryReset, {"恢复出厂设置", "恢復出廠設置", "Restore Factory Settings"}},
        {actionAbout, {"关于", "關於", "About"}},
        {actionMixer, {"音源设置", "音源設置", "Mixer"}},
    };
    setTexts(entries);
}

void MainWindow::setFixedTexts()
{
    const std::pair<QLabel *, LanguageTexts> labels[] = {
        {ui->label_scene, {"预置", "預置", "Preset"}},
        {ui->label_Mian_Sound, {"主音源:", "主音源:", "Main Source:"}},
        {ui->label_Mix_Sound, {"混音音源:", "混音音源:", "Mix Source:"}},
        {ui->label_Sound_N, {"当前音效:", "當前音效:", "Current Effect:"}},
        {ui->label_Mode, {"模式选择:", "模式選擇:", "Mode Select:"}},
        {ui->label_MainV, {"主音量", "主音量", "Main Vol"}},
        {ui->label_Unit, {"单位", "單位", "Unit"}},
        {ui->label_HF, {"频率", "頻率", "Freq"}},
        {ui->label_LF, {"频率", "頻率", "Freq"}},
        {ui->label_Hcut, {"高通滤波器", "高通濾波器", "HPF"}},
        {ui->label_Lcut, {"低通滤波器", "低通濾波器", "LPF"}},
        {ui->label_HT, {"类型", "類型", "Type"}},
        {ui->label_LT, {"类型", "類型", "Type"}},
        {ui->label_HS, {"斜率", "斜率", "Slope"}},
        {ui->label_LS, {"斜率", "斜率", "Slope"}},
    };
    const std::pair<QToolButton *, LanguageTexts> buttons[] = {
        {ui->toolButton_Load, {"调用", "調用", "Call"}},
        {ui->toolButton_Save, {"存储", "存儲", "Save"}},
        {ui->toolButton_ReOutPut, {"重置输出", "重置輸出", "Re-Out"}},
        {ui->toolButton_Link, {"输出联调", "輸出聯調", "L/R-Link"}},
        {ui->toolButton_PEQ_Reset, {"重置", "重置", "Reset"}},
    };
    setTexts(labels);
    // The caption table is shared with fitCaptionColumn and holds member pointers, since the
    // labels exist only once a window has its ui.
    for (const auto &caption : CaptionColumn)
        (ui->*caption.first)->setText(LanguageText::of(caption.second));
    setTexts(buttons);
    setItemTexts(ui->comboBox_Main_Sound, SourceTexts);
    setItemTexts(ui->comboBox_Mix_Sound, SourceTexts);
    // The off entry follows the five sources, so the size of their table, 5, is its index. The
    // main source box has no such entry.
    ui->comboBox_Mix_Sound->setItemText(int(std::size(SourceTexts)), LanguageText::of(MixOffTexts));
    setItemTexts(ui->comboBox_DelayT, DelayUnitTexts);
    setItemTexts(ui->comboBox_HT, FilterTypeTexts);
    setItemTexts(ui->comboBox_LT, FilterTypeTexts);
}

// The index must be set first, because setLanguageTexts fills the shared texts for it and stores
// it in the settings file. setTextUI then reads those texts, and SelectLanguage moves the tick in
// the menu.
void MainWindow::switchLanguage(int language)
{
    languageIndex = language;
    AllData::setLanguageTexts();
    setTextUI();
    SelectLanguage();
}

void MainWindow::SelectLanguage()
{
    // The order is that of the language numbers: 0, 1 and 2.
    QAction *const actions[LanguageCount] = {actionChineseS, actionChineseT, actionEnglish};
    for (QAction *action : actions)
        action->setChecked(false);
    // With every tick cleared above, a language without an entry here leaves none set.
    if (QAction *const *action = LanguageText::entry(actions))
        (*action)->setChecked(true);
}

// The numbers these three slots pass are also the column order of the text tables and are kept in
// the settings file, so they must not be renumbered alone.
void MainWindow::onChinese_S()
{
    switchLanguage(0);
}

void MainWindow::onChinese_T()
{
    switchLanguage(1);
}

void MainWindow::onEnglish()
{
    switchLanguage(2);
}

void MainWindow::initFont()
{
    HeightFonts::prepare(this, fontedWidgets());
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Labels and line edits are sized from this one height instead of their own, so it must be set
    // before their passes. A height of 30 gives labels 18 pixels and line edits 15.
    fontBaseHeight = ui->toolButton_Load->height();

    setNamedFonts<QLabel>(this, font, [](QLabel *) { return share(fontBaseHeight, 0.6); });
    setNamedFonts<QPushButton>(this, font, [](QPushButton *button) { return share(button->height(), 0.7); });
    setNamedFonts<QToolButton>(this, font, [this](QToolButton *button) {
        // QButtonGroup gives -1 for a button outside the group, so an id from 0 up marks a band
        // button. At height 30 it gets 18 pixels where other tool buttons get 21.
        const bool bandNumber = bandButtonGroup->id(button) >= 0;
        return share(button->height(), bandNumber ? 0.6 : 0.7);
    });
    setNamedFonts<QCheckBox>(this, font, [](QCheckBox *box) { return share(box->height(), 0.6); });
    setNamedFonts<QComboBox>(this, font, [](QComboBox *box) { return share(box->height(), 0.6); });
    setNamedFonts<QLineEdit>(this, font, [](QLineEdit *) { return share(fontBaseHeight, 0.5); });
    // Must follow the label pass, whose font it starts from and then replaces for the captions.
    fitCaptionColumn();

    // The gain edit of band 0 sets one size for all 93 band edits, so the three rows match.
    font.setPixelSize(share(getEdit_G_Obj(0)->height(), 0.5));
    for (int band = 0; band < BandCount; ++band) {
        for (DLineEdit *edit : {getEdit_G_Obj(band), getEdit_Q_Obj(band), getEdit_F_Obj(band)})
            edit->setFont(font);
    }

    font.setPixelSize(share(ui->pushButton_Mode->height(), 0.5));
    // The button and the two labels give up their earlier sizes here to match the menus: all take
    // half the height of pushButton_Mode, so 40 gives 20 pixels.
    const QList<QWidget *> titleArea{ui->pushButton_Mode, ui->label_Sound_N, ui->label_Sound_V, topMenuBar,
                                     fileMenu,            optionMenu,         languageMenu};
    for (QWidget *widget : titleArea)
        widget->setFont(font);

    for (int ch = 0; ch < Protocol::OutputCount; ++ch)
        getCHnumWidObj(ch)->setFontUI();
}

// The caption column keeps the width of its form while the labels' size grows with the heights:
// its captions share that size only as far as every language's caption still fits the column.
void MainWindow::fitCaptionColumn()
{
    QStringList texts;
    // Starts at the largest int so that the first label's width always replaces it.
    int width = INT_MAX;
    for (const auto &caption : CaptionColumn) {
        // All three languages are measured, twelve texts in all, because switchLanguage changes
        // the captions without running initFont again.
        for (const char *text : caption.second)
            texts << QString::fromUtf8(text);
        // The narrowest label sets the limit; contentsRect leaves out its frame and margins.
        width = qMin(width, (ui->*caption.first)->contentsRect().width());
    }
    QFont font = ui->label_Bypass->font();
    font.setPixelSize(HeightFonts::fittingPixelSize(font, texts, width));
    for (const auto &caption : CaptionColumn)
        (ui->*caption.first)->setFont(font);
}

// What initFont gives a font: the named text widgets and the menu bar, whose heights follow them.
QList<QWidget *> MainWindow::fontedWidgets() const
{
    // The menu bar is none of the four kinds tested below, so it is added by hand.
    QList<QWidget *> widgets{topMenuBar};
    for (QWidget *widget : findChildren<QWidget *>()) {
        // QAbstractButton covers the push buttons, tool buttons and check boxes that initFont
        // handles in separate passes.
        const bool text = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                          || qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget);
        // This is the same name test as in setNamedFonts; change both together, or the list and
        // the widgets given a font drift apart.
        if (text && !widget->objectName().isEmpty())
            widgets << widget;
    }
    return widgets;
}

QString MainWindow::getColor(int CH)
{
    // The test comes before the lookup, so a channel that is no output never indexes the table.
    // Output 0 gives the text 211,28,74.
    return QString::fromLatin1(Protocol::isOutput(CH) ? CurveColours[CH] : NoCurveColour);
}
