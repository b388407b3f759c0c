#ifndef DEVICESTATE_H
#define DEVICESTATE_H

#include "share/alldata.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One output (or the master) as the device holds it.
struct DeviceChannel
{
    int level = 0; // outputs 0..600, the master's volume 0..66
    quint8 mute = 0;
    quint8 phase = 0;
    quint16 delay = 0;
    quint8 position = 0;
    quint16 hpFreq = 0;
    quint16 lpFreq = 0;
    quint8 hpSlope = 0;
    quint8 hpType = 0;
    quint8 lpSlope = 0;
    quint8 lpType = 0;
    quint8 mix[16] = {};
    quint16 bandFreq[BandCount] = {};
    quint16 bandQ[BandCount] = {}; // as the device sends it: Q times 1000
    quint8 bandGain[BandCount] = {};
    quint8 sync = 0;
    quint8 eqState = 0;
    quint8 eqMode = 0;

    // The channel as the device would hold a record of the window's model.
    static DeviceChannel of(const ChannelRecord &record);
};

// Everything the device reports in a load of its data, and the replies it loads with. After a
// load the window's model must equal it field by field; setting commands change it as they
// change the device.
class DeviceState
{
public:
    // The device as the window's defaults describe it, model 2.
    DeviceState();
    // Every loaded field drawn from the seed, within what the device reports.
    static DeviceState seeded(quint32 seed);
    // The device as a person would set it in a car: speaker positions with their crossovers,
    // levels, delays and gentle equaliser curves, a few outputs muted or inverted, named scenes.
    static DeviceState plausible();

    // Records 0..15 the outputs, 16 the master; the master loads only its channel block.
    DeviceChannel channels[ChannelRecordCount];
    int modelIndex = 2;
    QByteArray modelText = "KV-40M";
    int linkMode = 0;
    int gateValue = 60;
    int dynamicBass = 0;
    int workMode = 1;
    int mainSrcDec = 0;
    int bridgeMode = 0;
    int mainSource = 4;
    int mixSource = 254;
    QString sceneNames[SceneCount];

    // The answer to the model check.
    QByteArray modelReply() const;
    // The data replies of load phase 1, 2 or 3 in the order the device sends them, without
    // the phase's end.
    QList<QByteArray> phaseReplies(int phase) const;
    static QByteArray phaseEnd(int phase);
    // A scene name's bytes as the device keeps them: GBK up to a zero byte.
    static QString nameOf(const QByteArray &bytes);
    static QByteArray gbkOf(const QString &name);
    // Whether a reply is one of those its phase's request counts.
    static bool countsInPhase(const QByteArray &payload, int phase);

    // A setting command as the device takes it; false for a frame that changes nothing here.
    // The link's mode 1 or 2 copies each left/right pair of outputs the way the mode names.
    bool apply(const QByteArray &frame);

    // What a comparison covers. Load: every field of the model, those no reply writes held to
    // the window's defaults. DeviceData: only what the device holds. DeviceDataWithoutEqState:
    // that without the equaliser state, which only the device's replies bring to the model.
    enum class Compared { Load, DeviceData, DeviceDataWithoutEqState };
    // Where the window's model differs from this state, one line per field.
    QStringList differencesFromModel(Compared compared = Compared::Load) const;

private:
    QByteArray channelBlock(int record) const;
    void applyChannelBlock(int record, const QByteArray &fields);
    // The outputs the model shows.
    int outputs() const;
    void copyLinkedPairs(bool leftToRight);
};

#endif // DEVICESTATE_H
