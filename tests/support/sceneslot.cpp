#include "sceneslot.h"

namespace {

// What tells the device's own layout, in its first version, from any other bytes.
const QByteArray Signature = QByteArrayLiteral("MIROVA SCENE 1");
// As the device's name reply carries a name.
constexpr int NameBytes = 14;

class Writer
{
public:
    template <typename Field>
    void byte(const Field &field)
    {
        bytes.append(char(field));
    }
    template <typename Field>
    void word(const Field &field)
    {
        bytes.append(char(field >> 8));
        bytes.append(char(field));
    }

    QByteArray bytes;
};

class Reader
{
public:
    Reader(const QByteArray &bytes, int at)
        : m_bytes(bytes)
        , m_at(at)
    {
    }
    template <typename Field>
    void byte(Field &field)
    {
        field = Field(next());
    }
    template <typename Field>
    void word(Field &field)
    {
        const int high = next();
        field = Field(high << 8 | next());
    }

private:
    int next() { return quint8(m_bytes.at(m_at++)); }

    const QByteArray &m_bytes;
    int m_at;
};

// The one layout both ways: a writer takes each field in turn, a reader fills it.
template <typename Coder, typename State>
void code(Coder &coder, State &state)
{
    for (auto *setting : {&state.linkMode, &state.gateValue, &state.dynamicBass, &state.workMode, &state.mainSrcDec,
                          &state.bridgeMode, &state.mainSource, &state.mixSource})
        coder.byte(*setting);
    for (auto &channel : state.channels) {
        coder.word(channel.level);
        coder.byte(channel.mute);
        coder.byte(channel.phase);
        coder.word(channel.delay);
        coder.byte(channel.position);
        coder.word(channel.hpFreq);
        coder.byte(channel.hpSlope);
        coder.byte(channel.hpType);
        coder.word(channel.lpFreq);
        coder.byte(channel.lpSlope);
        coder.byte(channel.lpType);
        for (auto &level : channel.mix)
            coder.byte(level);
        for (int band = 0; band < BandCount; ++band) {
            coder.word(channel.bandFreq[band]);
            coder.word(channel.bandQ[band]);
            coder.byte(channel.bandGain[band]);
        }
        coder.byte(channel.sync);
        coder.byte(channel.eqState);
        coder.byte(channel.eqMode);
    }
}

} // namespace

QByteArray SceneSlot::encode(const DeviceState &state, const QString &name)
{
    Writer writer;
    code(writer, state);
    const QByteArray nameBytes = DeviceState::gbkOf(name).left(NameBytes).leftJustified(NameBytes, '\0');
    QByteArray bytes = Signature + nameBytes + writer.bytes;
    // A damaged slot is told by its sum.
    const quint16 sum = qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
    bytes.append(char(sum >> 8));
    bytes.append(char(sum));
    return bytes.leftJustified(Bytes, '\0');
}

bool SceneSlot::decode(const QByteArray &bytes, DeviceState &state, QString &name)
{
    if (bytes.size() != Bytes || !bytes.startsWith(Signature))
        return false;
    const QString decodedName = DeviceState::nameOf(bytes.mid(Signature.size(), NameBytes));
    DeviceState decoded = state;
    Reader reader(bytes, Signature.size() + NameBytes);
    code(reader, decoded);
    // Bytes the device did not write, or that were damaged, read back as something else.
    if (encode(decoded, decodedName) != bytes)
        return false;
    state = decoded;
    name = decodedName;
    return true;
}
