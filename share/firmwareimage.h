#ifndef FIRMWAREIMAGE_H
#define FIRMWAREIMAGE_H

#include <QByteArray>
#include <QList>

// A firmware image as the device takes it: filled up with 0xFF to a multiple of 256 bytes and
// cut into chunks of 128. Only an image with the model's marker is meant for this device.
class FirmwareImage
{
public:
    FirmwareImage() = delete;

    static constexpr int FillBlockSize = 256;
    static constexpr int ChunkSize = 128;

    // The fill bytes an image of `size` bytes needs.
    static int fillFor(int size);
    static QByteArray filled(const QByteArray &image);
    static QList<QByteArray> chunks(const QByteArray &filled);
    // False for an image without the marker; otherwise the version text it carries, from the
    // marker on, up to twelve bytes or a zero byte.
    static bool targetVersion(const QByteArray &image, QByteArray &version);
};

#endif // FIRMWAREIMAGE_H
