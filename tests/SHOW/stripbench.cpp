/*
 * Hosts a row of channel strips, plays the main window for their signals and logs what they emit.
 * A test resets the model, builds the bench, makes it active, plays steps on a widget with
 * perform() and then reads the log and the frames. Signals are handled inside the emit, so each
 * frame reflects the model at the moment of sending. The Expected functions write the same log
 * lines and frames by hand for comparison, and the OutputMenu functions find menu entries by
 * position code.
 */
#include "stripbench.h"

#include "SHOW/channelwindows.h"
#include "commandframes.h"
#include "share/alldata.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

StripBench::StripBench(int count)
    : neighbour(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int channel = 0; channel < count; ++channel) {
        auto *strip = new ChannelWindows(this);
        row->addWidget(strip);
        strips << strip;
        connectStrip(strip);
    }
    row->addWidget(neighbour);
    // Each strip gets 93 pixels: four strips take 372, plus the preferred width of the edit.
    resize(93 * count + neighbour->sizeHint().width(), 218);
    // A second loop, so that a signal raised while one strip initialises finds all the others
    // already in the list.
    for (int channel = 0; channel < count; ++channel) {
        strips[channel]->initCH(channel);
        strips[channel]->setTextUI();
    }
}

// Closing the window takes the focus from an edit, which reports once more: nobody listens by then.
StripBench::~StripBench()
{
    // The strips are deleted by the QWidget destructor, when log and frames no longer exist, so
    // the handlers that write to them must be cut off here.
    for (ChannelWindows *strip : qAsConst(strips))
        disconnect(strip, nullptr, this, nullptr);
}

void StripBench::resetModel()
{
    AllData::resetModel();
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
    AllData::setLanguageTexts();
}

bool StripBench::isReady()
{
    show();
    QApplication::setActiveWindow(this);
    return QTest::qWaitForWindowActive(this);
}

ChannelWindows &StripBench::strip(int channel) const
{
    return *strips.at(channel);
}

void StripBench::leaveEdits()
{
    neighbour->setFocus(Qt::TabFocusReason);
}

namespace {

void wheel(QWidget *widget, int angle)
{
    // The same point is given in widget and in global coordinates. The angle is in eighths of a
    // degree, so 120 is one notch of a common wheel.
    const QPoint centre = widget->rect().center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent and not posted, so the widget has handled the wheel before the next step runs.
    QApplication::sendEvent(widget, &event);
}

} // namespace

void StripBench::perform(QWidget *widget, const QStringList &steps)
{
    static const QMap<QString, Qt::Key> keys = {{QStringLiteral("up"), Qt::Key_Up},
                                                {QStringLiteral("down"), Qt::Key_Down},
                                                {QStringLiteral("left"), Qt::Key_Left},
                                                {QStringLiteral("right"), Qt::Key_Right},
                                                {QStringLiteral("return"), Qt::Key_Return}};
    // An unknown step fails the test and ends this function, but the caller goes on with its next
    // line.
    for (const QString &step : steps) {
        if (keys.contains(step))
            QTest::keyClick(widget, keys.value(step));
        else if (step == QLatin1String("click"))
            QTest::mouseClick(widget, Qt::LeftButton);
        else if (step == QLatin1String("click top"))
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() / 2, 1));
        else if (step == QLatin1String("wheel up"))
            wheel(widget, 120);
        else if (step == QLatin1String("wheel down"))
            wheel(widget, -120);
        else if (step.startsWith(QLatin1String("type ")))
            QTest::keyClicks(widget, step.mid(5));
        else if (step == QLatin1String("leave"))
            leaveEdits();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

QStringList StripBench::sends() const
{
    // The anchor keeps the lines that begin with "send " in their order, so entry n belongs to
    // frame n.
    return log.filter(QRegularExpression(QStringLiteral("^send ")));
}

void StripBench::clear()
{
    // Both lists are emptied together, or the sends and the frames would no longer pair up by
    // index.
    log.clear();
    frames.clear();
}

void StripBench::connectStrip(ChannelWindows *strip)
{
    connect(strip, &ChannelWindows::SigSwitchWid, this,
            [this](int channel) { log << QStringLiteral("switch %1").arg(channel); });
    connect(strip, &ChannelWindows::SigOutPut, this, [this](int channel) {
        log << QStringLiteral("output %1").arg(channel);
        // Strips were appended in channel order, so the index is the channel. Those at or past
        // channelCount are left as they are.
        for (ChannelWindows *shown : qAsConst(strips)) {
            const int index = strips.indexOf(shown);
            if (index < channelCount)
                shown->initCH(index);
        }
    });
    connect(strip, &ChannelWindows::SigLinkData, this, [this](int part, int channel) {
        log << QStringLiteral("link %1 %2").arg(part).arg(channel);
        // The request is logged in any case, but a channel below 0 or beyond the bench has no
        // strip to refresh.
        if (channel >= 0 && channel < strips.size())
            strips[channel]->upDataCH(part);
    });
    connect(strip, &ChannelWindows::sigSwitchFocus, this, [this](int id, bool forward) {
        log << QStringLiteral("focus %1 %2").arg(id).arg(forward ? "forward" : "back");
    });
    connect(strip, &ChannelWindows::sigSenderData, this,
            [this](int type, int reply, int command, int sub, int channel, int value, int extra, int spare) {
                log << QStringLiteral("send %1 %2 %3 %4 %5 %6 %7 %8")
                           .arg(type)
                           .arg(reply)
                           .arg(command)
                           .arg(sub)
                           .arg(channel)
                           .arg(value)
                           .arg(extra)
                           .arg(spare);
                // Built inside the emit: a strip that sent before storing its new value would
                // leave the old one in this frame.
                frames << AllData::buildFrame(command, sub, channel, value, extra, spare);
            });
}

namespace Expected {

QString sent(int subCommand, int channel, int value, int extra)
{
    // A level of 57 on channel 2 reads "send 0 255 1 0 2 57 255 255", with the default 255 as
    // extra.
    return QStringLiteral("send 0 255 1 %1 %2 %3 %4 255").arg(subCommand).arg(channel).arg(value).arg(extra);
}

QString levelSent(int channel, int level)
{
    return sent(0, channel, level);
}

QString muteSent(int channel, int value)
{
    return sent(1, channel, value);
}

QString delaySent(int channel, int delay)
{
    // The delay is split into high and low byte: 300 is sent as 1 and 44, since 256 + 44 = 300.
    return sent(4, channel, delay / 256, delay % 256);
}

QString syncSent(int channel, int member)
{
    return QStringLiteral("send 0 255 22 3 %1 %2 255 255").arg(channel).arg(member);
}

QByteArray levelFrame(int channel, int level)
{
    // The request carries the level whole, but the frame carries tens and units apart: 57 becomes
    // 5 at place 2 and 7 at place 3.
    return CommandFrames::channelSetting(channel, {{2, level / 10}, {3, level % 10}});
}

QByteArray delayFrame(int channel, int delay)
{
    return CommandFrames::channelSetting(channel, {{4, delay / 256}, {5, delay % 256}});
}

const QString MuteLook = QStringLiteral(
    "border: 0px;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(243, 73, 73, 255),stop: "
    "0.25 rgba(226, 63, 63, 255), stop: 0.5 rgba(213, 56, 56, 255), stop: 0.75 rgba(196, 46, 46, 255), stop: 1 "
    "rgba(179, 36, 36, 255));");
// Built from MuteLook, which must stay above it: globals of one file are initialised from top to
// bottom.
const QString ActiveLook = MuteLook + QStringLiteral("color: rgb(255, 255, 255);");

} // namespace Expected

namespace OutputMenu {

QMenu *mainMenu(const ChannelWindows &strip)
{
    return strip.findChild<QPushButton *>(QStringLiteral("pushButton_Menu"))->menu();
}

QList<QMenu *> subMenus(const ChannelWindows &strip)
{
    QList<QMenu *> menus;
    for (QAction *action : mainMenu(strip)->actions()) {
        if (action->menu())
            menus << action->menu();
    }
    return menus;
}

QList<QAction *> entriesOf(const QMenu *menu)
{
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        // Separators and submenus are left out, so an index counts only the entries a user can
        // choose.
        if (!action->isSeparator() && !action->menu())
            entries << action;
    }
    return entries;
}

QAction *entry(const ChannelWindows &strip, int code)
{
    // Submenu by submenu, in the order the user sees them.
    static const QList<QList<int>> codes = {
        {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 25, 14, 15}, {16, 26, 17, 18},
        {19, 20, 21},       {22, 23, 24},          {27, 28, 29, 30}, {31, 32, 33, 34},
    };
    // Code 0 is in no submenu; it is the first plain entry of the main menu itself.
    if (code == 0)
        return entriesOf(mainMenu(strip)).value(0);
    const QList<QMenu *> menus = subMenus(strip);
    for (int menu = 0; menu < codes.size(); ++menu) {
        // Code 25 is found in the third list at index 1, so it is the second entry of the third
        // submenu. A code in no list gives null.
        const int index = codes[menu].indexOf(code);
        if (index >= 0)
            return entriesOf(menus.value(menu)).value(index);
    }
    return nullptr;
}

} // namespace OutputMenu

bool showsPicture(const QIcon &icon, const QString &resource)
{
    // Two empty images compare equal, so an absent icon would otherwise match a resource that
    // gives no picture.
    if (icon.isNull())
        return false;
    const QSize size(12, 12);
    // An icon does not tell which file it came from, so both are drawn at one size and compared
    // pixel by pixel.
    return icon.pixmap(size).toImage() == QIcon(resource).pixmap(size).toImage();
}
