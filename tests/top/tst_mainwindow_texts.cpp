/*
 * Checks the texts, fonts and curve colours of the main window against tables of expected values.
 * A table row pairs a reader, which fetches a text from a live window when it is called, with that
 * text in three languages, so one table serves any window and any state. The tests write shared
 * globals such as languageIndex, bridgeMode and channelData, then make the window refresh itself
 * through a menu action or a direct call, and compare what it shows. The globals outlive a test,
 * so init() sets several of them before it builds a new window and cleanup() puts most of those
 * back.
 */
#include "mainwindowprobe.h"
#include "modaldialogs.h"
#include "testenvironment.h"

#include "SHOW/channelwindows.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <functional>

using communication::CommunicationThread;

namespace {

using Reader = std::function<QString(const MainWindowProbe &)>;

// One text the window shows, and what it is in each language.
struct ShownText
{
    // Names the row in failure messages, and also steers
    // formShowsItsDesignTextsAndEmptyMenusUntilTheFirstTexts(): a name that starts with "action"
    // or ends with "Menu" is expected to be empty there, and the name is the key into that test's
    // exceptions. Renaming a row can therefore change what is expected of it.
    QString what;
    Reader shown;
    // Indexed by languageIndex: 0 is Simplified Chinese, 1 Traditional Chinese, 2 English. A row
    // needs all three, as the index goes through at() with no fallback.
    QStringList texts;
};

// Goes through the "text" property because labels, tool buttons and line edits have no common base
// class with a text() method. The lambda keeps the bare pointer, so the name must outlive the
// reader, as a string literal does. A name that matches no widget is a null dereference, not a
// mismatch.
Reader named(const char *name)
{
    return [name](const MainWindowProbe &probe) {
        return probe.window().findChild<QWidget *>(QLatin1String(name))->property("text").toString();
    };
}

// A missing entry shows up as a mismatch and not as a crash, since QComboBox::itemText() gives an
// empty string for an index out of range.
Reader item(const char *box, int index)
{
    return [box, index](const MainWindowProbe &probe) {
        return probe.window().findChild<QComboBox *>(QLatin1String(box))->itemText(index);
    };
}

// Takes a pointer to a probe getter, so a table row can be written before any window exists; the
// getter runs when the row is read.
Reader menu(QMenu *(MainWindowProbe::*getter)() const)
{
    return [getter](const MainWindowProbe &probe) { return (probe.*getter)()->title(); };
}

Reader action(QAction *(MainWindowProbe::*getter)() const)
{
    return [getter](const MainWindowProbe &probe) { return (probe.*getter)()->text(); };
}

// The search starts at the channel's own strip because the strips share their child names, and a
// search from the window would stop at the first match. The channel counts from 0 while the row
// names count from 1: inStrip(15, ...) is the row "hidden CH16".
Reader inStrip(int ch, const char *name)
{
    return [ch, name](const MainWindowProbe &probe) {
        return probe.getCHnumWidObj(ch)->findChild<QWidget *>(QLatin1String(name))->property("text").toString();
    };
}

// The menus and the fixed texts, in the order the window sets them.
QVector<ShownText> fixedTexts()
{
    using P = MainWindowProbe;
    // Texts are compared character for character, so spelling, colons and spaces must be exactly
    // what the window sets. The number at the end of a combo box row is the item's index:
    // "comboBox_Mix_Sound 5" is the sixth entry, one more than comboBox_Main_Sound has here.
    return {
        {"fileMenu", menu(&P::fileMenu), {"文件", "文件", "File"}},
        {"actionLoadScene", action(&P::actionLoadScene), {"加载 电脑上场景文件", "加載 電腦上的場景文件", "Load Machined Preset"}},
        {"actionSaveScene", action(&P::actionSaveScene), {"保存为 电脑上场景文件", "保存為 電腦上的場景文件", "Save As Machined Preset"}},
        {"actionLoadAllScenes", action(&P::actionLoadAllScenes), {"加载 整机场景", "加載 整機場景", "Load All Preset"}},
        {"actionSaveAllScenes", action(&P::actionSaveAllScenes), {"保存 整机场景", "保存 整機場景", "Save All Preset"}},
        {"optionMenu", menu(&P::optionMenu), {"选项", "選項", "Option"}},
        {"languageMenu", menu(&P::languageMenu), {"语言", "語言", "Language"}},
        {"actionChineseS", action(&P::actionChineseS), {"简体中文", "簡體中文", "Chinese Simplified"}},
        {"actionChineseT", action(&P::actionChineseT), {"繁体中文", "繁體中文", "Chinese Traditional"}},
        {"actionEnglish", action(&P::actionEnglish), {"英文", "英文", "English"}},
        {"actionAdvanced", action(&P::actionAdvanced), {"高级", "高級", "Advanced"}},
        {"actionFirmware", action(&P::actionFirmware), {"固件升级", "固件升級", "Firmware upgrade"}},
        {"actionFactoryReset", action(&P::actionFactoryReset), {"恢复出厂设置", "恢復出廠設置", "Restore Factory Settings"}},
        {"actionAbout", action(&P::actionAbout), {"关于", "關於", "About"}},
        {"actionMixer", action(&P::actionMixer), {"音源设置", "音源設置", "Mixer"}},
        {"label_scene", named("label_scene"), {"预置", "預置", "Preset"}},
        {"toolButton_Load", named("toolButton_Load"), {"调用", "調用", "Call"}},
        {"toolButton_Save", named("toolButton_Save"), {"存储", "存儲", "Save"}},
        {"label_Mian_Sound", named("label_Mian_Sound"), {"主音源:", "主音源:", "Main Source:"}},
        {"label_Mix_Sound", named("label_Mix_Sound"), {"混音音源:", "混音音源:", "Mix Source:"}},
        {"label_Sound_N", named("label_Sound_N"), {"当前音效:", "當前音效:", "Current Effect:"}},
        {"label_Mode", named("label_Mode"), {"模式选择:", "模式選擇:", "Mode Select:"}},
        {"toolButton_ReOutPut", named("toolButton_ReOutPut"), {"重置输出", "重置輸出", "Re-Out"}},
        {"toolButton_Link", named("toolButton_Link"), {"输出联调", "輸出聯調", "L/R-Link"}},
        {"comboBox_Main_Sound 0", item("comboBox_Main_Sound", 0), {"高电平", "高電平", "H-Level"}},
        {"comboBox_Main_Sound 1", item("comboBox_Main_Sound", 1), {"低电平", "低電平", "L-Level"}},
        {"comboBox_Main_Sound 2", item("comboBox_Main_Sound", 2), {"蓝牙", "藍牙", "BT"}},
        {"comboBox_Main_Sound 3", item("comboBox_Main_Sound", 3), {"光纤", "光纖", "Optical"}},
        {"comboBox_Main_Sound 4", item("comboBox_Main_Sound", 4), {"同轴", "同軸", "Coaxial"}},
        {"comboBox_Mix_Sound 0", item("comboBox_Mix_Sound", 0), {"高电平", "高電平", "H-Level"}},
        {"comboBox_Mix_Sound 1", item("comboBox_Mix_Sound", 1), {"低电平", "低電平", "L-Level"}},
        {"comboBox_Mix_Sound 2", item("comboBox_Mix_Sound", 2), {"蓝牙", "藍牙", "BT"}},
        {"comboBox_Mix_Sound 3", item("comboBox_Mix_Sound", 3), {"光纤", "光纖", "Optical"}},
        {"comboBox_Mix_Sound 4", item("comboBox_Mix_Sound", 4), {"同轴", "同軸", "Coaxial"}},
        {"comboBox_Mix_Sound 5", item("comboBox_Mix_Sound", 5), {"关闭", "關閉", "Colse"}},
        {"comboBox_DelayT 0", item("comboBox_DelayT", 0), {"毫秒", "毫秒", "ms"}},
        {"comboBox_DelayT 1", item("comboBox_DelayT", 1), {"厘米", "厘米", "cm"}},
        {"comboBox_DelayT 2", item("comboBox_DelayT", 2), {"英寸", "英寸", "inch"}},
        {"comboBox_HT 0", item("comboBox_HT", 0), {"宁克-锐", "寧克-銳", "Link-Ril"}},
        {"comboBox_HT 1", item("comboBox_HT", 1), {"巴特沃斯", "巴特沃斯", "Butter-W"}},
        {"comboBox_HT 2", item("comboBox_HT", 2), {"贝塞尔", "貝塞爾", "Bessel"}},
        {"comboBox_LT 0", item("comboBox_LT", 0), {"宁克-锐", "寧克-銳", "Link-Ril"}},
        {"comboBox_LT 1", item("comboBox_LT", 1), {"巴特沃斯", "巴特沃斯", "Butter-W"}},
        {"comboBox_LT 2", item("comboBox_LT", 2), {"贝塞尔", "貝塞爾", "Bessel"}},
        {"label_MainV", named("label_MainV"), {"主音量", "主音量", "Main Vol"}},
        {"label_Unit", named("label_Unit"), {"单位", "單位", "Unit"}},
        {"label_Bypass", named("label_Bypass"), {"直通", "直通", "Bypass"}},
        {"label_Q", named("label_Q"), {"Q值", "Q值", "Q"}},
        {"label_G", named("label_G"), {"增益", "增益", "Gain"}},
        {"label_F", named("label_F"), {"频率", "頻率", "Freq"}},
        {"label_HF", named("label_HF"), {"频率", "頻率", "Freq"}},
        {"label_LF", named("label_LF"), {"频率", "頻率", "Freq"}},
        {"toolButton_PEQ_Reset", named("toolButton_PEQ_Reset"), {"重置", "重置", "Reset"}},
        {"label_Hcut", named("label_Hcut"), {"高通滤波器", "高通濾波器", "HPF"}},
        {"label_Lcut", named("label_Lcut"), {"低通滤波器", "低通濾波器", "LPF"}},
        {"label_HT", named("label_HT"), {"类型", "類型", "Type"}},
        {"label_LT", named("label_LT"), {"类型", "類型", "Type"}},
        {"label_HS", named("label_HS"), {"斜率", "斜率", "Slope"}},
        {"label_LS", named("label_LS"), {"斜率", "斜率", "Slope"}},
    };
}

// What the state texts and a strip show at the defaults, before any device.
QVector<ShownText> startStateTexts()
{
    // Goes with the values init() sets: bridgeMode 0 reads as Stereo, workMode 1 as Processor, and
    // no connection as Not Connect. The last strip is read too, so that a hidden strip is known to
    // get its texts along with the visible ones.
    return {
        {"toolButton_Bridge", named("toolButton_Bridge"), {"立体声", "立體聲", "Stereo"}},
        {"toolButton_PEQ_GEQ", named("toolButton_PEQ_GEQ"), {"参量", "參量", "PEQ"}},
        {"toolButton_Mode", named("toolButton_Mode"), {"处理器模式", "處理器模式", "Processor"}},
        {"lineEdit_Main_Vol", named("lineEdit_Main_Vol"), {"关闭", "關閉", "OFF"}},
        {"toolButton_PEQ_Recover", named("toolButton_PEQ_Recover"), {"恢复", "恢復", "Restore"}},
        {"toolButton_Connect", named("toolButton_Connect"), {"未连接", "未連接", "Not Connect"}},
        {"CH1 lineEdit_Vol", inStrip(0, "lineEdit_Vol"), {"关闭", "關閉", "OFF"}},
        {"CH1 toolButton_Phaser", inStrip(0, "toolButton_Phaser"), {"正相", "正相", "0°"}},
        {"CH1 toolButton_Sync", inStrip(0, "toolButton_Sync"), {"同步", "同步", "Sync"}},
        {"CH1 pushButton_Menu", inStrip(0, "pushButton_Menu"), {"关闭", "關閉", "OFF"}},
        {"hidden CH16 toolButton_Phaser", inStrip(15, "toolButton_Phaser"), {"正相", "正相", "0°"}},
        {"hidden CH16 toolButton_Sync", inStrip(15, "toolButton_Sync"), {"同步", "同步", "Sync"}},
    };
}

// The state texts once the device is connected, bridged, in GEQ and amplifier mode, at 0 dB and
// with an equaliser that is not flat.
QVector<ShownText> changedStateTexts()
{
    // Matches changeState(). The order of the rows matters:
    // unknownLanguageKeepsTheFixedTextsAndEmptiesTheConnectText() takes the first four with mid(0,
    // 4) and checks the fifth and sixth on its own, with other values.
    return {
        {"toolButton_Bridge", named("toolButton_Bridge"), {"桥接", "橋接", "Bridging"}},
        {"toolButton_PEQ_GEQ", named("toolButton_PEQ_GEQ"), {"图示", "圖示", "GEQ"}},
        {"toolButton_Mode", named("toolButton_Mode"), {"功放+处理器模式", "功放+處理器模式", "AMP+Processor"}},
        {"lineEdit_Main_Vol", named("lineEdit_Main_Vol"), {" 0dB", " 0dB", " 0dB"}},
        {"toolButton_PEQ_Recover", named("toolButton_PEQ_Recover"), {"直通", "直通", "Bypass"}},
        {"toolButton_Connect", named("toolButton_Connect"), {"已连接", "已連接", "Connected"}},
        {"CH2 toolButton_Phaser", inStrip(1, "toolButton_Phaser"), {"反相", "反相", "180°"}},
    };
}

// Every text that differs from its language's, one line each.
QStringList mismatches(const MainWindowProbe &probe, const QVector<ShownText> &texts, int language)
{
    // Gathers all differences before the caller fails, so one run reports the whole list. Callers
    // expect an empty list. The language must be 0 to 2.
    QStringList found;
    for (const ShownText &text : texts) {
        const QString shown = text.shown(probe);
        // The three-argument form of arg() fills the places in one pass, so a percent sign inside
        // a shown text is not taken for a placeholder.
        if (shown != text.texts.at(language))
            found << QStringLiteral("%1: \"%2\", not \"%3\"").arg(text.what, shown, text.texts.at(language));
    }
    return found;
}

// In the order of languageIndex, so a test can build its expected value by setting the element at
// the language's index.
QVector<bool> checkedLanguages(const MainWindowProbe &probe)
{
    return {probe.actionChineseS()->isChecked(), probe.actionChineseT()->isChecked(),
            probe.actionEnglish()->isChecked()};
}

// The marker tells a file that cannot be opened from an empty one, which would read as an empty
// array. The file is opened without the Text flag, so line endings are compared as they stand.
QByteArray settingsFile()
{
    QFile file(QString::fromLatin1(AllData::ConfigFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The language must be 0 to 2; a test for another value has to set languageIndex itself.
QAction *languageAction(const MainWindowProbe &probe, int language)
{
    const QVector<QAction *> actions{probe.actionChineseS(), probe.actionChineseT(), probe.actionEnglish()};
    return actions.at(language);
}

// The connected, bridged, amplifier, 0 dB state with channel 0 in GEQ, not flat, and CH2 inverted.
void changeState()
{
    // Writes shared data and touches no widget, so the window goes on showing the old state until
    // its texts are set again. Callers follow up with a language action or setTextUI().
    CommunicationThread::isConnected = true;
    bridgeMode = 1;
    workMode = 0;
    // This level is the one shown as " 0dB", with the leading space, in changedStateTexts().
    channelData[MasterChannel].level = 60;
    channelData[0].eqMode = 1;
    // One band is enough to make the curve count as not flat, which turns toolButton_PEQ_Recover
    // from Restore to Bypass.
    channelData[0].curve.gain[30] = 121;
    channelData[1].phase = 1;
}

// One widget's font rule: the pixel size its heights give it now.
struct FontRule
{
    QString what;
    // Not owned; it points into the probed window, so a rule must not be kept longer than the
    // window.
    const QWidget *widget;
    // Worked out when the rule is built. After a resize the rules have to be built again, which
    // fontMismatches() does at each call.
    int expected;
};

// The cast cuts the fraction off and does not round: a height of 25 at 0.5 gives 12. The expected
// sizes depend on this.
int share(const QWidget *widget, double factor)
{
    return int(widget->height() * factor);
}

QWidget *inStripWidget(const MainWindowProbe &probe, int ch, const char *name)
{
    return probe.getCHnumWidObj(ch)->findChild<QWidget *>(QLatin1String(name));
}

// The sizes come from three sources: a widget's own height, the height of toolButton_Load, or the
// height of one widget that stands for a group. With toolButton_Load 32 high, label_scene expects
// int(19.2) = 19 and lineEdit_Main_Vol expects 16, whatever their own heights are.
QVector<FontRule> fontRules(const MainWindowProbe &probe)
{
    Ui::MainWindow &ui = probe.ui();
    const int base = ui.toolButton_Load->height();
    // The height of the first gain field sets the size for the gain, Q and frequency fields of
    // other bands as well.
    const int bandEdit = share(ui.lineEdit_Gain1, 0.5);
    // pushButton_Mode gives the size for the labels beside it in the table and for the menu bar
    // and its menus, whose own heights play no part.
    const int title = share(ui.pushButton_Mode, 0.5);
    // The buttons in a strip take their size from that strip's channel button. The last strip is
    // measured by its own button, since a hidden strip need not have the height of a visible one.
    QWidget *channelButton = inStripWidget(probe, 0, "toolButton_CH");
    QWidget *hiddenChannelButton = inStripWidget(probe, 15, "toolButton_CH");
    return {
        {"label_scene", ui.label_scene, int(base * 0.6)},
        {"label_LS", ui.label_LS, int(base * 0.6)},
        {"pushButton_Close", ui.pushButton_Close, share(ui.pushButton_Close, 0.7)},
        {"toolButton_num1", ui.toolButton_num1, share(ui.toolButton_num1, 0.6)},
        {"toolButton_num31", ui.toolButton_num31, share(ui.toolButton_num31, 0.6)},
        {"toolButton_Connect", ui.toolButton_Connect, share(ui.toolButton_Connect, 0.7)},
        {"hidden toolButton_Bridge", ui.toolButton_Bridge, share(ui.toolButton_Bridge, 0.7)},
        {"comboBox_HT", ui.comboBox_HT, share(ui.comboBox_HT, 0.6)},
        {"lineEdit_H_Vol", ui.lineEdit_H_Vol, int(base * 0.5)},
        {"lineEdit_Main_Vol", ui.lineEdit_Main_Vol, int(base * 0.5)},
        {"lineEdit_Gain16", ui.lineEdit_Gain16, bandEdit},
        {"lineEdit_Q1", ui.lineEdit_Q1, bandEdit},
        {"lineEdit_Freq31", ui.lineEdit_Freq31, bandEdit},
        {"pushButton_Mode", ui.pushButton_Mode, title},
        {"label_Sound_N", ui.label_Sound_N, title},
        {"label_Sound_V", ui.label_Sound_V, title},
        {"topMenuBar", probe.topMenuBar(), title},
        {"fileMenu", probe.fileMenu(), title},
        {"optionMenu", probe.optionMenu(), title},
        {"languageMenu", probe.languageMenu(), title},
        {"CH1 toolButton_CH", channelButton, share(channelButton, 0.6)},
        {"CH1 toolButton_Sync", inStripWidget(probe, 0, "toolButton_Sync"), share(channelButton, 0.6)},
        {"CH1 lineEdit_Vol", inStripWidget(probe, 0, "lineEdit_Vol"), int(base * 0.5)},
        {"hidden CH16 toolButton_Phaser", inStripWidget(probe, 15, "toolButton_Phaser"),
         share(hiddenChannelButton, 0.6)},
    };
}

// Every rule the fonts break, one line each.
QStringList fontMismatches(const MainWindowProbe &probe)
{
    QStringList found;
    for (const FontRule &rule : fontRules(probe)) {
        const QFont font = rule.widget->font();
        // An expected size below 1 is reported even if the font agrees, because QFont cannot take
        // such a pixel size and the rule would prove nothing. family() gives the family that was
        // asked for, so the check does not need the font to be installed.
        if (rule.expected < 1 || font.pixelSize() != rule.expected || font.family() != "Microsoft YaHei")
            found << QStringLiteral("%1: %2 px %3, not %4 px").arg(rule.what).arg(font.pixelSize()).arg(font.family()).arg(rule.expected);
    }
    return found;
}

// The window shown at this height, laid out.
bool showAtHeight(MainWindow &window, int height)
{
    // Shown before it is resized and then given time to process events, so the layouts have placed
    // the children before anyone reads their heights. The result is false when the window did not
    // end up at the wanted height, for instance because of a minimum size. The width stays the
    // same so that the height alone differs between calls.
    window.show();
    window.resize(1250, height);
    QTest::qWait(50);
    return QTest::qWaitForWindowExposed(&window) && window.height() == height;
}

} // namespace

// Qt Test calls the private slots by itself: a slot ending in _data fills the table for the test
// of the same name, and init() and cleanup() run around each test and around each row of its
// table.
class tst_MainWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formShowsItsDesignTextsAndEmptyMenusUntilTheFirstTexts();
    void everyTextFollowsTheChosenLanguage_data();
    void everyTextFollowsTheChosenLanguage();
    void stateTextsFollowTheStateInEveryLanguage_data();
    void stateTextsFollowTheStateInEveryLanguage();
    void choosingTheLanguageInUseSetsEverythingAgainAndKeepsItChecked();
    void unknownLanguageKeepsTheFixedTextsAndEmptiesTheConnectText();
    void equaliserModeOutsidePeqAndGeqKeepsItsText();
    void dialogsOpenedAfterASwitchShowTheNewLanguage_data();
    void dialogsOpenedAfterASwitchShowTheNewLanguage();

    void fontsFollowTheWidgetHeightsOfTheMoment();
    void aboutDialogSizesItsLabelsFromTheNewBaseHeight();
    void widgetTooLowForAFontTakesTheSizeBeforeIt();

    void selectLanguageChecksOnlyTheLanguageInUse_data();
    void selectLanguageChecksOnlyTheLanguageInUse();
    void everyOutputHasItsOwnCurveColour();
    void curveColourOfAnOutputIsItsOwnText_data();
    void curveColourOfAnOutputIsItsOwnText();

private:
    // Held by pointer so that init() can build the window after the globals are set and cleanup()
    // can destroy it at a chosen moment.
    std::unique_ptr<ProbedWindow> w;
};

// The order matters: setLanguageTexts() takes no argument and goes by languageIndex, so the index
// is set first, and the window comes last so that it is built on the reset state. No setTextUI()
// call is made here, which lets a test see the window before its first texts.
void tst_MainWindowTexts::init()
{
    modelIndex = 1;
    languageIndex = 0;
    bridgeMode = 0;
    workMode = 1;
    AllData::setLanguageTexts();
    CommunicationThread::isConnected = false;
    w = std::make_unique<ProbedWindow>();
}

// Also runs after a failed check, so a test that stops halfway does not leave its language or
// connection to the next one. The window goes first, before the globals change under it.
void tst_MainWindowTexts::cleanup()
{
    w.reset();
    CommunicationThread::isConnected = false;
    languageIndex = 0;
    bridgeMode = 0;
    workMode = 1;
}

void tst_MainWindowTexts::formShowsItsDesignTextsAndEmptyMenusUntilTheFirstTexts()
{
    // The form's design texts are the Simplified ones, but for these.
    const QHash<QString, QString> otherDesign{{"label_Mian_Sound", "主音源"},
                                              {"label_Mix_Sound", "混响音源"},
                                              {"label_Mode", "模式选择"},
                                              {"label_Bypass", "编号"}};
    QStringList wrong;
    for (const ShownText &text : fixedTexts()) {
        const bool menuEntry = text.what.startsWith("action") || text.what.endsWith("Menu");
        // Example: "fileMenu" and "actionMixer" must be empty, "label_Mode" must be its exception
        // without the colon, and "label_Q" falls back to its Simplified text.
        const QString design = menuEntry ? QString() : otherDesign.value(text.what, text.texts.at(0));
        if (text.shown(w->probe) != design)
            wrong << text.what + ": " + text.shown(w->probe);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    for (QWidget *widget : w->window.findChildren<QWidget *>())
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
}

void tst_MainWindowTexts::everyTextFollowsTheChosenLanguage_data()
{
    // Each row starts from a language other than its target, so a text that was not set again
    // shows up as stale. Some texts are equal in both Chinese versions, such as that of fileMenu,
    // and for those the rows with English make the difference visible.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("language");
    QTest::newRow("english to simplified") << 2 << 0;
    QTest::newRow("simplified to traditional") << 0 << 1;
    QTest::newRow("traditional to english") << 1 << 2;
}

void tst_MainWindowTexts::everyTextFollowsTheChosenLanguage()
{
    QFETCH(int, from);
    QFETCH(int, language);
    // Brings the window into the starting language without the menu, so that the trigger further
    // down is the one switch under test.
    languageIndex = from;
    AllData::setLanguageTexts();
    w->window.setTextUI();
    // Kept to show that renaming the entries leaves the selection alone; together with the count
    // of 6 below it rules out a box that was cleared and refilled with a lost selection, or given
    // extra entries.
    const int comboIndex = w->probe.ui().comboBox_Mix_Sound->currentIndex();
    // The spies start after the first setTextUI(), so they count what the switch itself sends.
    // Both counts must stay at 0: a change of language is not written to the device.
    QSignalSpy writes(&w->window, &MainWindow::CommunicationWrite);
    QSignalSpy writesIO(&w->window, &MainWindow::CommunicationWriteIO);

    languageAction(w->probe, language)->trigger();

    QCOMPARE(languageIndex, language);
    // textOK is a shared text and not part of a widget, so the tables do not cover it.
    QCOMPARE(textOK, QStringList({"确认", "確認", "OK"}).at(language));
    const QStringList wrong = mismatches(w->probe, fixedTexts() + startStateTexts(), language);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    QVector<bool> checked(3, false);
    checked[language] = true;
    QCOMPARE(checkedLanguages(w->probe), checked);
    // The whole file is compared, so a further key or a missing line break at the end fails as
    // well.
    QCOMPARE(settingsFile(), QByteArray("[config]\nlanguage=") + QByteArray::number(language) + '\n');
    QCOMPARE(w->probe.ui().comboBox_Mix_Sound->count(), 6);
    QCOMPARE(w->probe.ui().comboBox_Mix_Sound->currentIndex(), comboIndex);
    QCOMPARE(writes.count() + writesIO.count(), 0);
}

void tst_MainWindowTexts::stateTextsFollowTheStateInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("simplified") << 0;
    QTest::newRow("traditional") << 1;
    QTest::newRow("english") << 2;
}

void tst_MainWindowTexts::stateTextsFollowTheStateInEveryLanguage()
{
    QFETCH(int, language);
    // Must come before the trigger, which is the step that makes the window read the new state.
    changeState();

    languageAction(w->probe, language)->trigger();

    const QStringList wrong = mismatches(w->probe, changedStateTexts(), language);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    QCOMPARE(w->probe.ui().toolButton_Connect->styleSheet(),
             QStringLiteral("QToolButton{background-color: rgb(66, 196, 35);}"));
}

void tst_MainWindowTexts::choosingTheLanguageInUseSetsEverythingAgainAndKeepsItChecked()
{
    w->probe.actionEnglish()->trigger();
    // Needs the file written by the first trigger, and its removal proves that the second trigger
    // writes it again. The stale texts below do the same for a fixed text and a state text: an
    // early return for an unchanged language would leave all of them.
    QVERIFY(QFile::remove(QString::fromLatin1(AllData::ConfigFile)));
    w->probe.ui().label_scene->setText(QStringLiteral("stale"));
    w->probe.ui().toolButton_Connect->setText(QStringLiteral("stale"));

    w->probe.actionEnglish()->trigger();

    QCOMPARE(languageIndex, 2);
    const QStringList wrong = mismatches(w->probe, fixedTexts() + startStateTexts(), 2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // Triggering a checkable action outside an exclusive group toggles it, so the second trigger
    // could leave English unchecked if the window did not set the marks again.
    QCOMPARE(checkedLanguages(w->probe), QVector<bool>({false, false, true}));
    QCOMPARE(settingsFile(), QByteArray("[config]\nlanguage=2\n"));
}

void tst_MainWindowTexts::unknownLanguageKeepsTheFixedTextsAndEmptiesTheConnectText()
{
    // English is set while the curve is still flat, and the state changes afterwards. That makes
    // the leftovers recognisable: toolButton_PEQ_Recover still says Restore, where a refreshed
    // text would say Bypass.
    w->probe.actionEnglish()->trigger();
    changeState();

    // One past the last language. No menu action stands for it, so the test makes the calls
    // itself, with the index first because they go by it.
    languageIndex = 3;
    AllData::setLanguageTexts();
    w->window.setTextUI();
    w->window.SelectLanguage();

    QStringList wrong = mismatches(w->probe, fixedTexts(), 2);
    QCOMPARE(w->probe.ui().toolButton_PEQ_Recover->text(), QStringLiteral("Restore"));
    // The shared texts stay English, so the state texts follow the state in English.
    wrong << mismatches(w->probe, changedStateTexts().mid(0, 4), 2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // The text and the colour part ways here: the text is emptied for want of a language, while
    // the background still follows the connection.
    QCOMPARE(w->probe.ui().toolButton_Connect->text(), QString());
    QCOMPARE(w->probe.ui().toolButton_Connect->styleSheet(),
             QStringLiteral("QToolButton{background-color: rgb(66, 196, 35);}"));
    QCOMPARE(checkedLanguages(w->probe), QVector<bool>({false, false, false}));
    QCOMPARE(settingsFile(), QByteArray("[config]\nlanguage=3\n"));
}

void tst_MainWindowTexts::equaliserModeOutsidePeqAndGeqKeepsItsText()
{
    w->window.setTextUI();
    // Neither 0 (PEQ) nor 1 (GEQ), so no text applies and the button keeps its Simplified one even
    // after the switch to English.
    channelData[0].eqMode = 2;
    w->probe.actionEnglish()->trigger();
    QCOMPARE(w->probe.ui().toolButton_PEQ_GEQ->text(), QStringLiteral("参量"));
}

void tst_MainWindowTexts::dialogsOpenedAfterASwitchShowTheNewLanguage_data()
{
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QStringList>("titles");
    // Titles are in the order of languageIndex. They need not equal the menu texts: the About
    // action reads "About" in English, its dialog "AboutDlg".
    QTest::newRow("advanced") << "AdvancedWindows" << QStringList{"高级", "高級", "Advanced"};
    QTest::newRow("about") << "AboutWindows" << QStringList{"关于", "關於", "AboutDlg"};
    QTest::newRow("mixer") << "RemixedWindows" << QStringList{"音源设置", "音源設置", "Mixer Setup"};
}

void tst_MainWindowTexts::dialogsOpenedAfterASwitchShowTheNewLanguage()
{
    QFETCH(QString, dialogClass);
    QFETCH(QStringList, titles);
    const QHash<QString, QAction *> opens{{"AdvancedWindows", w->probe.actionAdvanced()},
                                          {"AboutWindows", w->probe.actionAbout()},
                                          {"RemixedWindows", w->probe.actionMixer()}};
    ModalDialogs dialogs;
    QStringList seen;
    // Runs while the dialog is open, which is when its title and label can be read. done(-1)
    // closes it so that the loop below can go on to the next language.
    dialogs.setAnswer(qPrintable(dialogClass), [&seen](QDialog *dialog) {
        seen << dialog->windowTitle() + '|' + dialog->findChild<QLabel *>(QStringLiteral("label_tip"))->text();
        dialog->done(-1);
    });
    w->window.setTextUI();
    // Starts with English because the window is in Simplified, so each step is a real change. The
    // expected list follows the same order, 2, 1, 0, and has one entry per opening, so a dialog
    // that did not open or opened twice fails too.
    for (int language : {2, 1, 0}) {
        languageAction(w->probe, language)->trigger();
        opens.value(dialogClass)->trigger();
    }
    QCOMPARE(seen, QStringList({titles.at(2) + '|' + titles.at(2), titles.at(1) + '|' + titles.at(1),
                                titles.at(0) + '|' + titles.at(0)}));
}

void tst_MainWindowTexts::fontsFollowTheWidgetHeightsOfTheMoment()
{
    // With this model setupModel() hides toolButton_Bridge. The check below secures that, as the
    // "hidden" rule in fontRules() would otherwise test a visible button.
    modelIndex = 0;
    w->probe.setupModel();
    QVERIFY(w->probe.ui().toolButton_Bridge->isHidden());
    QVector<int> bases;
    // A second height shows that the sizes are computed anew at each initFont() and not kept from
    // the first.
    for (int height : {750, 1000}) {
        QVERIFY(showAtHeight(w->window, height));
        w->probe.initFont();
        QCOMPARE(fontBaseHeight, w->probe.ui().toolButton_Load->height());
        bases << fontBaseHeight;
        const QStringList wrong = fontMismatches(w->probe);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("at %1: ").arg(height) + wrong.join('\n')));
    }
    // Guards the test itself: with equal bases the second round could pass on the first round's
    // fonts.
    QVERIFY2(bases.at(1) > bases.at(0), "the taller window has taller buttons");
}

void tst_MainWindowTexts::aboutDialogSizesItsLabelsFromTheNewBaseHeight()
{
    ModalDialogs dialogs;
    QVector<int> sizes;
    dialogs.setAnswer("AboutWindows", [&sizes](QDialog *dialog) {
        sizes << dialog->findChild<QLabel *>(QStringLiteral("label_1"))->font().pixelSize();
        dialog->done(-1);
    });
    QVector<int> expected;
    for (int height : {750, 1000}) {
        QVERIFY(showAtHeight(w->window, height));
        // Has to run before the dialog opens, since it renews fontBaseHeight, from which the
        // dialog's label takes its size.
        w->probe.initFont();
        expected << int(fontBaseHeight * 0.6);
        w->probe.actionAbout()->trigger();
    }
    QCOMPARE(sizes, expected);
    QVERIFY(expected.at(0) != expected.at(1));
}

void tst_MainWindowTexts::widgetTooLowForAFontTakesTheSizeBeforeIt()
{
    QVERIFY(showAtHeight(w->window, 750));
    // At a height of 1 the size becomes int(0.7) = 0. QFont ignores a pixel size of 0 or less, so
    // a font object reused from button to button still holds the size of the button before.
    w->probe.ui().pushButton_Close->setFixedHeight(1);
    QTest::qWait(50);
    w->probe.initFont();

    // Rebuilds the order in which the buttons are met, leaving out those without a name, to find
    // the one just before pushButton_Close.
    QList<QPushButton *> named;
    for (QPushButton *button : w->window.findChildren<QPushButton *>()) {
        if (!button->objectName().isEmpty())
            named << button;
    }
    const int at = named.indexOf(w->probe.ui().pushButton_Close);
    // Rejects both a button that was not found (-1) and one in first place (0), which has no
    // predecessor to take a size from.
    QVERIFY(at > 0);
    QCOMPARE(w->probe.ui().pushButton_Close->font().pixelSize(), share(named.at(at - 1), 0.7));
}

void tst_MainWindowTexts::selectLanguageChecksOnlyTheLanguageInUse_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QVector<bool>>("checked");
    QTest::newRow("simplified") << 0 << QVector<bool>{true, false, false};
    QTest::newRow("traditional") << 1 << QVector<bool>{false, true, false};
    QTest::newRow("english") << 2 << QVector<bool>{false, false, true};
    // The two rows outside the languages, one on each side of the range, must clear the marks and
    // not fall back to a language.
    QTest::newRow("past the languages") << 3 << QVector<bool>{false, false, false};
    QTest::newRow("negative") << -1 << QVector<bool>{false, false, false};
}

void tst_MainWindowTexts::selectLanguageChecksOnlyTheLanguageInUse()
{
    QFETCH(int, language);
    QFETCH(QVector<bool>, checked);
    // All three start checked, so the test sees whether SelectLanguage() removes the wrong marks
    // as well as whether it sets the right one.
    for (QAction *action : {w->probe.actionChineseS(), w->probe.actionChineseT(), w->probe.actionEnglish()})
        action->setChecked(true);

    languageIndex = language;
    w->window.SelectLanguage();
    QCOMPARE(checkedLanguages(w->probe), checked);
}

void tst_MainWindowTexts::everyOutputHasItsOwnCurveColour()
{
    QSet<QString> colours;
    for (int ch = 0; ch < 16; ++ch) {
        const QStringList parts = MainWindowProbe::getColor(ch).split(QLatin1Char(','));
        QCOMPARE(parts.size(), 3);
        for (const QString &part : parts) {
            bool number = false;
            const int component = part.toInt(&number);
            QVERIFY(number && component >= 0 && component <= 255);
        }
        colours.insert(MainWindowProbe::getColor(ch));
    }
    // The set drops duplicates, so 16 entries left from 16 channels means that no two share a
    // colour text.
    QCOMPARE(colours.size(), 16);
    QCOMPARE(MainWindowProbe::getColor(0), QStringLiteral("211,28,74"));
    QCOMPARE(MainWindowProbe::getColor(15), QStringLiteral("0,0,117"));
    // Outside 0 to 15 the answer is black, written with spaces after the commas, unlike the
    // channel colours. The comparison is by text, so the spaces count.
    QCOMPARE(MainWindowProbe::getColor(16), QStringLiteral("0, 0, 0"));
    QCOMPARE(MainWindowProbe::getColor(-1), QStringLiteral("0, 0, 0"));
}

void tst_MainWindowTexts::curveColourOfAnOutputIsItsOwnText_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("colour");
    const char *const colours[16] = {"211,28,74",   "59,163,73",  "232,207,29", "223,121,49", "133,32,166",  "66,195,226",
                                     "218,50,212",  "175,219,67", "228,172,195", "66,141,135", "143,92,40",  "233,229,185",
                                     "128,0,0",     "157,234,178", "118,120,7",  "0,0,117"};
    // Row names count from 1 and channels from 0: "Out1" tests channel 0 and "Out16" channel 15.
    for (int output = 0; output < 16; ++output)
        QTest::addRow("Out%d", output + 1) << output << QString::fromLatin1(colours[output]);
    QTest::newRow("past the outputs") << 16 << QStringLiteral("0, 0, 0");
    QTest::newRow("negative") << -1 << QStringLiteral("0, 0, 0");
}

void tst_MainWindowTexts::curveColourOfAnOutputIsItsOwnText()
{
    QFETCH(int, output);
    QFETCH(QString, colour);
    QCOMPARE(MainWindowProbe::getColor(output), colour);
}

// The class is declared with Q_OBJECT in a .cpp file, so the .moc file has to be included after
// it; without that its meta-object would be missing at link time.
MIROVA_TEST_MAIN(QApplication, tst_MainWindowTexts)
#include "tst_mainwindow_texts.moc"
