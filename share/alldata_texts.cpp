/*
 * Keeps the interface texts in the current language and remembers the language choice in an INI
 * file. setLanguageTexts copies one spelling per row of sharedTexts into the global strings and
 * then saves languageIndex through writeConfig. readLanguageIndex gets the number back through
 * readConfig and replaces anything unusable by 0. It only returns the index, so languageIndex has
 * to be set before setLanguageTexts is called, and the call repeated after each change.
 */
#include "alldata.h"

#include "debugpos.h"
#include "languagetext.h"

#include <QSettings>

// These strings are empty until setLanguageTexts has run, and each call with a known language
// overwrites them. A copy taken earlier keeps the old language. A new string also needs a row in
// sharedTexts, or it stays empty.
QString textError;
QString textPrompt;
QString textWarning;
QString textCancel;
QString textOK;
QString textOut;
QString textSync;
QString textPhase0;
QString textPhase180;
QString textBridging;
QString textStereo;
QString textPEQ;
QString textGEQ;
QString textProcessor;
QString textAmpProcessor;
QString textOff;
QString textFront;
QString textRear;
QString textCenter;
QString textSubwoofer;
QString textSurround;
QString textLeft;
QString textRight;
QString textHigh;
QString textMid;
QString textLow;
QString textMidHigh;
QString textMidLow;
QString textAll;
QString textFL_H;
QString textFL_M;
QString textFL_L;
QString textFL_MH;
QString textFL_ML;
QString textFL;
QString textFR_H;
QString textFR_M;
QString textFR_L;
QString textFR_MH;
QString textFR_ML;
QString textFR;
QString textRL_H;
QString textRL_L;
QString textRL;
QString textRR_H;
QString textRR_L;
QString textRR;
QString textC_H;
QString textC_L;
QString textC;
QString textSWL;
QString textSWR;
QString textSW;
QString textRL_M;
QString textRR_M;
QString textSL_H;
QString textSL_M;
QString textSL_L;
QString textSL;
QString textSR_H;
QString textSR_M;
QString textSR_L;
QString textSR;

namespace {

// Ties one global string to its spellings, so that a language change is a single loop over the
// table.
struct SharedText
{
    // Points to one of the globals above and does not own it.
    QString *text;
    // Spellings in the same order in every row: simplified Chinese, traditional Chinese, English.
    // A row with too few would end in null pointers, which the loop in setLanguageTexts would
    // dereference.
    const char *languages[LanguageCount];
};

// Addresses and literals only, so the table needs no code before main.
const SharedText sharedTexts[] = {
    {&textError, {"错误", "錯誤", "Error"}},
    {&textPrompt, {"提示", "提示", "Prompted"}},
    {&textWarning, {"警告", "警告", "Warning"}},
    {&textCancel, {"取消", "取消", "Cancel"}},
    {&textOK, {"确认", "確認", "OK"}},
    {&textOut, {"输出", "輸出", "OUT"}},
    {&textSync, {"同步", "同步", "Sync"}},
    {&textPhase0, {"正相", "正相", "0°"}},
    {&textPhase180, {"反相", "反相", "180°"}},
    {&textBridging, {"桥接", "橋接", "Bridging"}},
    {&textStereo, {"立体声", "立體聲", "Stereo"}},
    {&textPEQ, {"参量", "參量", "PEQ"}},
    {&textGEQ, {"图示", "圖示", "GEQ"}},
    {&textProcessor, {"处理器模式", "處理器模式", "Processor"}},
    {&textAmpProcessor, {"功放+处理器模式", "功放+處理器模式", "AMP+Processor"}},
    {&textOff, {"关闭", "關閉", "OFF"}},
    {&textFront, {"前置", "前置", "Front"}},
    {&textRear, {"后置", "後置", "Rear"}},
    {&textCenter, {"中置", "中置", "Center"}},
    {&textSubwoofer, {"超低", "超低", "Subwoofer"}},
    {&textSurround, {"环绕", "環繞", "Surround"}},
    {&textLeft, {"左", "左", "L"}},
    {&textRight, {"右", "右", "R"}},
    {&textHigh, {"高频", "高頻", "High"}},
    {&textMid, {"中频", "中頻", "Mid"}},
    {&textLow, {"低频", "低頻", "Low"}},
    {&textMidHigh, {"中高频", "中高頻", "Mid-High"}},
    {&textMidLow, {"中低频", "中低頻", "Mid-Low"}},
    {&textAll, {"全频", "全頻", "All"}},
    {&textFL_H, {"前左高频", "前左高頻", "FL-H"}},
    {&textFL_M, {"前左中频", "前左中頻", "FL-M"}},
    {&textFL_L, {"前左低频", "前左低頻", "FL-L"}},
    {&textFL_MH, {"前左中高", "前左中高", "FL-MH"}},
    {&textFL_ML, {"前左中低", "前左中低", "FL-ML"}},
    {&textFL, {"前左全频", "前左全頻", "FL"}},
    {&textFR_H, {"前右高频", "前右高頻", "FR-H"}},
    {&textFR_M, {"前右中频", "前右中頻", "FR-M"}},
    {&textFR_L, {"前右低频", "前右低頻", "FR-L"}},
    {&textFR_MH, {"前右中高", "前右中高", "FR-MH"}},
    {&textFR_ML, {"前右中低", "前右中低", "FR-ML"}},
    {&textFR, {"前右全频", "前右全頻", "FR"}},
    {&textRL_H, {"后左高频", "後左高頻", "RL-H"}},
    {&textRL_L, {"后左低频", "後左低頻", "RL-L"}},
    {&textRL, {"后左全频", "後左全頻", "RL"}},
    {&textRR_H, {"后右高频", "後右高頻", "RR-H"}},
    {&textRR_L, {"后右低频", "後右低頻", "RR-L"}},
    {&textRR, {"后右全频", "後右全頻", "RR"}},
    {&textC_H, {"中置高频", "中置高頻", "C-H"}},
    {&textC_L, {"中置低频", "中置低頻", "C-L"}},
    {&textC, {"中置全频", "中置全頻", "C"}},
    {&textSWL, {"左超低频", "左超低頻", "SWL"}},
    {&textSWR, {"右超低频", "右超低頻", "SWR"}},
    {&textSW, {"超低频", "超低頻", "SW"}},
    {&textRL_M, {"后左中频", "後左中頻", "RL-M"}},
    {&textRR_M, {"后右中频", "後右中頻", "RR-M"}},
    {&textSL_H, {"环左高频", "環左高頻", "SL-H"}},
    {&textSL_M, {"环左中频", "環左中頻", "SL-M"}},
    {&textSL_L, {"环左低频", "環左低頻", "SL-L"}},
    {&textSL, {"环左全频", "環左全頻", "SL"}},
    {&textSR_H, {"环右高频", "環右高頻", "SR-H"}},
    {&textSR_M, {"环右中频", "環右中頻", "SR-M"}},
    {&textSR_L, {"环右低频", "環右低頻", "SR-L"}},
    {&textSR, {"环右全频", "環右全頻", "SR"}},
};

// Section of the INI file. Reader and writer must use the same one, or a saved value would not be
// found again.
const QLatin1String configGroup("config");

} // namespace

void AllData::setLanguageTexts()
{
    // The loop dereferences what entry returns, so the language has to be checked first. With an
    // unknown one the strings keep their previous texts.
    if (LanguageText::known()) {
        for (const SharedText &shared : sharedTexts)
            *shared.text = QString::fromUtf8(*LanguageText::entry(shared.languages));
    } else {
        DEBUG_POS << "AllData::setLanguageTexts Error:" << languageIndex;
    }
    // Saved as decimal text, the form readLanguageIndex parses. The result is not used, so a file
    // that cannot be written does not stop the language change.
    writeConfig(QString::fromLatin1(ConfigFile), QString::fromLatin1(LanguageKey), QString::number(languageIndex));
}

bool AllData::readConfig(const QString &fileName, const QString &key, QString &value)
{
    // Cleared before the checks, so a caller that ignores the result does not go on with an old
    // value.
    value.clear();
    if (fileName.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        DEBUG_POS << "AllData::readConfig Error:" << fileName << settings.status();
    // The path "config/key" names the same entry that writeConfig reaches through beginGroup. A
    // missing key gives an empty string and still returns true, so callers tell it apart by the
    // empty value.
    value = settings.value(QString(configGroup) + QLatin1Char('/') + key).toString();
    return true;
}

bool AllData::writeConfig(const QString &fileName, const QString &key, const QString &value)
{
    if (fileName.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    settings.beginGroup(configGroup);
    settings.setValue(key, value);
    settings.endGroup();
    // Writes now instead of in the destructor; otherwise the status read below could not yet show
    // a failed write.
    settings.sync();
    // Not remembering the language is no reason to trouble the user.
    if (settings.status() == QSettings::AccessError)
        DEBUG_POS << "AllData::writeConfig Error:" << fileName << settings.status();
    // True means only that a file name and a key were given. A file that could not be accessed is
    // logged and still counts as done.
    return true;
}

int AllData::readLanguageIndex()
{
    const QString fileName = QString::fromLatin1(ConfigFile);
    const QString key = QString::fromLatin1(LanguageKey);
    QString value;
    if (!readConfig(fileName, key, value)) {
        writeConfig(fileName, key, QStringLiteral("0"));
        return 0;
    }
    bool ok = false;
    const int index = value.toInt(&ok, 10);
    // Both tests are needed: toInt gives 0 for text such as "abc", and a number like -1 parses
    // well but is no language. What is returned is always from 0 to LanguageCount - 1.
    if (ok && index >= 0 && index < LanguageCount)
        return index;
    // A missing key is a first start; anything else is a damaged file.
    if (!value.isEmpty())
        DEBUG_POS << "AllData::readLanguageIndex Error:" << value;
    return 0;
}
