#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "share/alldata.h"

#include <QAction>

namespace {

// The colour that marks each output's curve.
const char *const CurveColours[16] = {"211,28,74",   "59,163,73",  "232,207,29", "223,121,49",
                                      "133,32,166",  "66,195,226", "218,50,212", "175,219,67",
                                      "228,172,195", "66,141,135", "143,92,40",  "233,229,185",
                                      "128,0,0",     "157,234,178", "118,120,7", "0,0,117"};
constexpr char NoCurveColour[] = "0, 0, 0";

} // namespace

void MainWindow::setTextUI()
{
    setStateTexts();
    setRecoverText();
}

// The texts that follow the device's state.
void MainWindow::setStateTexts()
{
    ui->toolButton_Bridge->setText(bridgeMode != 0 ? textBridging : textStereo);
    const int eqMode = channelData[currentCH].eqMode;
    if (eqMode == 0 || eqMode == 1)
        ui->toolButton_PEQ_GEQ->setText(eqMode == 1 ? textGEQ : textPEQ);
    ui->toolButton_Mode->setText(workMode != 0 ? textProcessor : textAmpProcessor);
    ui->lineEdit_Main_Vol->setText(AllData::gainText60(channelData[MasterChannel].level));
}

void MainWindow::SelectLanguage()
{
    QAction *const actions[LanguageCount] = {actionChineseS, actionChineseT, actionEnglish};
    for (QAction *action : actions)
        action->setChecked(false);
    if (languageIndex >= 0 && languageIndex < LanguageCount)
        actions[languageIndex]->setChecked(true);
}

void MainWindow::onChinese_S()
{
}

void MainWindow::onChinese_T()
{
}

void MainWindow::onEnglish()
{
}

QString MainWindow::getColor(int CH)
{
    return QString::fromLatin1(CH >= 0 && CH < 16 ? CurveColours[CH] : NoCurveColour);
}
