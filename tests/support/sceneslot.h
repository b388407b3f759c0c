#ifndef SCENESLOT_H
#define SCENESLOT_H

#include "devicestate.h"

#include <QByteArray>
#include <QString>

// One scene slot's 84 blocks as the simulated device keeps them: a signature, a scene name,
// a device state in a layout of the device's own and their sum, filled up with zeros. The
// window carries the blocks without looking into them; the device reads back only bytes it
// wrote itself, undamaged.
class SceneSlot
{
public:
    SceneSlot() = delete;

    static constexpr int Bytes = 84 * 50;

    // Everything a load reports but the model, which is the device's own; the name in 14 bytes.
    static QByteArray encode(const DeviceState &state, const QString &name);
    // False for bytes of any other layout; state and name are then left as they were. The
    // state's model and scene names are kept.
    static bool decode(const QByteArray &bytes, DeviceState &state, QString &name);
};

#endif // SCENESLOT_H
