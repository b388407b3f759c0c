#include "scenename.h"

#include "debugpos.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

namespace {

QTextCodec *gbk()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// Bytes 0x81 to 0xFE open a two-byte code; every other byte stands alone.
bool opensPair(char byte)
{
    const auto value = quint8(byte);
    return value >= 0x81 && value <= 0xFE;
}

// The codec drops a lead byte that nothing follows, as if the device did not hold it.
bool endsInLeadByte(const QByteArray &bytes)
{
    int at = 0;
    while (at < bytes.size())
        at += opensPair(bytes.at(at)) ? 2 : 1;
    return at > bytes.size();
}

} // namespace

QByteArray SceneName::encode(const QString &name)
{
    if (!gbk()) {
        DEBUG_POS << "GBK codec missing, scene name sent as UTF-8";
        return name.toUtf8();
    }
    return gbk()->fromUnicode(name);
}

QString SceneName::decode(const QByteArray &field)
{
    QByteArray bytes = field;
    bytes.replace('\0', QByteArray());
    if (!gbk()) {
        DEBUG_POS << "GBK codec missing, scene name read as UTF-8";
        return QString::fromUtf8(bytes);
    }
    QString name = gbk()->toUnicode(bytes);
    if (endsInLeadByte(bytes))
        name.append(QChar(QChar::ReplacementCharacter));
    return name;
}

// Characters such as ä or an emoji have no GBK code: the codec sends '?' for them.
SceneName::Fault SceneName::faultOf(const QString &name)
{
    QTextCodec::ConverterState state;
    const int bytes = gbk() ? gbk()->fromUnicode(name.constData(), name.size(), &state).size()
                            : name.toUtf8().size();
    // Told first, so every name over the limit is refused as it always was.
    if (bytes > MaxBytes)
        return Fault::TooLong;
    // A high surrogate at the end (an emoji cut by the edit's limit) waits in the state for its
    // other half and is counted nowhere; the name command would drop it.
    const bool cutPair = !name.isEmpty() && name.back().isHighSurrogate();
    return state.invalidChars > 0 || cutPair ? Fault::Unstorable : Fault::None;
}
