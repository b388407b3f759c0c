// The reply frame reader fed raw read streams, as hid_read hands them over.
// Input: one byte that sets the read size (1 to 64), then the stream, cut into reads of that size.
#include "devicesimulator.h"
#include "fuzzsession.h"

#include "share/protocol.h"
#include "share/replyframereader.h"

namespace {

constexpr int ReportSize = 64;
constexpr int HeaderBytes = 1;
// Enough to finish any frame a stream has begun: the longest is 131 bytes.
const QByteArray Pause(131, '\0');
const QByteArray FirstAfterPause = DeviceSimulator::replyFrame(QByteArray::fromHex("7e01"));
const QByteArray SecondAfterPause = DeviceSimulator::replyFrame(QByteArray::fromHex("7e02"));

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    FuzzSession::ready();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HeaderBytes)
        return 0;
    const int readSize = 1 + data[0] % ReportSize;
    const QByteArray stream = FuzzSession::bytes(data + HeaderBytes, size - HeaderBytes);
    const QByteArray head(Protocol::ReplyHead, Protocol::HeadBytes);

    // A reader of its own per input: nothing of the one before is left in its buffer.
    ReplyFrameReader reader;
    QByteArray lastKey;
    QByteArray lastPayload;
    const auto frameKey = [&](const QByteArray &key) {
        if (key.size() != 3 || !key.startsWith(head))
            FuzzSession::fail("a key that is no frame's");
        lastKey = key;
    };
    // The link thread acknowledges by the key: a payload comes right after its own frame's.
    const auto payload = [&](const QByteArray &bytes) {
        if (bytes.isEmpty() || bytes.size() > 127 || lastKey != head + bytes.at(0))
            FuzzSession::fail("a payload that did not follow its own frame's key");
        lastKey.clear();
        lastPayload = bytes;
    };
    for (int at = 0; at < stream.size(); at += readSize)
        reader.feed(stream.mid(at, readSize), frameKey, payload);

    // Whatever the stream left behind, the reader takes new frames after a pause. The first may
    // repeat the stream's last frame; the second repeats nothing.
    reader.feed(Pause, frameKey, payload);
    reader.feed(FirstAfterPause, frameKey, payload);
    lastPayload.clear();
    reader.feed(SecondAfterPause, frameKey, payload);
    if (lastPayload != SecondAfterPause.mid(3, 2))
        FuzzSession::fail("a good frame after a pause was not delivered");
    return 0;
}
