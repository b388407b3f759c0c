/*
 * Prepares a firmware image for sending: pads it, cuts it into chunks and reads the version text
 * at the model marker. chunks() cuts whatever it is given, so filled() has to run first if the
 * last chunk is to be whole.
 */
#include "firmwareimage.h"

#include "protocol.h"

#include <QString>
#include <QTextCodec>

namespace {

// The marker and the six bytes after it.
constexpr int VersionLength = 12;

QByteArray modelMarker()
{
    const QString model = QString::fromLatin1(ModelName);
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // For these ASCII characters the GBK bytes are the characters themselves.
    return gbk ? gbk->fromUnicode(model) : model.toLatin1();
}

} // namespace

int FirmwareImage::fillFor(int size)
{
    const int remainder = size % FillBlockSize;
    // 1000 bytes leave a remainder of 232 and need 24 more, giving 1024 bytes or eight chunks; an
    // empty image needs none.
    return remainder == 0 ? 0 : FillBlockSize - remainder;
}

QByteArray FirmwareImage::filled(const QByteArray &image)
{
    QByteArray filled = image;
    filled.append(fillFor(image.size()), char(0xFF));
    return filled;
}

QList<QByteArray> FirmwareImage::chunks(const QByteArray &filled)
{
    QList<QByteArray> chunks;
    chunks.reserve(filled.size() / ChunkSize + 1);
    for (int offset = 0; offset < filled.size(); offset += ChunkSize)
        chunks.append(filled.mid(offset, ChunkSize));
    return chunks;
}

bool FirmwareImage::targetVersion(const QByteArray &image, QByteArray &version)
{
    static const QByteArray marker = modelMarker();
    const int at = image.indexOf(marker);
    if (at < 0)
        return false;
    // mid() stops at the end of the image, so a marker close to the end yields a shorter text.
    version = image.mid(at, VersionLength);
    const int zero = version.indexOf('\0');
    if (zero >= 0)
        version.truncate(zero);
    return true;
}
