// The reply decoder fed reply payloads, each after a byte that gives its length (cut to 127, the
// most one frame holds), as the link delivers them. Every input starts from the same model. Each
// payload is decoded twice: what a reply writes comes from its bytes alone, so the second time
// must give the same outcome and leave the model as the first did. The model must stay within
// what the window can show: position codes, mutes and Q indexes in their ranges.
#include "fuzzsession.h"
#include "modelsnapshot.h"

#include "share/alldata.h"
#include "share/protocol.h"
#include "share/replydecoder.h"

#include <algorithm>

namespace {

constexpr int MaxPayload = 127;

void startModel()
{
    AllData::resetModel();
    for (ChannelRecord &record : channelData)
        AllData::setRecordDefaults(record);
    modelIndex = 2;
    channelCount = Protocol::OutputCount;
}

DecodedReply decode(const QByteArray &payload)
{
    const DecodedReply decoded = ReplyDecoder::decode(payload);
    // The window stores a scene event's settings once its wait returns.
    if (decoded.followUp == DecodedReply::RecallScene || decoded.followUp == DecodedReply::StoreScene)
        ReplyDecoder::storeSettings(payload);
    return decoded;
}

void checkModel()
{
    for (const ChannelRecord &record : channelData) {
        if (record.position > Protocol::LastPosition)
            FuzzSession::fail("a position code past the last");
        if (record.mute > 1)
            FuzzSession::fail("a mute other than 0 or 1");
        const int32_t *q = record.curve.qIndex;
        if (std::any_of(q, q + BandCount, [](int32_t index) { return index < 0 || index >= BandwidthQCount; }))
            FuzzSession::fail("a Q index outside the Q table");
    }
}

void checkOutcome(const DecodedReply &decoded)
{
    if ((decoded.shown & DecodedReply::Mute) && !isRecord(decoded.channel))
        FuzzSession::fail("a mute shown for no record");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    FuzzSession::ready();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startModel();
    const QByteArray input = FuzzSession::bytes(data, size);
    for (int at = 0; at < input.size();) {
        const int length = std::min(quint8(input.at(at)) & MaxPayload, input.size() - at - 1);
        const QByteArray payload = input.mid(at + 1, length);
        at += 1 + length;
        const DecodedReply first = decode(payload);
        checkOutcome(first);
        checkModel();
        const ModelSnapshot once = ModelSnapshot::take();
        if (!(decode(payload) == first))
            FuzzSession::fail("a second decoding gave another outcome");
        if (!ModelSnapshot::take().differenceFrom(once).isEmpty())
            FuzzSession::fail("a second decoding changed the model again");
    }
    return 0;
}
