#include "modelsnapshot.h"

#include <algorithm>
#include <cstring>
#include <iterator>

ModelSnapshot ModelSnapshot::take()
{
    ModelSnapshot model;
    std::memcpy(static_cast<void *>(model.records), channelData, sizeof channelData);
    const int settings[8] = {linkMode, gateValue, dynamicBass, workMode, mainSrcDec, bridgeMode, mainSource, mixSource};
    std::copy(std::begin(settings), std::end(settings), model.settings);
    std::copy(std::begin(sceneNames), std::end(sceneNames), model.names);
    model.deviceVersion = ::deviceVersion;
    model.deviceModelText = ::deviceModelText;
    return model;
}

QString ModelSnapshot::differenceFrom(const ModelSnapshot &other) const
{
    for (int ch = 0; ch < ChannelRecordCount; ++ch) {
        if (std::memcmp(&records[ch], &other.records[ch], sizeof(ChannelRecord)) != 0)
            return QStringLiteral("record %1").arg(ch);
    }
    if (!std::equal(std::begin(settings), std::end(settings), other.settings))
        return QStringLiteral("settings");
    if (!std::equal(std::begin(names), std::end(names), other.names))
        return QStringLiteral("scene names");
    if (deviceVersion != other.deviceVersion || deviceModelText != other.deviceModelText)
        return QStringLiteral("device texts");
    return QString();
}
