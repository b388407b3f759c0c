#ifndef MODELSNAPSHOT_H
#define MODELSNAPSHOT_H

#include "share/alldata.h"

#include <QString>

// Everything a device reply can write into the model, to compare before and after.
struct ModelSnapshot
{
    ChannelRecord records[ChannelRecordCount];
    // linkMode, gateValue, dynamicBass, workMode, mainSrcDec, bridgeMode, mainSource, mixSource.
    int settings[8];
    QString names[SceneCount];
    QString deviceVersion;
    QString deviceModelText;

    static ModelSnapshot take();
    // The first part that differs, or nothing.
    QString differenceFrom(const ModelSnapshot &other) const;
};

#endif // MODELSNAPSHOT_H
