#ifndef MODELSNAPSHOT_H
#define MODELSNAPSHOT_H

#include "share/alldata.h"

#include <QString>

// Everything a device reply or an edit can write into the model, to compare before and after.
struct ModelSnapshot
{
    ChannelRecord records[ChannelRecordCount];
    // linkMode, gateValue, dynamicBass, workMode, mainSrcDec, bridgeMode, mainSource, mixSource,
    // savedGateValue.
    int settings[9];
    QString names[SceneCount];
    QString deviceVersion;
    QString deviceModelText;

    static ModelSnapshot take();
    // Writes everything taken back into the model.
    void restore() const;
    // The first part that differs, or nothing.
    QString differenceFrom(const ModelSnapshot &other) const;
    bool operator==(const ModelSnapshot &other) const { return differenceFrom(other).isEmpty(); }
};

#endif // MODELSNAPSHOT_H
