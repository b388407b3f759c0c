#ifndef OUTPUTPANELS_H
#define OUTPUTPANELS_H

#include "devicesimulator.h"

#include "chart/ctouchviewpeq.h"
#include "share/alldata.h"

#include <QImage>
#include <QList>

// What the crossover and output tests share: the device brought level with the model, and the
// curve view's own copies of channels read back through what it draws.
namespace OutputPanels {

// The device takes every field of the model that the panels change, so that afterwards each
// difference between the two is one the window made.
inline void syncDeviceWithModel(DeviceSimulator &device)
{
    DeviceState state = device.state();
    for (int ch = 0; ch < ChannelRecordCount; ++ch)
        state.channels[ch] = DeviceChannel::of(channelData[ch]);
    state.linkMode = linkMode;
    state.bridgeMode = bridgeMode;
    state.workMode = workMode;
    state.mainSource = mainSource;
    state.mixSource = mixSource;
    device.serve(state);
}

// Whether the view's copies of these channels draw their curves as the records would: drawn
// once as they are, once after the copies were taken from the records again.
inline bool viewCopiesMatchRecords(CTouchViewPEQ *view, const QList<int> &channels)
{
    // No point chosen: its pulsing halo would differ from one drawing to the next.
    view->setCurrentBand(CTouchViewPEQ::NoPoint);
    QList<int32_t> shown;
    for (int ch : channels) {
        shown << channelData[ch].showCurve;
        channelData[ch].showCurve = 1;
    }
    view->upData();
    const QImage drawn = view->grab().toImage();
    for (int ch : channels)
        view->setCHData(&channelData[ch].curve, ch);
    view->upData();
    const QImage expected = view->grab().toImage();
    for (int i = 0; i < channels.size(); ++i)
        channelData[channels.at(i)].showCurve = shown.at(i);
    view->upData();
    return drawn == expected;
}

} // namespace OutputPanels

#endif // OUTPUTPANELS_H
