/*
 * Tests the dialog that edits the attenuation, the noise gate and the dynamic bass. A recorder
 * connected to the dialog turns each request into one line holding its arguments, the model's
 * value and the frame built at that moment, and expectedRequest() writes the same line by hand.
 * Comparing whole lists of lines therefore checks values, order and number of requests at once,
 * and also that the model was updated before the signal. The globals must be set before open(), or
 * be followed by setTextUI(), for the dialog to show them.
 */
#include "SHOW/advancedwindows.h"
#include "commandframes.h"
#include "controls/dlineedit.h"
#include "controls/switchbutton.h"
#include "dialogprobes.h"
#include "logcapture.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <memory>

namespace {

// These numbers are the sub-commands of command 0x42. They travel as the fourth argument of a
// request and also select the byte and the global below.
constexpr int AttenuationSetting = 23;
constexpr int GateSetting = 24;
constexpr int DynamicBassSetting = 25;

// Where each setting sits among the eleven bytes of command 0x42.
int settingPlace(int subCommand)
{
    // Places count from 0 after the command byte, so place 7 is byte 8 of the body.
    switch (subCommand) {
    case AttenuationSetting:
        return 7;
    case GateSetting:
        return 4;
    default:
        return 5;
    }
}

int modelValue(int subCommand)
{
    // Read when the request arrives. A sub-command other than the first two is taken as dynamic
    // bass, as in settingPlace().
    switch (subCommand) {
    case AttenuationSetting:
        return mainSrcDec;
    case GateSetting:
        return gateValue;
    default:
        return dynamicBass;
    }
}

QString describe(const QVector<int> &arguments, int model, const QByteArray &frame)
{
    // Arguments are printed in decimal, so command 0x42 appears as 66, while the frame is printed
    // in hex.
    QStringList numbers;
    for (int argument : arguments)
        numbers << QString::number(argument);
    return QStringLiteral("(%1) model %2 frame %3")
        .arg(numbers.join(QLatin1Char(',')))
        .arg(model)
        .arg(QString::fromLatin1(frame.toHex(' ')));
}

// What a request for the setting with this value must look like when it arrives.
QString expectedRequest(int subCommand, int value)
{
    // Only a gate request carries its value as an argument. The other two carry 255 there, and
    // their value gets into the frame from the model.
    const int carried = subCommand == GateSetting ? value : 255;
    // One command byte and eleven setting bytes. Those the request does not set stay 0xFF.
    QByteArray body(12, char(0xFF));
    body[0] = 0x42;
    // A gate value of 45 goes into byte 5, and an attenuation of 35 into byte 8.
    body[1 + settingPlace(subCommand)] = char(value);
    return describe({0, 255, 0x42, subCommand, -1, carried, 255, 255}, value, CommandFrames::frame(body));
}

// Stands in for the main window: notes each request with the model's value at the moment
// it arrives and the frame the frame builder makes of it right then.
class RequestRecorder : public QObject
{
public:
    explicit RequestRecorder(AdvancedWindows &dialog)
    {
        // The handler runs inside the emit, and the connection ends with the recorder.
        connect(
            &dialog, &AdvancedWindows::sigSenderData, this,
            [this](int type, int replyId, int command, int subCommand, int channel, int value, int extra, int spare) {
                // A dialog that sent first and stored afterwards would leave its old value in this
                // line and fail the comparison.
                requests << describe({type, replyId, command, subCommand, channel, value, extra, spare},
                                     modelValue(subCommand),
                                     AllData::buildFrame(command, subCommand, channel, value, extra, spare));
            });
    }
    QStringList requests;
};

// The knob sits left when off and right when on; knob and track have one colour in both states.
// Looked at just below the knob's top edge, above any text.
QString switchState(QWidget *switchButton)
{
    const QImage image = switchButton->grab().toImage();
    // In a picture 80 pixels wide the two samples are at 20 and 60, one in each half of the
    // switch.
    const QColor left = image.pixelColor(image.width() / 4, 4);
    const QColor right = image.pixelColor(image.width() * 3 / 4, 4);
    const QColor knob(65, 65, 65);
    const QColor track(10, 10, 10);
    if (left == knob && right == track)
        return QStringLiteral("off");
    if (left == track && right == knob)
        return QStringLiteral("on");
    // Any other pair of colours ends here, two equal ones included, so a wrongly drawn switch
    // matches neither expected state.
    return QStringLiteral("neither");
}

} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)

class tst_AdvancedWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void metaObjectHoldsTheSignalAndTheSlotsInOrder();
    void openingShowsTheSettingsWithNeitherEditFocused();
    void editsSendTheirValuesOrRefuseThem_data();
    void editsSendTheirValuesOrRefuseThem();
    void gateSwitchRemembersTheThresholdWhileOff();
    void dynamicBassSwitchSendsItsState();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void onlyALeftPressOnTheTitleBarOfARestoredDialogDrags_data();
    void onlyALeftPressOnTheTitleBarOfARestoredDialogDrags();
    void showingFixesTheSizeAndTheFonts();
    void closeButtonAndEscapeEndTheDialog();

private:
    bool open();
    DLineEdit *edit(const QString &name) const
    {
        // The callers pass only the varying part of the object name: "Dec" finds lineEdit_Dec.
        return dialog->findChild<DLineEdit *>(QStringLiteral("lineEdit_") + name);
    }
    SwitchButton *switchButton(const QString &name) const
    {
        // "Gate" finds widget_GateSW, so one short name serves for both the edit and the switch of
        // a setting.
        return dialog->findChild<SwitchButton *>(QStringLiteral("widget_") + name + QStringLiteral("SW"));
    }

    std::unique_ptr<AdvancedWindows> dialog;
    std::unique_ptr<RequestRecorder> recorder;
};

void tst_AdvancedWindows::init()
{
    resetDialogGlobals();
    // English, for the gate's OFF text.
    languageIndex = 2;
}

void tst_AdvancedWindows::cleanup()
{
    // The recorder goes first, so nothing the dialog emits while it is destroyed gets recorded.
    recorder.reset();
    dialog.reset();
}

// As the main window opens it: loaded from the model, shown and active, so the edits can take the focus.
bool tst_AdvancedWindows::open()
{
    dialog = std::make_unique<AdvancedWindows>();
    // Connected before setTextUI(), so a request sent merely by loading the values would be
    // noticed.
    recorder = std::make_unique<RequestRecorder>(*dialog);
    dialog->setTextUI();
    return showActive(*dialog);
}

void tst_AdvancedWindows::metaObjectHoldsTheSignalAndTheSlotsInOrder()
{
    // Slots named on_object_signal are connected by that name at run time, so renaming one still
    // compiles but cuts the connection. The six signal forms come from default arguments and go
    // from eight ints down to three.
    QCOMPARE(ownMethods(AdvancedWindows::staticMetaObject), (QStringList{
        "signal sigSenderData(int,int,int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int)",
        "signal sigSenderData(int,int,int)",
        "slot onValueDec(int,int,bool)",
        "slot onValueDec(int,int)",
        "slot onValueGate(int,int,bool)",
        "slot onValueGate(int,int)",
        "slot on_widget_GateSW_checkedChanged(bool)",
        "slot on_widget_DBassSW_checkedChanged(bool)",
        "slot on_lineEdit_Dec_editingFinished()",
        "slot on_toolButton_Close_clicked()",
        "slot on_lineEdit_Gate_editingFinished()"}));
}

void tst_AdvancedWindows::openingShowsTheSettingsWithNeitherEditFocused()
{
    mainSrcDec = 35;
    gateValue = 0;
    dynamicBass = 1;
    QVERIFY(open());
    // With the focus the edit shows the bare number, without it the number and its unit, hence
    // "35" here and "35%" further down.
    edit("Dec")->setFocus();
    QCOMPARE(edit("Dec")->text(), QStringLiteral("35"));

    // A second load while an edit has the focus must take the focus away and bring the unit back.
    dialog->setTextUI();
    QVERIFY(!edit("Dec")->hasFocus());
    QVERIFY(!edit("Gate")->hasFocus());
    QCOMPARE(edit("Dec")->text(), QStringLiteral("35%"));
    QCOMPARE(edit("Gate")->text(), QStringLiteral("OFF"));
    QCOMPARE(switchState(switchButton("Gate")), QStringLiteral("off"));
    QCOMPARE(switchState(switchButton("DBass")), QStringLiteral("on"));
    // Setting the switches from the model must not look like a click, or opening the dialog would
    // write to the device.
    QVERIFY(recorder->requests.isEmpty());
}

void tst_AdvancedWindows::editsSendTheirValuesOrRefuseThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("gateOpen");
    QTest::addColumn<QVector<int>>("sent");
    // "type x" replaces the edit's text with x, the other entries are keys; shown is the text once the edit
    // has lost the focus. The gate stays open at 60 in the attenuation rows.
    const QString Dec = QStringLiteral("Dec");
    const QString Gate = QStringLiteral("Gate");
    // Typed values are limited to the range 0 to 100 and not refused, so 150 stores and sends 100.
    QTest::newRow("typed 150 is held at 100")
        << Dec << 35 << QStringList{"type 150", "Return"} << 100 << QStringLiteral("100%") << true << QVector<int>{100};
    QTest::newRow("typed 0") << Dec << 35 << QStringList{"type 0", "Enter"} << 0 << QStringLiteral("0%") << true
                             << QVector<int>{0};
    // An unchanged value is still sent when the user confirms it.
    QTest::newRow("Return alone sends the value again")
        << Dec << 35 << QStringList{"Return"} << 35 << QStringLiteral("35%") << true << QVector<int>{35};
    QTest::newRow("a step up sends at once")
        << Dec << 99 << QStringList{"Up"} << 100 << QStringLiteral("100%") << true << QVector<int>{100};
    // A step past either end changes nothing and sends nothing, unlike a typed value, which is
    // held at the end and sent.
    QTest::newRow("a step up from 100 is refused")
        << Dec << 100 << QStringList{"Up"} << 100 << QStringLiteral("100%") << true << QVector<int>{};
    QTest::newRow("a step down from 0 is refused")
        << Dec << 0 << QStringList{"Down"} << 0 << QStringLiteral("0%") << true << QVector<int>{};
    QTest::newRow("an empty edit does not finish")
        << Dec << 35 << QStringList{"type ", "Return"} << 35 << QStringLiteral("35%") << true << QVector<int>{};
    // Without Return the model keeps 35, and the edit goes back to it on losing the focus.
    QTest::newRow("typed text left without Return is dropped")
        << Dec << 35 << QStringList{"type 70"} << 35 << QStringLiteral("35%") << true << QVector<int>{};
    // The refused step must not leave a state behind that swallows the next Return.
    QTest::newRow("after a refused step Return still sends") << Dec << 100 << QStringList{"Up", "type 50", "Return"}
                                                             << 50 << QStringLiteral("50%") << true << QVector<int>{50};

    // The stored gate value is the threshold plus 120: -60 dB is 60, -119 dB is 1 and -50 dB is
    // 70. A stored 0 means the gate is closed.
    QTest::newRow("typed -60 opens the gate at 60")
        << Gate << 0 << QStringList{"type -60", "Return"} << 60 << QStringLiteral("-60dB") << true << QVector<int>{60};
    // -120 + 120 would give 0, which closes the gate, so a typed threshold is held at 1 or above.
    QTest::newRow("typed -120 is the lowest threshold")
        << Gate << 45 << QStringList{"type -120", "Return"} << 1 << QStringLiteral("-119dB") << true << QVector<int>{1};
    QTest::newRow("typed -200 likewise") << Gate << 45 << QStringList{"type -200", "Return"} << 1
                                         << QStringLiteral("-119dB") << true << QVector<int>{1};
    // 0 + 120 is 120, above the highest stored value of 70, so it becomes 70 and shows as -50dB.
    QTest::newRow("typed 0 is the highest threshold")
        << Gate << 45 << QStringList{"type 0", "Return"} << 70 << QStringLiteral("-50dB") << true << QVector<int>{70};
    QTest::newRow("typed -10 likewise") << Gate << 45 << QStringList{"type -10", "Return"} << 70
                                        << QStringLiteral("-50dB") << true << QVector<int>{70};
    QTest::newRow("typed 999 likewise") << Gate << 45 << QStringList{"type 999", "Return"} << 70
                                        << QStringLiteral("-50dB") << true << QVector<int>{70};
    // Confirming never stores 0 in these rows: the closed gate's value is raised to 1 as well.
    QTest::newRow("Return on a closed gate opens it at 1")
        << Gate << 0 << QStringList{"Return"} << 1 << QStringLiteral("-119dB") << true << QVector<int>{1};
    QTest::newRow("a lone minus does not finish")
        << Gate << 45 << QStringList{"type -", "Return"} << 45 << QStringLiteral("-75dB") << true << QVector<int>{};
    // In these rows the step down from 1 is the only input that closes an open gate, and the
    // switch must follow it.
    QTest::newRow("a step down from 1 closes the gate")
        << Gate << 1 << QStringList{"Down"} << 0 << QStringLiteral("OFF") << false << QVector<int>{0};
    QTest::newRow("a step up opens a closed gate at 1")
        << Gate << 0 << QStringList{"Up"} << 1 << QStringLiteral("-119dB") << true << QVector<int>{1};
    QTest::newRow("a step down from 0 is refused")
        << Gate << 0 << QStringList{"Down"} << 0 << QStringLiteral("OFF") << false << QVector<int>{};
    QTest::newRow("a step up from 70 is refused")
        << Gate << 70 << QStringList{"Up"} << 70 << QStringLiteral("-50dB") << true << QVector<int>{};
    QTest::newRow("after a refused step Return still sends")
        << Gate << 70 << QStringList{"Up", "type -60", "Return"} << 60 << QStringLiteral("-60dB") << true
        << QVector<int>{60};
}

void tst_AdvancedWindows::editsSendTheirValuesOrRefuseThem()
{
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(QStringList, script);
    QFETCH(int, model);
    QFETCH(QString, shown);
    QFETCH(bool, gateOpen);
    QFETCH(QVector<int>, sent);
    // The name decides which global is set at the start and compared at the end. The start value
    // is written before open(), which loads it into the edit.
    const bool attenuation = name == QLatin1String("Dec");
    (attenuation ? mainSrcDec : gateValue) = start;
    QVERIFY(open());
    DLineEdit *target = edit(name);
    // The edit needs the focus so that losing it later is a real change, which runs its handling
    // of text left unconfirmed.
    target->setFocus(Qt::MouseFocusReason);
    QVERIFY(target->hasFocus());

    for (const QString &step : script) {
        if (step.startsWith(QLatin1String("type "))) {
            // Selecting and deleting first makes the typed text replace the old one. "type " with
            // nothing after it leaves the edit empty.
            target->selectAll();
            QTest::keyClick(target, Qt::Key_Backspace);
            QTest::keyClicks(target, step.mid(5));
        } else {
            // The step's name selects the key. Return and Enter are separate keys in Qt, so the
            // rows can try both.
            const QMap<QString, Qt::Key> keys{
                {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}};
            QTest::keyClick(target, keys.value(step));
        }
    }
    // Leaving the edit shows its stored value and must send nothing more.
    dialog->setFocus();
    QVERIFY(!target->hasFocus());

    QCOMPARE(attenuation ? mainSrcDec : gateValue, model);
    QCOMPARE(target->text(), shown);
    // Checked in the attenuation rows too, where the gate must stay as it was.
    QCOMPARE(switchState(switchButton("Gate")), QLatin1String(gateOpen ? "on" : "off"));
    QStringList expected;
    // An empty list expects no request at all, which is how the refused steps are checked.
    for (int value : sent)
        expected << expectedRequest(attenuation ? AttenuationSetting : GateSetting, value);
    QCOMPARE(recorder->requests, expected);
}

void tst_AdvancedWindows::gateSwitchRemembersTheThresholdWhileOff()
{
    // Created before the dialog, so it is already listening when the clicks write their lines.
    LogCapture log;
    gateValue = 45;
    QVERIFY(open());
    SwitchButton *gate = switchButton("Gate");
    // Gives the click on the switch a focus to take away, which the next check looks for.
    edit("Gate")->setFocus();

    QTest::mouseClick(gate, Qt::LeftButton);
    QVERIFY(!edit("Gate")->hasFocus());
    // Switching off sends 0 but keeps 45 aside, so that switching on again can restore it.
    QCOMPARE(savedGateValue, 45);
    QCOMPARE(switchState(gate), QStringLiteral("off"));
    QCOMPARE(edit("Gate")->text(), QStringLiteral("OFF"));
    // The line ends with the new state of the switch, so the last one must say false after
    // switching off.
    QVERIFY(log.linesWith(QStringLiteral("进来了")).last().endsWith(QStringLiteral("进来了 false")));

    QTest::mouseClick(gate, Qt::LeftButton);
    QCOMPARE(switchState(gate), QStringLiteral("on"));
    // The remembered 45 is back: 45 - 120 = -75.
    QCOMPARE(edit("Gate")->text(), QStringLiteral("-75dB"));
    QVERIFY(log.linesWith(QStringLiteral("进来了")).last().endsWith(QStringLiteral("进来了 true")));
    QCOMPARE(recorder->requests, (QStringList{expectedRequest(GateSetting, 0), expectedRequest(GateSetting, 45)}));

    // Nothing remembered: the gate opens at the lowest threshold.
    gateValue = 0;
    savedGateValue = 0;
    // The switch is still on from the last click. Loading a gate value of 0 turns it off, so the
    // next click switches it on.
    dialog->setTextUI();
    // Drops the two earlier requests, so the list compared below holds only those of the third
    // click.
    recorder->requests.clear();
    QTest::mouseClick(gate, Qt::LeftButton);
    QCOMPARE(gateValue, 1);
    QCOMPARE(edit("Gate")->text(), QStringLiteral("-119dB"));
    QCOMPARE(recorder->requests, QStringList{expectedRequest(GateSetting, 1)});
}

void tst_AdvancedWindows::dynamicBassSwitchSendsItsState()
{
    QVERIFY(open());
    SwitchButton *bass = switchButton("DBass");
    // The reset leaves the bass off, so the first click must store 1 and the second 0.
    QTest::mouseClick(bass, Qt::LeftButton);
    QCOMPARE(dynamicBass, 1);
    QCOMPARE(switchState(bass), QStringLiteral("on"));
    QTest::mouseClick(bass, Qt::LeftButton);
    QCOMPARE(dynamicBass, 0);
    // Both requests have the same arguments, with 255 as value; only the model's value and the
    // frame tell on from off.
    QCOMPARE(recorder->requests,
             (QStringList{expectedRequest(DynamicBassSetting, 1), expectedRequest(DynamicBassSetting, 0)}));
}

void tst_AdvancedWindows::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    // Title, attenuation, gate, dynamic bass.
    QTest::newRow("simplified") << 0 << QStringList{"高级", "主音源衰减比例:", "噪声门开关:", "动态低音开关:"};
    QTest::newRow("traditional, with its double colon")
        << 1 << QStringList{"高級", "主音源衰減比例:", "噪聲門開關:", "動態低音開關::"};
    QTest::newRow("english") << 2
                             << QStringList{"Advanced",
                                            "Main SRC attenuation ratio:", "Noisegate Switch:", "Dynamic bass Switch:"};
    // The dialog was opened with index 2, so the English texts are the ones that stay.
    QTest::newRow("another index keeps the last texts")
        << 3 << QStringList{"Advanced", "Main SRC attenuation ratio:", "Noisegate Switch:", "Dynamic bass Switch:"};
}

void tst_AdvancedWindows::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QVERIFY(open());
    // Changed after open(), so the texts must be replaced in a dialog that is already showing.
    languageIndex = language;
    dialog->setTextUI();
    const auto text = [this](const char *label) { return dialog->findChild<QLabel *>(QLatin1String(label))->text(); };
    QCOMPARE(dialog->windowTitle(), texts[0]);
    // The title is expected both on the window and in the label of the title bar.
    QCOMPARE((QStringList{text("label_tip"), text("label_1"), text("label_2"), text("label_3")}), texts);
}

void tst_AdvancedWindows::onlyALeftPressOnTheTitleBarOfARestoredDialogDrags_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("drags");
    QTest::newRow("left on the title bar") << "widget_T" << Qt::LeftButton << false << true;
    // The title text is a widget of its own inside the bar, and a press on it must reach the drag
    // handling too.
    QTest::newRow("left on the title text") << "label_tip" << Qt::LeftButton << false << true;
    QTest::newRow("right on the title bar") << "widget_T" << Qt::RightButton << false << false;
    QTest::newRow("left while maximised") << "widget_T" << Qt::LeftButton << true << false;
}

void tst_AdvancedWindows::onlyALeftPressOnTheTitleBarOfARestoredDialogDrags()
{
    QFETCH(QString, pressed);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, maximised);
    QFETCH(bool, drags);
    QVERIFY(open());
    // Set after open(), so the press meets a dialog that is maximised at that moment.
    if (maximised)
        dialog->setWindowState(Qt::WindowMaximized);
    const QPoint offset(30, -20);
    // A default QPoint is (0, 0), so the rows that do not drag require that the window has not
    // moved at all.
    QCOMPARE(dragBy(dialog->findChild<QWidget *>(pressed), button, offset), drags ? offset : QPoint());
}

void tst_AdvancedWindows::showingFixesTheSizeAndTheFonts()
{
    QVERIFY(open());
    // Centred in an area of 800 by 600: (800 - 400) / 2 = 200 and (600 - 225) / 2 = 187, rounded
    // down.
    QCOMPARE(dialog->geometry(), QRect(200, 187, 400, 225));
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        QCOMPARE(label->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(label->font().pixelSize(), 18);
    }
    // The three rows share the body's height, so the edits do not grow with their new fonts.
    const int rowHeight = switchButton("DBass")->height();
    // One pixel of difference is allowed, because a height that does not divide by three leaves
    // rows of unequal size.
    QVERIFY(qAbs(edit("Dec")->height() - rowHeight) <= 1);
    // Above 40 the expected control size is at least 20, so it cannot be mistaken for the 18 of
    // the labels.
    QVERIFY(rowHeight > 40);
    // The fonts of edits and switches are half the row's height, rounded down: a row of 51 gives
    // 25.
    const int controlSize = rowHeight / 2;
    for (QWidget *control : QList<QWidget *>{edit("Dec"), edit("Gate"), switchButton("Gate"), switchButton("DBass")})
        QCOMPARE(control->font().pixelSize(), controlSize);
}

void tst_AdvancedWindows::closeButtonAndEscapeEndTheDialog()
{
    QVERIFY(open());
    // Escape ends a dialog through reject(), whose result is 0.
    QCOMPARE(closeButtonThenEscape(*dialog), (QList<int>{-1, 0}));
    QVERIFY(!dialog->isVisible());
    // Closing in either way must not send the settings once more.
    QVERIFY(recorder->requests.isEmpty());
}

MIROVA_TEST_MAIN(QApplication, tst_AdvancedWindows)
#include "tst_advancedwindows.moc"
