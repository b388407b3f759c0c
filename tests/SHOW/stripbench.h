#ifndef STRIPBENCH_H
#define STRIPBENCH_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "SHOW/channelwindows.h"

class QAction;
class QLineEdit;
class QMenu;

// Strips for the first channels side by side in one window, and a stand-in for the
// main window that answers their signals at once: SigLinkData refreshes the named
// channel's strip, SigOutPut re-initialises every shown strip.
class StripBench : public QWidget
{
public:
    explicit StripBench(int count = 4);
    ~StripBench() override;

    // Every record at its defaults, language 0, unit ms, no link, ten channels.
    static void resetModel();

    // Shown and active, so the edits step by wheel.
    bool isReady();
    ChannelWindows &strip(int channel) const;
    // Hands the focus to a plain edit beside the strips.
    void leaveEdits();
    // What a user does to one widget: "click", "click top" (the fader's top end), "wheel up",
    // "wheel down", "up", "down", "left", "right", "return", "type <text>", "leave".
    void perform(QWidget *widget, const QStringList &steps);
    QLineEdit *neighbour;
    template <class Control>
    Control *control(int channel, const char *name) const
    {
        return strip(channel).findChild<Control *>(QLatin1String(name));
    }

    // Every signal of every strip, in the order they came:
    // "switch ch", "output ch", "link part ch", "focus id forward|back",
    // "send type reply command sub channel value extra spare".
    QStringList log;
    // The frame AllData::buildFrame makes of each send, when it was sent.
    QList<QByteArray> frames;
    QStringList sends() const;
    void clear();

private:
    void connectStrip(ChannelWindows *strip);

    QList<ChannelWindows *> strips;
};

// What the strips send and show, written out as the device and the form expect them.
namespace Expected {
QString sent(int subCommand, int channel, int value, int extra = 255);
QString levelSent(int channel, int level);
QString muteSent(int channel, int value);
QString delaySent(int channel, int delay);
QString syncSent(int channel, int member);
QByteArray levelFrame(int channel, int level);
QByteArray delayFrame(int channel, int delay);
extern const QString MuteLook;
extern const QString ActiveLook;
} // namespace Expected

// The output menu as the user walks it: the main menu's eight submenus and off entry.
namespace OutputMenu {
QMenu *mainMenu(const ChannelWindows &strip);
QList<QMenu *> subMenus(const ChannelWindows &strip);
// The entry of a position code, found through the submenus.
QAction *entry(const ChannelWindows &strip, int code);
QList<QAction *> entriesOf(const QMenu *menu);
} // namespace OutputMenu

// Whether a button or entry shows the picture of a resource file.
bool showsPicture(const QIcon &icon, const QString &resource);

#endif // STRIPBENCH_H
