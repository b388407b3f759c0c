#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "share/debugpos.h"


namespace {

// The numbered families of the form, in the order of their numbers.
#define MIROVA_NUMBERED_16(prefix)                                                                                     \
    &Ui::MainWindow::prefix##1, &Ui::MainWindow::prefix##2, &Ui::MainWindow::prefix##3, &Ui::MainWindow::prefix##4,    \
        &Ui::MainWindow::prefix##5, &Ui::MainWindow::prefix##6, &Ui::MainWindow::prefix##7,                            \
        &Ui::MainWindow::prefix##8, &Ui::MainWindow::prefix##9, &Ui::MainWindow::prefix##10,                           \
        &Ui::MainWindow::prefix##11, &Ui::MainWindow::prefix##12, &Ui::MainWindow::prefix##13,                         \
        &Ui::MainWindow::prefix##14, &Ui::MainWindow::prefix##15, &Ui::MainWindow::prefix##16
#define MIROVA_NUMBERED_31(prefix)                                                                                     \
    MIROVA_NUMBERED_16(prefix), &Ui::MainWindow::prefix##17, &Ui::MainWindow::prefix##18,                              \
        &Ui::MainWindow::prefix##19, &Ui::MainWindow::prefix##20, &Ui::MainWindow::prefix##21,                         \
        &Ui::MainWindow::prefix##22, &Ui::MainWindow::prefix##23, &Ui::MainWindow::prefix##24,                         \
        &Ui::MainWindow::prefix##25, &Ui::MainWindow::prefix##26, &Ui::MainWindow::prefix##27,                         \
        &Ui::MainWindow::prefix##28, &Ui::MainWindow::prefix##29, &Ui::MainWindow::prefix##30,                         \
        &Ui::MainWindow::prefix##31

QWidget *Ui::MainWindow::*const BandColumns[] = {MIROVA_NUMBERED_31(widget_num_)};
QToolButton *Ui::MainWindow::*const BandButtons[] = {MIROVA_NUMBERED_31(toolButton_num)};
DLineEdit *Ui::MainWindow::*const FreqEdits[] = {MIROVA_NUMBERED_31(lineEdit_Freq)};
DLineEdit *Ui::MainWindow::*const QEdits[] = {MIROVA_NUMBERED_31(lineEdit_Q)};
DLineEdit *Ui::MainWindow::*const GainEdits[] = {MIROVA_NUMBERED_31(lineEdit_Gain)};
CS_Slider *Ui::MainWindow::*const BandFaders[] = {MIROVA_NUMBERED_31(verticalSlider_DB)};
QToolButton *Ui::MainWindow::*const CurveButtons[] = {MIROVA_NUMBERED_16(TB_Curve_)};
ChannelWindows *Ui::MainWindow::*const Strips[] = {MIROVA_NUMBERED_16(widget_CH)};

#undef MIROVA_NUMBERED_31
#undef MIROVA_NUMBERED_16

// Member `index` of a family, or null with the getter's error line.
template <typename Widget, std::size_t Count>
Widget *numbered(Ui::MainWindow *ui, Widget *Ui::MainWindow::*const (&family)[Count], int index, const char *error)
{
    if (index >= 0 && index < int(Count))
        return ui->*family[index];
    DEBUG_POS << error << index;
    return nullptr;
}

} // namespace

QWidget *MainWindow::getEQnumWidObj(int num)
{
    return numbered(ui, BandColumns, num, "MainWindow::getEQnumWidObj Error:");
}

QToolButton *MainWindow::getButtonNum_Obj(int num)
{
    return numbered(ui, BandButtons, num, "MainWindow::getButtonNum_Obj Error:");
}

DLineEdit *MainWindow::getEdit_F_Obj(int num)
{
    return numbered(ui, FreqEdits, num, "MainWindow::getEdit_F_Obj Error:");
}

DLineEdit *MainWindow::getEdit_Q_Obj(int num)
{
    return numbered(ui, QEdits, num, "MainWindow::getEdit_Q_Obj Error:");
}

DLineEdit *MainWindow::getEdit_G_Obj(int num)
{
    return numbered(ui, GainEdits, num, "MainWindow::getEdit_G_Obj Error:");
}

CS_Slider *MainWindow::getQSliderObj(int num)
{
    return numbered(ui, BandFaders, num, "MainWindow::getQSliderObj Error:");
}

QToolButton *MainWindow::getButton_EqCurve_Obj(int num)
{
    return numbered(ui, CurveButtons, num, "MainWindow::getButton_EqCurve_Obj Error:");
}

ChannelWindows *MainWindow::getCHnumWidObj(int num)
{
    return numbered(ui, Strips, num, "MainWindow::getCHnumWidObj Error:");
}

void MainWindow::onValue_G(int, int, bool)
{
}

void MainWindow::onValue_Q(int, int, bool)
{
}

void MainWindow::onValue_F(int, int, bool)
{
}

void MainWindow::onSwitchFocus_G(int, bool)
{
}

void MainWindow::onSwitchFocus_Q(int, bool)
{
}

void MainWindow::onSwitchFocus_F(int, bool)
{
}

void MainWindow::onEQDataChange(int, int, int, int)
{
}

void MainWindow::all_Slider_DB_slot(int)
{
}

void MainWindow::all_EqNumBypass_slot(int)
{
}

void MainWindow::all_Switch_Curve_slot(int)
{
}

void MainWindow::onEditValue_G(int)
{
}

void MainWindow::onEditValue_Q(int)
{
}

void MainWindow::onEditValue_F(int)
{
}

void MainWindow::on_toolButton_PEQ_Reset_clicked()
{
}

void MainWindow::on_toolButton_PEQ_Recover_clicked()
{
}

void MainWindow::on_toolButton_PEQ_GEQ_clicked()
{
}
