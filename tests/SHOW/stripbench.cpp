#include "stripbench.h"

#include "SHOW/channelwindows.h"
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
    resize(93 * count + neighbour->sizeHint().width(), 218);
    for (int channel = 0; channel < count; ++channel) {
        strips[channel]->initCH(channel);
        strips[channel]->setTextUI();
    }
}

// Closing the window takes the focus from an edit, which reports once more: nobody listens by then.
StripBench::~StripBench()
{
    for (ChannelWindows *strip : qAsConst(strips))
        disconnect(strip, nullptr, this, nullptr);
}

void StripBench::resetModel()
{
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
    languageIndex = 0;
    AllData::setLanguageTexts();
    delayUnit = 0;
    linkMode = 0;
    bridgeMode = 0;
    channelCount = 10;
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

QStringList StripBench::sends() const
{
    return log.filter(QRegularExpression(QStringLiteral("^send ")));
}

void StripBench::clear()
{
    log.clear();
    frames.clear();
}

void StripBench::connectStrip(ChannelWindows *strip)
{
    connect(strip, &ChannelWindows::SigSwitchWid, this,
            [this](int channel) { log << QStringLiteral("switch %1").arg(channel); });
    connect(strip, &ChannelWindows::SigOutPut, this, [this](int channel) {
        log << QStringLiteral("output %1").arg(channel);
        for (ChannelWindows *shown : qAsConst(strips)) {
            const int index = strips.indexOf(shown);
            if (index < channelCount)
                shown->initCH(index);
        }
    });
    connect(strip, &ChannelWindows::SigLinkData, this, [this](int part, int channel) {
        log << QStringLiteral("link %1 %2").arg(part).arg(channel);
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
                frames << AllData::buildFrame(command, sub, channel, value, extra, spare);
            });
}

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
    if (code == 0)
        return entriesOf(mainMenu(strip)).value(0);
    const QList<QMenu *> menus = subMenus(strip);
    for (int menu = 0; menu < codes.size(); ++menu) {
        const int index = codes[menu].indexOf(code);
        if (index >= 0)
            return entriesOf(menus.value(menu)).value(index);
    }
    return nullptr;
}

} // namespace OutputMenu

bool showsPicture(const QIcon &icon, const QString &resource)
{
    if (icon.isNull())
        return false;
    const QSize size(12, 12);
    return icon.pixmap(size).toImage() == QIcon(resource).pixmap(size).toImage();
}
