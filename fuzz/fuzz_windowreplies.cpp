// The whole road of a reply in the loaded window: the decoder, then what the window shows and
// does with it. Input as for the decoder's own target: payloads, each after a byte that gives its
// length (cut to 127, the most one frame holds), as the link delivers them.
#include "fuzzsession.h"
#include "loadedwindow.h"

#include "share/alldata.h"
#include "share/payload.h"
#include "share/protocol.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int MaxPayload = 127;

LoadedWindow *loaded = nullptr;

// The model as the load left it; every input starts from it.
struct LoadedModel
{
    ChannelRecord channels[ChannelRecordCount];
    int workMode, bridgeMode, linkMode, mainSource, mixSource, mainSrcDec, gateValue, dynamicBass;

    void take()
    {
        std::copy(std::begin(channelData), std::end(channelData), channels);
        workMode = ::workMode;
        bridgeMode = ::bridgeMode;
        linkMode = ::linkMode;
        mainSource = ::mainSource;
        mixSource = ::mixSource;
        mainSrcDec = ::mainSrcDec;
        gateValue = ::gateValue;
        dynamicBass = ::dynamicBass;
    }
    void restore() const
    {
        std::copy(std::begin(channels), std::end(channels), channelData);
        ::workMode = workMode;
        ::bridgeMode = bridgeMode;
        ::linkMode = linkMode;
        ::mainSource = mainSource;
        ::mixSource = mixSource;
        ::mainSrcDec = mainSrcDec;
        ::gateValue = gateValue;
        ::dynamicBass = dynamicBass;
    }
} loadedModel;

// Replies that start the device's next exchange (the load's phases, a scene's recall or store,
// the reload after a reset, the link closed on a wrong model) wait for it in real time, hundreds
// of milliseconds an input; the model check and the load's end are decoded by every load.
// Those too short to act are fed.
bool startsExchange(const QByteArray &payload)
{
    const Payload reply(payload);
    const int size = reply.size();
    const int second = reply.byte(1);
    switch (reply.byte(0)) {
    case Reply::ModelCheck:
        return size >= ReplyLength::ModelCheck;
    case Reply::PhaseEnd:
        return size >= ReplyLength::PhaseEnd && second >= LoadPhase::ChannelBlocks && second <= LoadPhase::Bands;
    case Reply::Settings:
        return size >= ReplyLength::Settings
               && (second < SceneCount || (second >= StoredSceneEvent && second < StoredSceneEvent + SceneCount));
    case Reply::ResetDone:
        return second == 0;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    loaded = new LoadedWindow;
    if (!loaded->start()) {
        std::fprintf(stderr, "the window did not load from the simulated device\n");
        std::exit(1);
    }
    // Hidden: what an input changes is set into the widgets, not painted.
    loaded->window().hide();
    FuzzSession::ready();
    loadedModel.take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    loadedModel.restore();
    const QByteArray input = FuzzSession::bytes(data, size);
    MainWindowProbe &probe = loaded->probe();
    for (int at = 0; at < input.size();) {
        const int length = std::min(quint8(input.at(at)) & MaxPayload, input.size() - at - 1);
        const QByteArray payload = input.mid(at + 1, length);
        at += 1 + length;
        if (!startsExchange(payload))
            probe.communicationData(payload);
    }
    // What the window sent meanwhile is answered; messages shown are answered and forgotten.
    QApplication::processEvents();
    loaded->dialogs().clear();
    return 0;
}
