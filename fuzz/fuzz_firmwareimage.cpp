// The firmware image check fed image contents: the image filled and cut into chunks, the model's
// marker looked for. The chunks must hold the whole image filled up with 0xFF to a multiple of
// 256 bytes, and only an image with the marker may have a version, one that starts with it.
#include "fuzzsession.h"

#include "share/firmwareimage.h"
#include "share/protocol.h"

namespace {

void checkChunks(const QByteArray &image)
{
    QByteArray expected = image;
    if (expected.size() % FirmwareImage::FillBlockSize != 0)
        expected.append(FirmwareImage::FillBlockSize - expected.size() % FirmwareImage::FillBlockSize, char(0xFF));
    const QByteArray filled = FirmwareImage::filled(image);
    if (filled != expected)
        FuzzSession::fail("the filled image is not the image filled up with 0xFF");
    QByteArray chunked;
    for (const QByteArray &chunk : FirmwareImage::chunks(filled)) {
        if (chunk.size() != FirmwareImage::ChunkSize)
            FuzzSession::fail("a chunk is not 128 bytes");
        chunked.append(chunk);
    }
    if (chunked != expected)
        FuzzSession::fail("the chunks are not the filled image");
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
    const QByteArray image = FuzzSession::bytes(data, size);
    checkChunks(image);
    QByteArray version;
    const bool marked = image.contains(ModelName);
    if (FirmwareImage::targetVersion(image, version) != marked)
        FuzzSession::fail("the version does not follow the model marker");
    if (marked && !version.startsWith(ModelName))
        FuzzSession::fail("the version does not start with the marker");
    return 0;
}
