/*
 * Checks that the control classes hold up when a designer form creates them instead of test code.
 * Each test builds its own form with setupUi(), which makes the controls as descendants of the
 * form, so the ui object only holds pointers that must not be used after the form is gone. One
 * test reads what the form file set; the other writes settings from outside and drives the
 * controls with keys.
 */
#include "controls/centeraligneddelegate.h"
#include "testenvironment.h"
#include "ui_promotedcontrols.h"

#include <QAbstractItemView>
#include <QApplication>

// The controls as forms place them: promoted from plain widgets in a designer form.
class tst_PromotedControls : public QObject
{
    Q_OBJECT
private slots:
    void formBuildsEveryControlWithItsDesignedSettings();
    void ownerWritesTheSettingsDirectly();
};

void tst_PromotedControls::formBuildsEveryControlWithItsDesignedSettings()
{
    QWidget form;
    Ui::PromotedControls ui;
    ui.setupUi(&form);

    // The class name comes from the object's runtime meta object, so a control left unpromoted
    // would fail here with its plain Qt class name.
    QCOMPARE(ui.verticalSlider_Vol->metaObject()->className(), "CS_Slider");
    QCOMPARE(ui.verticalSlider_Vol->maximum(), 66);
    QCOMPARE(ui.verticalSlider_Vol->value(), 60);
    QCOMPARE(ui.verticalSlider_Vol->tickPosition(), QSlider::TicksBothSides);
    QCOMPARE(ui.lineEdit_Main_Vol->metaObject()->className(), "DLineEdit");
    QCOMPARE(ui.lineEdit_Main_Vol->text(), QStringLiteral(" 0dB"));
    QCOMPARE(ui.widget_GateSW->metaObject()->className(), "SwitchButton");
    QCOMPARE(ui.widget_GateSW->font().pixelSize(), 12);
    QCOMPARE(ui.comboBox_DelayT->metaObject()->className(), "DComboBox");
    QCOMPARE(ui.comboBox_DelayT->count(), 3);
    QVERIFY(dynamic_cast<CenterAlignedDelegate *>(ui.comboBox_DelayT->view()->itemDelegate()));
    QCOMPARE(ui.lineEdit_Name->metaObject()->className(), "LenLineEdit");
}

void tst_PromotedControls::ownerWritesTheSettingsDirectly()
{
    QWidget form;
    Ui::PromotedControls ui;
    ui.setupUi(&form);
    ui.verticalSlider_Vol->scaleStyle = 0;
    ui.verticalSlider_Vol->showScaleText = false;
    ui.verticalSlider_Vol->longPressValue = -1;
    ui.lineEdit_Main_Vol->displayKind = 5;
    ui.lineEdit_Main_Vol->reverseStep = false;
    // Disabling row 1 must strip its model flags completely, which is read back below as
    // Qt::NoItemFlags.
    ui.comboBox_DelayT->SetDisable(1, true);
    ui.lineEdit_Name->setLenLimit(14);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QSignalSpy stepped(ui.lineEdit_Main_Vol, &DLineEdit::RetValue);
    // The signal hands the second argument back first: SetValue(60, 16) and one Key_Up give {16,
    // 61, true}.
    ui.lineEdit_Main_Vol->SetValue(60, 16);
    ui.lineEdit_Main_Vol->setFocus();
    QTest::keyClick(ui.lineEdit_Main_Vol, Qt::Key_Up);
    QCOMPARE(stepped.size(), 1);
    QCOMPARE(stepped.at(0), QVariantList({16, 61, true}));
    QCOMPARE(ui.comboBox_DelayT->model()->flags(ui.comboBox_DelayT->model()->index(1, 0)), Qt::NoItemFlags);
    // Sixteen letters are typed against a limit of 14, so O and P must be dropped and A to N kept.
    QTest::keyClicks(ui.lineEdit_Name, QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(ui.lineEdit_Name->text(), QStringLiteral("ABCDEFGHIJKLMN"));
}

MIROVA_TEST_MAIN(QApplication, tst_PromotedControls)
#include "tst_promotedcontrols.moc"
