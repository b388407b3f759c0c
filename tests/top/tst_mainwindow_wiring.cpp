/*
 * Checks which signals of the main window, its strips, dialogs, mappers and timers lead to which
 * slots. A table of small functions, one per expected connection, runs against one shared window,
 * and a row passes only if Qt finds its connection there to remove, so the rows use that window
 * up. The other tests build windows of their own and follow data through the wiring: emitted
 * signals become frames, edits and buttons become band or channel numbers, and a click on a strip
 * ends as a report at the HID double. The form's on_ slots are found through the meta-object
 * instead of a list.
 */
#include "hidapidouble.h"
#include "linkthreaddriver.h"
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "SHOW/advancedwindows.h"
#include "SHOW/remixedwindows.h"
#include "SHOW/scenewindows.h"
#include "SHOW/tipdialog.h"
#include "SHOW/updatedialog.h"
#include "SHOW/updatingdialog.h"
#include "SHOW/waitdialog.h"
#include "communication/communicationthread.h"
#include "share/alldata.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QSignalMapper>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

} // namespace

// Undoes one connection of a window; true when it was there.
using Disconnect = std::function<bool(MainWindowProbe &)>;
// Test data travels in QVariants, so the function type has to be a known metatype before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(Disconnect)

class tst_MainWindowWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyConnectionIsMadeOnce_data();
    void everyConnectionIsMadeOnce();
    void stripsAndDialogsSendThroughSenderData();
    void mappersAndGroupsCarryTheBandAndChannelNumber();
    void formSlotsAreConnectedByNameWithoutWarnings();
    void stripMuteClickSendsTheStripsFrameAndMissesTheMastersSlot();

private:
    // Only the rows of everyConnectionIsMadeOnce work on this window. They strip it of its
    // connections, so a test that needs working wiring has to build its own ProbedWindow.
    std::unique_ptr<ProbedWindow> shared;
};

void tst_MainWindowWiring::initTestCase()
{
    shared = std::make_unique<ProbedWindow>();
}

// The widgets have to be gone before the QApplication is; waiting for the destructor of the test
// object would leave that to the order in main.
void tst_MainWindowWiring::cleanupTestCase()
{
    shared.reset();
}

// Only builds the table: no connection is touched until a row runs. The lambdas therefore get the
// probe as an argument and capture loop variables by value, since the loops are long over by then.
void tst_MainWindowWiring::everyConnectionIsMadeOnce_data()
{
    // The column's name and type must match the QFETCH in the test; a mismatch shows up only at
    // run time.
    QTest::addColumn<Disconnect>("disconnect");
    using MW = MainWindow;
    using P = MainWindowProbe;
    const auto row = [](const QString &label, Disconnect disconnect) {
        QTest::newRow(qPrintable(label)) << disconnect;
    };

    // Five rows for each of the 16 strips, 80 in all. Labels count from one and the probe from
    // zero: ch 0 gives the rows "widget_CH1 ...".
    for (int ch = 0; ch < 16; ++ch) {
        const QString strip = QStringLiteral("widget_CH%1 ").arg(ch + 1);
        row(strip + "SigSwitchWid", [ch](P &p) {
            return QObject::disconnect(p.getCHnumWidObj(ch), &ChannelWindows::SigSwitchWid, &p.window(), &MW::onSwitchWid);
        });
        // qOverload names the slot that takes one int, because a bare &MW::onOutPut cannot be
        // resolved when the name has several signatures. The master level row does the same for
        // onValue_Vol.
        row(strip + "SigOutPut", [ch](P &p) {
            return QObject::disconnect(p.getCHnumWidObj(ch), &ChannelWindows::SigOutPut, &p.window(),
                                       qOverload<int>(&MW::onOutPut));
        });
        row(strip + "sigSwitchFocus", [ch](P &p) {
            return QObject::disconnect(p.getCHnumWidObj(ch), &ChannelWindows::sigSwitchFocus, &p.window(),
                                       &MW::onSwitchFocus_CH);
        });
        row(strip + "SigLinkData", [ch](P &p) {
            return QObject::disconnect(p.getCHnumWidObj(ch), &ChannelWindows::SigLinkData, &p.window(), &MW::onLinkData);
        });
        row(strip + "sigSenderData", [ch](P &p) {
            return QObject::disconnect(p.getCHnumWidObj(ch), &ChannelWindows::sigSenderData, &p.window(), &MW::SenderData);
        });
    }
    row("advanced sigSenderData", [](P &p) {
        return QObject::disconnect(p.advancedWindows(), &AdvancedWindows::sigSenderData, &p.window(), &MW::SenderData);
    });
    row("mixer sigSenderData", [](P &p) {
        return QObject::disconnect(p.remixedWindows(), &RemixedWindows::sigSenderData, &p.window(), &MW::SenderData);
    });

    // Pairs a getter of the probe with a slot, both as member pointers. The getter is called only
    // when the row runs, so the table can be filled without a window.
    struct ActionSlot
    {
        const char *label;
        QAction *(P::*action)() const;
        void (MW::*slot)();
    };
    const ActionSlot actions[] = {
        {"load scene", &P::actionLoadScene, &MW::onCallPC},
        {"save scene", &P::actionSaveScene, &MW::onSavePC},
        {"load all scenes", &P::actionLoadAllScenes, &MW::onCallLocal},
        {"save all scenes", &P::actionSaveAllScenes, &MW::onSaveLocal},
        {"advanced", &P::actionAdvanced, &MW::onAdvanced},
        {"firmware", &P::actionFirmware, &MW::onUpdata},
        {"factory reset", &P::actionFactoryReset, &MW::onReset},
        {"about", &P::actionAbout, &MW::onAbout},
        {"mixer", &P::actionMixer, &MW::onRemixed},
        {"chinese simplified", &P::actionChineseS, &MW::onChinese_S},
        {"chinese traditional", &P::actionChineseT, &MW::onChinese_T},
        {"english", &P::actionEnglish, &MW::onEnglish},
    };
    // The capture copies the whole entry although the loop variable is a reference. The array is
    // local to this function, so a captured reference would dangle when the row runs.
    for (const ActionSlot &action : actions) {
        row(QStringLiteral("action %1").arg(action.label), [action](P &p) {
            return QObject::disconnect((p.*action.action)(), &QAction::triggered, &p.window(), action.slot);
        });
    }

    row("curve view sigDataChange", [](P &p) {
        return QObject::disconnect(p.ui().widget_EQ_View, &CTouchViewPEQ::sigDataChange, &p.window(), &MW::onEQDataChange);
    });
    // Ten rows per band: the gain, Q and frequency edits have three connections each (RetValue,
    // SwitchLineEdit and editingFinished to a mapper), and the fader has one to its mapper.
    for (int band = 0; band < BandCount; ++band) {
        const QString label = QStringLiteral("band %1 ").arg(band + 1);
        row(label + "gain RetValue", [band](P &p) {
            return QObject::disconnect(p.getEdit_G_Obj(band), &DLineEdit::RetValue, &p.window(), &MW::onValue_G);
        });
        row(label + "q RetValue", [band](P &p) {
            return QObject::disconnect(p.getEdit_Q_Obj(band), &DLineEdit::RetValue, &p.window(), &MW::onValue_Q);
        });
        row(label + "frequency RetValue", [band](P &p) {
            return QObject::disconnect(p.getEdit_F_Obj(band), &DLineEdit::RetValue, &p.window(), &MW::onValue_F);
        });
        row(label + "gain SwitchLineEdit", [band](P &p) {
            return QObject::disconnect(p.getEdit_G_Obj(band), &DLineEdit::SwitchLineEdit, &p.window(), &MW::onSwitchFocus_G);
        });
        row(label + "q SwitchLineEdit", [band](P &p) {
            return QObject::disconnect(p.getEdit_Q_Obj(band), &DLineEdit::SwitchLineEdit, &p.window(), &MW::onSwitchFocus_Q);
        });
        row(label + "frequency SwitchLineEdit", [band](P &p) {
            return QObject::disconnect(p.getEdit_F_Obj(band), &DLineEdit::SwitchLineEdit, &p.window(), &MW::onSwitchFocus_F);
        });
        // Written with SIGNAL and SLOT because Qt matches a slot only in the form it was connected
        // in: a connection made by name is not found through member pointers, nor the other way
        // round. Changing the style of a connect call in the window means changing its row here
        // too.
        row(label + "fader to mapper", [band](P &p) {
            return QObject::disconnect(p.getQSliderObj(band), SIGNAL(valueChanged(int)), p.faderMapper(), SLOT(map()));
        });
        row(label + "gain edit to mapper", [band](P &p) {
            return QObject::disconnect(p.getEdit_G_Obj(band), SIGNAL(editingFinished()), p.gainEditMapper(), SLOT(map()));
        });
        row(label + "q edit to mapper", [band](P &p) {
            return QObject::disconnect(p.getEdit_Q_Obj(band), SIGNAL(editingFinished()), p.qEditMapper(), SLOT(map()));
        });
        row(label + "frequency edit to mapper", [band](P &p) {
            return QObject::disconnect(p.getEdit_F_Obj(band), SIGNAL(editingFinished()), p.freqEditMapper(), SLOT(map()));
        });
    }
    row("master level RetValue", [](P &p) {
        return QObject::disconnect(p.ui().lineEdit_Main_Vol, &DLineEdit::RetValue, &p.window(),
                                   qOverload<int, int, bool>(&MW::onValue_Vol));
    });
    row("master level SwitchLineEdit", [](P &p) {
        return QObject::disconnect(p.ui().lineEdit_Main_Vol, &DLineEdit::SwitchLineEdit, &p.window(), &MW::onSwitchFocus_CH);
    });
    row("high pass RetValue", [](P &p) {
        return QObject::disconnect(p.ui().lineEdit_H_Vol, &DLineEdit::RetValue, &p.window(), &MW::onValue_H);
    });
    row("low pass RetValue", [](P &p) {
        return QObject::disconnect(p.ui().lineEdit_L_Vol, &DLineEdit::RetValue, &p.window(), &MW::onValue_L);
    });
    row("scene sigSaveMode", [](P &p) {
        return QObject::disconnect(p.sceneWindows(), &SceneWindows::sigSaveMode, &p.window(), &MW::onSaveMode);
    });
    row("scene sigLoadMode", [](P &p) {
        return QObject::disconnect(p.sceneWindows(), &SceneWindows::sigLoadMode, &p.window(), &MW::onLoadMode);
    });
    row("scene sigDeleteMode", [](P &p) {
        return QObject::disconnect(p.sceneWindows(), &SceneWindows::sigDeleteMode, &p.window(), &MW::onDeleteMode);
    });

    row("sigSetLoad to the wait dialog", [](P &p) {
        return QObject::disconnect(&p.window(), &MW::sigSetLoad, p.waitDialog(), &WaitDialog::setLoad);
    });
    row("sigSetText to the wait dialog", [](P &p) {
        return QObject::disconnect(&p.window(), &MW::sigSetText, p.waitDialog(), &WaitDialog::setText);
    });
    row("sigSetLoad_Up to the progress dialog", [](P &p) {
        return QObject::disconnect(&p.window(), &MW::sigSetLoad_Up, p.updatingDialog(), &UpdatingDialog::setLoad);
    });
    row("sigSetText_Up to the progress dialog", [](P &p) {
        return QObject::disconnect(&p.window(), &MW::sigSetText_Up, p.updatingDialog(), &UpdatingDialog::setText);
    });
    row("sigTipSetText to the message dialog", [](P &p) {
        return QObject::disconnect(&p.window(), &MW::sigTipSetText, p.tipDialog(), &TipDialog::onTipSetText);
    });

    // Works as ActionSlot does, except that the slots are member pointers the probe already holds,
    // hence no & before P::onTimeoutFlash and the others.
    struct TimerSlot
    {
        const char *label;
        QTimer *(P::*timer)() const;
        P::Slot slot;
    };
    const TimerSlot timers[] = {
        {"flash", &P::flashTimer, P::onTimeoutFlash},
        {"serial scan", &P::serialScanTimer, P::timeCheckSerialPorts},
        {"connection status", &P::connStatusTimer, P::timeDetectionConnStatus},
        {"progress", &P::progressTimer, P::timeProgress},
        {"heartbeat", &P::heartbeatTimer, P::timeHeart},
        {"reboot", &P::rebootTimer, P::timeReboot},
    };
    for (const TimerSlot &timer : timers) {
        row(QStringLiteral("%1 timer").arg(timer.label), [timer](P &p) {
            return QObject::disconnect((p.*timer.timer)(), &QTimer::timeout, &p.window(), timer.slot);
        });
    }
    // The second half of the faders' path. The band rows cover widget to mapper and this one
    // covers mapper to window; a fader reaches the window's slot through its mapper only while
    // both halves exist. The three edit mappers below are split in the same way.
    row("fader mapper", [](P &p) {
        return QObject::disconnect(p.faderMapper(), &QSignalMapper::mappedInt, &p.window(), P::all_Slider_DB_slot);
    });
    row("gain edit mapper", [](P &p) {
        return QObject::disconnect(p.gainEditMapper(), &QSignalMapper::mappedInt, &p.window(), P::onEditValue_G);
    });
    row("q edit mapper", [](P &p) {
        return QObject::disconnect(p.qEditMapper(), &QSignalMapper::mappedInt, &p.window(), P::onEditValue_Q);
    });
    row("frequency edit mapper", [](P &p) {
        return QObject::disconnect(p.freqEditMapper(), &QSignalMapper::mappedInt, &p.window(), P::onEditValue_F);
    });
    row("band buttons", [](P &p) {
        return QObject::disconnect(p.bandButtonGroup(), &QButtonGroup::idClicked, &p.window(), P::all_EqNumBypass_slot);
    });
    row("curve buttons", [](P &p) {
        return QObject::disconnect(p.curveButtonGroup(), &QButtonGroup::idClicked, &p.window(), P::all_Switch_Curve_slot);
    });
    row("master fader pressed", [](P &p) {
        return QObject::disconnect(p.ui().verticalSlider_Vol, &CS_Slider::sigPressValue, &p.window(), &MW::onMousePressValue);
    });
    row("master fader released", [](P &p) {
        return QObject::disconnect(p.ui().verticalSlider_Vol, &CS_Slider::sigReleaseValue, &p.window(),
                                   &MW::onMouseReleaseValue);
    });

    // The link thread and the firmware dialog, by name.
    const auto linkThread = [] { return communication::CommunicationThread::getInstance(); };
    // Captures by value throughout: the two getters are copied, and the signal and slot texts are
    // literals that outlive this function. A misspelt signature still compiles; disconnect then
    // returns false and the row fails.
    const auto byName = [](const QString &label, std::function<QObject *(P &)> sender, const char *signal,
                           std::function<QObject *(P &)> receiver, const char *slot) {
        QTest::newRow(qPrintable(label)) << Disconnect([=](P &p) {
            return QObject::disconnect(sender(p), signal, receiver(p), slot);
        });
    };
    const auto window = [](P &p) -> QObject * { return &p.window(); };
    // Does not use the probe: the thread object is asked for when the row runs, not while the
    // table is built.
    const auto thread = [linkThread](P &) -> QObject * { return linkThread(); };
    const auto firmware = [](P &p) -> QObject * { return p.updateDialog(); };
    byName("link ReadyRead", thread, SIGNAL(ReadyRead(QByteArray)), window, SLOT(CommunicationData(QByteArray)));
    byName("link CommunicationCheckout", thread, SIGNAL(CommunicationCheckout(int)), window,
           SLOT(CommunicationCheckout(int)));
    byName("CommunicationWrite", window, SIGNAL(CommunicationWrite(QByteArray,QByteArray)), thread,
           SLOT(WriteData(QByteArray,QByteArray)));
    byName("CommunicationWriteIO", window, SIGNAL(CommunicationWriteIO(QByteArray)), thread, SLOT(IOWrite(QByteArray)));
    byName("ThreadClose", window, SIGNAL(ThreadClose()), thread, SLOT(Close()));
    byName("CommunicationWriteMark", window, SIGNAL(CommunicationWriteMark(int)), thread, SLOT(WriteMark(int)));
    byName("link MarkWritten", thread, SIGNAL(MarkWritten(int)), window, SLOT(onMarkWritten(int)));
    byName("link RequestResent", thread, SIGNAL(RequestResent(QByteArray)), window, SLOT(onRequestResent(QByteArray)));
    // CommunicationStart exists with two parameter lists, and the full signature tells them apart:
    // two quint16 lead to UsbInit, a QString and an int to ComInit.
    byName("CommunicationStart usb", window, SIGNAL(CommunicationStart(quint16,quint16)), thread,
           SLOT(UsbInit(quint16,quint16)));
    byName("CommunicationStart serial", window, SIGNAL(CommunicationStart(QString,int)), thread,
           SLOT(ComInit(QString,int)));
    byName("sigsetTime", window, SIGNAL(sigsetTime(int,int)), thread, SLOT(setTime(int,int)));
    byName("firmware UpDate_Start", firmware, SIGNAL(UpDate_Start()), window, SLOT(onUpDate_Start()));
    // The firmware dialog reaches setTime directly, without passing through the window, whose own
    // sigsetTime is connected to the same slot in a row above.
    byName("firmware sigsetTime", firmware, SIGNAL(sigsetTime(int,int)), thread, SLOT(setTime(int,int)));
}

void tst_MainWindowWiring::everyConnectionIsMadeOnce()
{
    QFETCH(Disconnect, disconnect);
    // Each row takes its own connection away, so the rows share one window.
    QVERIFY(disconnect(shared->probe));
    QVERIFY(!disconnect(shared->probe));
}

// Emits the signals by hand instead of working the widgets, so what is tested is the connection to
// SenderData and the choice between the two outgoing signals.
void tst_MainWindowWiring::stripsAndDialogsSendThroughSenderData()
{
    ProbedWindow w;
    // Sending is switched on before the first signal, as the counts below rely on all 18 signals
    // getting through: 17 as plain writes and one as a request.
    w.probe.sendEnabled() = true;
    QSignalSpy io(&w.window, &MainWindow::CommunicationWriteIO);
    QSignalSpy requests(&w.window, &MainWindow::CommunicationWrite);

    // The last six arguments are those the expected frame is built from; the first two do not
    // appear in it. For ch 4 the frame is buildFrame(0x01, 1, 4, 127, 255, 255).
    for (int ch = 0; ch < 16; ++ch)
        emit w.probe.getCHnumWidObj(ch)->sigSenderData(0, 255, 0x01, 1, ch, 127, 255, 255);
    emit w.probe.advancedWindows()->sigSenderData(0, 255, 0x42, 24, -1, 30, 255, 255);
    // The second argument is 0x41 where the other calls pass 255. This one comes out of
    // CommunicationWrite with two byte arrays, and 0x41 is the last byte of the first, 55 A8 41.
    emit w.probe.remixedWindows()->sigSenderData(0, 0x41, 0x40, -1, -1, 255, 255, 255);

    QCOMPARE(io.count(), 17);
    for (int ch = 0; ch < 16; ++ch)
        QCOMPARE(io.at(ch).at(0).toByteArray(), AllData::buildFrame(0x01, 1, ch, 127, 255, 255));
    // Index 16 is the advanced window's frame: the spy records in the order of emission, and the
    // strips took 0 to 15.
    QCOMPARE(io.at(16).at(0).toByteArray(), AllData::buildFrame(0x42, 24, -1, 30, 255, 255));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), QByteArray::fromHex("55A841"));
    // fromHex skips characters that are not hex digits, so the blank changes nothing and the text
    // stands for six bytes.
    QCOMPARE(requests.at(0).at(1).toByteArray(), QByteArray::fromHex("AAA8024002 44"));
}

void tst_MainWindowWiring::mappersAndGroupsCarryTheBandAndChannelNumber()
{
    ProbedWindow w;
    QSignalSpy faders(w.probe.faderMapper(), &QSignalMapper::mappedInt);
    QSignalSpy gains(w.probe.gainEditMapper(), &QSignalMapper::mappedInt);
    QSignalSpy qs(w.probe.qEditMapper(), &QSignalMapper::mappedInt);
    QSignalSpy freqs(w.probe.freqEditMapper(), &QSignalMapper::mappedInt);
    QSignalSpy bands(w.probe.bandButtonGroup(), &QButtonGroup::idClicked);
    QSignalSpy curves(w.probe.curveButtonGroup(), &QButtonGroup::idClicked);
    // In an exclusive group checking one button unchecks the rest, so one band is chosen at a
    // time; the curve buttons can be checked independently of each other.
    QVERIFY(w.probe.bandButtonGroup()->exclusive());
    QVERIFY(!w.probe.curveButtonGroup()->exclusive());
    QCOMPARE(w.probe.faderMapper()->parent(), &w.window);
    // Without a parent these objects are not deleted by Qt along with the window's children,
    // unlike the fader mapper above. The casts give the braced list a single element type, which
    // the loop needs to deduce it.
    for (QObject *unowned : {static_cast<QObject *>(w.probe.bandButtonGroup()), static_cast<QObject *>(w.probe.curveButtonGroup()),
                             static_cast<QObject *>(w.probe.gainEditMapper()), static_cast<QObject *>(w.probe.qEditMapper()),
                             static_cast<QObject *>(w.probe.freqEditMapper())})
        QCOMPARE(unowned->parent(), nullptr);

    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    for (int band = 0; band < BandCount; ++band) {
        // The value is one more than the band number so that the two cannot be confused: band 0 is
        // set to 1 and its mapper must still report 0. A slider signals only a real change, so a
        // fader already at that value would leave the count short.
        w.probe.getQSliderObj(band)->setValue(band + 1);
        // editingFinished carries no argument, so the number the spy sees can only come from the
        // mapping set up for that edit.
        emit w.probe.getEdit_G_Obj(band)->editingFinished();
        emit w.probe.getEdit_Q_Obj(band)->editingFinished();
        emit w.probe.getEdit_F_Obj(band)->editingFinished();
    }
    // A band button's click moves its fader back to the band's gain: the faders are read first.
    QCOMPARE(faders.count(), BandCount);
    for (int band = 0; band < BandCount; ++band)
        QCOMPARE(faders.at(band).at(0).toInt(), band);
    // A click reports the button's id even when the button is already checked, so the band chosen
    // at the start is counted like the others.
    for (int band = 0; band < BandCount; ++band)
        w.probe.getButtonNum_Obj(band)->click();
    for (int ch = 0; ch < 16; ++ch)
        w.probe.getButton_EqCurve_Obj(ch)->click();

    // Counted after all the clicks and compared exactly, so an additional editingFinished, for
    // instance from a change of focus, would fail here. Entry n must hold band n, which also fixes
    // the order.
    for (QSignalSpy *spy : {&gains, &qs, &freqs, &bands}) {
        QCOMPARE(spy->count(), BandCount);
        for (int band = 0; band < BandCount; ++band)
            QCOMPARE(spy->at(band).at(0).toInt(), band);
    }
    QCOMPARE(curves.count(), 16);
    for (int ch = 0; ch < 16; ++ch)
        QCOMPARE(curves.at(ch).at(0).toInt(), ch);
}

void tst_MainWindowWiring::formSlotsAreConnectedByNameWithoutWarnings()
{
    // Declared outside the inner block so that the window outlives the log capture, which is
    // needed only while the window is being built.
    std::unique_ptr<ProbedWindow> w;
    {
        // The window installs its own log handler after the form is built.
        LogCapture log;
        w = std::make_unique<ProbedWindow>();
        // Qt names connectSlotsByName in its warning about an on_ slot for which it finds no
        // matching signal, so an empty list means that no such warning was logged.
        QCOMPARE(log.linesWith(QStringLiteral("connectSlotsByName")), QStringList());
    }
    const QMetaObject &meta = MainWindow::staticMetaObject;
    int connected = 0;
    // Starting at methodOffset leaves out the methods inherited from the base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QByteArray signature = meta.method(i).methodSignature();
        // The underscore matters: slots such as onAbout are connected explicitly and have rows in
        // the table, while on_ followed by an object's name is Qt's pattern for connecting by
        // name.
        if (!signature.startsWith("on_"))
            continue;
        // on_<object>_<signal>(...): the object is the first of that name below the window.
        const QByteArray signalPart = signature.mid(signature.lastIndexOf('_') + 1);
        // Cutting at the last underscore keeps those inside the object's name: in
        // on_toolButton_Mute_clicked() it is at index 18, so 15 characters from index 3 give
        // toolButton_Mute, and clicked() is the signal. An underscore in a parameter type would
        // break this split.
        const QByteArray objectName = signature.mid(3, signature.lastIndexOf('_') - 3);
        QObject *object = w->window.findChild<QObject *>(QString::fromLatin1(objectName));
        QVERIFY2(object, signature.constData());
        // Builds at run time what the SIGNAL and SLOT macros make from literals, a code digit
        // before the signature: "2clicked()" and "1on_toolButton_Mute_clicked()".
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + signalPart;
        const QByteArray slot = QByteArray::number(QSLOT_CODE) + signature;
        QVERIFY2(QObject::disconnect(object, signal.constData(), &w->window, slot.constData()), signature.constData());
        ++connected;
    }
    // Shows that the loop did not pass by skipping everything. The number has to follow when an
    // on_ slot is added to the window or removed.
    QCOMPARE(connected, 26);
}

// A strip's mute button has the same object name as the master's in the window's form, and
// connecting by name goes by that name alone. This follows one strip's click to the device and
// checks that the master's slot is tied to the other button.
void tst_MainWindowWiring::stripMuteClickSendsTheStripsFrameAndMissesTheMastersSlot()
{
    ProbedWindow w;
    Ui::MainWindow &ui = w.probe.ui();
    ChannelWindows *strip = w.probe.getCHnumWidObj(4);
    auto *stripMute = strip->findChild<QToolButton *>(QStringLiteral("toolButton_Mute"));
    QVERIFY(stripMute);
    QVERIFY(stripMute != ui.toolButton_Mute);
    // Must find nothing: with such a connection a click on this strip would also run the master's
    // slot.
    QVERIFY(!QObject::disconnect(stripMute, SIGNAL(clicked()), &w.window, SLOT(on_toolButton_Mute_clicked())));

    w.probe.sendEnabled() = true;
    // The order matters: the link is opened before the click, and the write tick comes after it,
    // so that the frame has been written by the time the reports are read.
    LinkThreadDriver link;
    link.reset();
    link.openUsb();
    stripMute->click();
    link.writeTicks(1);
    const QList<QByteArray> reports = HidApiDouble::writtenReports();
    QCOMPARE(reports.size(), 1);
    const QByteArray frame = AllData::buildFrame(0x01, 1, 4, 127, 255, 255);
    // The first byte of a hidapi report is the report number, so the frame starts at index 1.
    // Cutting to the frame's length leaves whatever follows it in the report uncompared.
    QCOMPARE(reports.first().mid(1, frame.size()), frame);

    // The counterpart of the check above: the same signal and slot texts do find a connection on
    // the master's button, so the earlier miss was not due to a misspelt signature.
    QVERIFY(QObject::disconnect(ui.toolButton_Mute, SIGNAL(clicked()), &w.window, SLOT(on_toolButton_Mute_clicked())));
    link.reset();
}

// A QApplication is needed because the tests create widgets. The class is declared in a .cpp file
// with Q_OBJECT, so the moc output is included after it; without that its meta-object would be
// undefined.
MIROVA_TEST_MAIN(QApplication, tst_MainWindowWiring)
#include "tst_mainwindow_wiring.moc"
