/*
 * Copies the program's global model into a value, writes it back and names the first difference
 * between two such copies. take() and restore() walk the same table of pointers, so the settings
 * need no code of their own for each field. Neither function takes a lock.
 */
#include "modelsnapshot.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// In the order of ModelSnapshot::settings.
int *const Settings[] = {&linkMode,   &gateValue,  &dynamicBass, &workMode,      &mainSrcDec,
                         &bridgeMode, &mainSource, &mixSource,   &savedGateValue};

// Both loops below run over the table's length, so a longer table than settings would index past
// its end.
static_assert(std::size(Settings) == std::extent_v<decltype(ModelSnapshot::settings)>, "one field per setting");

} // namespace

ModelSnapshot ModelSnapshot::take()
{
    ModelSnapshot model;
    std::memcpy(static_cast<void *>(model.records), channelData, sizeof channelData);
    for (size_t i = 0; i < std::size(Settings); ++i)
        model.settings[i] = *Settings[i];
    std::copy(std::begin(sceneNames), std::end(sceneNames), model.names);
    // Inside the struct the plain name means the member; the leading colons reach the global.
    model.deviceVersion = ::deviceVersion;
    model.deviceModelText = ::deviceModelText;
    return model;
}

void ModelSnapshot::restore() const
{
    std::memcpy(static_cast<void *>(channelData), records, sizeof channelData);
    for (size_t i = 0; i < std::size(Settings); ++i)
        *Settings[i] = settings[i];
    std::copy(std::begin(names), std::end(names), sceneNames);
    ::deviceVersion = deviceVersion;
    ::deviceModelText = deviceModelText;
}

// Checks records, settings, scene names and device texts in that order and stops at the first
// mismatch: if record 3 and a setting both differ, the result is "record 3".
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
