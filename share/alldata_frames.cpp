#include "alldata.h"
#include "debugpos.h"

#include <QTextCodec>

namespace {

constexpr char Unchanged = char(0xFF);
constexpr int SceneNameBytes = 14;
constexpr int BlockDataBytes = 50;

char low8(int value)
{
    return char(value & 0xFF);
}

void appendWord(QByteArray &body, int value)
{
    body.append(low8(value / 256));
    body.append(low8(value));
}

// Logs a number that would index outside the model.
bool inModel(int number, int count)
{
    if (number >= 0 && number < count)
        return true;
    DEBUG_POS << "AllData::buildFrame Error:" << number;
    return false;
}

// Commands 0x01 and 0x02: fourteen fields after the channel, positions counted from the command byte.
void appendChannelFields(QByteArray &body, int subCommand, int value, int extra)
{
    QByteArray fields(14, Unchanged);
    const auto put = [&fields](int position, int byte) { fields[position - 2] = low8(byte); };
    switch (subCommand) {
    case 0:
        put(2, value / 10);
        put(3, value % 10);
        break;
    case 4:
        put(4, value);
        put(5, extra);
        break;
    case 16:
        put(6, value);
        put(7, extra);
        break;
    case 14:
        put(8, value);
        break;
    case 17:
        put(9, value);
        break;
    case 15:
        put(10, value);
        put(11, extra);
        break;
    case 13:
        put(12, value);
        break;
    case 18:
        put(13, value);
        break;
    case 2:
        put(14, value);
        break;
    case 1:
    case 5:
        put(15, value);
        break;
    default:
        return;
    }
    body.append(fields);
}

// Commands 0x10 and 0x11; false when the channel lies outside the model.
bool appendRouting(QByteArray &body, int subCommand, int channel, int value)
{
    switch (subCommand) {
    case 19:
        body.append(char(0xF1));
        if (value == 0) {
            body.append(low8(mainSource));
            body.append(Unchanged);
        } else if (value == 1) {
            body.append(Unchanged);
            body.append(low8(mixSource));
        }
        return true;
    case 22: {
        if (!inModel(channel, ChannelRecordCount))
            return false;
        body.append(char(0x00));
        body.append(low8(channel));
        QByteArray levels(10, Unchanged);
        if (value >= 0 && value < 10)
            levels[value] = char(channelData[channel].mix[value]);
        body.append(levels);
        return true;
    }
    case 21: {
        if (!inModel(channel, ChannelRecordCount))
            return false;
        body.append(char(0x01));
        body.append(low8(channel));
        // Inputs 13, 14, 15, 16, 11, 12 in this order.
        static constexpr int inputs[6] = {12, 13, 14, 15, 10, 11};
        for (int input : inputs)
            body.append(input == value ? char(channelData[channel].mix[input]) : Unchanged);
        return true;
    }
    default:
        return true;
    }
}

// Command 0x20; false when the channel or band lies outside the model.
bool appendBand(QByteArray &body, int subCommand, int channel, int band)
{
    if (subCommand < 6 || subCommand > 9)
        return true;
    if (!inModel(channel, ChannelRecordCount) || !inModel(band, BandCount))
        return false;
    const CurveBlock &curve = channelData[channel].curve;
    const int q = AllData::qIndexToDeviceQ(curve.qIndex[band]);
    const bool frequency = subCommand == 6 || subCommand == 9;
    const bool quality = subCommand == 6 || subCommand == 8;
    const bool gain = subCommand == 6 || subCommand == 7;

    body.append(low8(channel));
    body.append(low8(band));
    if (frequency)
        appendWord(body, curve.freq[band]);
    else
        body.append(2, Unchanged);
    if (quality)
        appendWord(body, q);
    else
        body.append(2, Unchanged);
    body.append(gain ? char(curve.gain[band]) : Unchanged);
    return true;
}

// Command 0x42: one device setting among eleven places.
void appendDeviceSetting(QByteArray &body, int subCommand, int value)
{
    int index = -1;
    int content = value;
    switch (subCommand) {
    case 31:
        index = 0;
        break;
    case 28:
        index = 3;
        break;
    case 24:
        index = 4;
        break;
    case 25:
        index = 5;
        content = dynamicBass;
        break;
    case 27:
        index = 6;
        content = workMode;
        break;
    case 23:
        index = 7;
        content = mainSrcDec;
        break;
    case 5:
        index = 8;
        break;
    case 26:
        index = 10;
        content = bridgeMode;
        break;
    default:
        return;
    }
    QByteArray settings(11, Unchanged);
    settings[index] = low8(content);
    body.append(settings);
}

QByteArray gbkBytes(const QString &text)
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    if (!gbk) {
        DEBUG_POS << "GBK codec missing, scene name sent as UTF-8";
        return text.toUtf8();
    }
    return gbk->fromUnicode(text);
}

// Command 0x45; false when the scene lies outside the model.
bool appendSceneName(QByteArray &body, int scene)
{
    if (!inModel(scene, SceneCount))
        return false;
    body.append(low8(scene));
    QByteArray name = gbkBytes(sceneNames[scene]);
    // A longer name goes out whole.
    if (name.size() < SceneNameBytes)
        name.append(SceneNameBytes - name.size(), '\0');
    body.append(name);
    return true;
}

// Commands 0x50 and 0x51: the address of scene block v (84 blocks per scene).
void appendBlockAddress(QByteArray &body, int block)
{
    body.append(low8(block / 84));
    body.append(char(0x00));
    body.append(low8((block / 4) % 21));
    body.append(char(0x00));
    body.append(low8(block % 4));
}

// Takes the next block of scene data off the front of transferBlock, padded with FF.
void appendTransferData(QByteArray &body)
{
    QByteArray data = transferBlock.left(BlockDataBytes);
    transferBlock.remove(0, data.size());
    data.append(BlockDataBytes - data.size(), Unchanged);
    body.append(data);
}

QByteArray frameBody(int command, int subCommand, int channel, int value, int extra)
{
    const QByteArray commandOnly(1, low8(command));
    QByteArray body = commandOnly;
    switch (command) {
    case 0x01:
    case 0x02:
        body.append(channel == MasterChannel ? char(0xF0) : low8(channel));
        appendChannelFields(body, subCommand, value, extra);
        break;
    case 0x10:
    case 0x11:
        if (!appendRouting(body, subCommand, channel, value))
            return commandOnly;
        break;
    case 0x16:
        if (subCommand == 3) {
            body.append(low8(channel));
            body.append(Unchanged);
            body.append(low8(value));
        }
        break;
    case 0x20:
        if (!appendBand(body, subCommand, channel, value))
            return commandOnly;
        break;
    case 0x40:
        body.append(char(0x02));
        break;
    case 0x42:
        appendDeviceSetting(body, subCommand, value);
        break;
    case 0x44:
        if (subCommand == 10 || subCommand == 12) {
            body.append(low8(channel));
            body.append(subCommand == 10 ? low8(value) : Unchanged);
            body.append(subCommand == 12 ? low8(value) : Unchanged);
        }
        break;
    case 0x45:
        if (!appendSceneName(body, value))
            return commandOnly;
        break;
    case 0x46:
        body.append(low8(value));
        body.append(low8(extra));
        break;
    case 0x50:
        appendBlockAddress(body, value);
        appendTransferData(body);
        break;
    case 0x51:
        appendBlockAddress(body, value);
        break;
    case 0x5A:
        if (subCommand == 30)
            body.append(low8(value));
        else if (subCommand == 29)
            body.append(low8(value + 17));
        break;
    case 0x90:
        body.append(low8(value));
        break;
    case 0xF0:
        body.append(low8(value));
        if (value == 1)
            body.append("\xF1\xFF", 2);
        else if (value == 3)
            body.append("\xF1\xA0", 2);
        else
            body.append(2, Unchanged);
        break;
    default:
        break;
    }
    return body;
}

} // namespace

QByteArray AllData::buildFrame(int command, int subCommand, int channel, int value, int extra, int)
{
    const QByteArray body = frameBody(command, subCommand, channel, value, extra);
    const char length = low8(body.size());
    int sum = static_cast<unsigned char>(length);
    for (char byte : body)
        sum += static_cast<unsigned char>(byte);

    QByteArray frame("\xAA\xA8", 2);
    frame.append(length);
    frame.append(body);
    frame.append(low8(sum));
    return frame;
}

QByteArray AllData::replyKey(int replyId)
{
    QByteArray key("\x55\xA8", 2);
    key.append(low8(replyId));
    return key;
}
