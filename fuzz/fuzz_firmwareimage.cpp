// The firmware dialog's image check fed file contents: the path typed into the dialog, the
// file read and cut into chunks, the model marker looked for. The chunks must hold the whole
// image, filled up with 0xFF to a multiple of 256 bytes, and only an image with the marker
// may be sent.
#include "fuzzsession.h"

#include "SHOW/updatedialog.h"
#include "share/alldata.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int FillBlockSize = 256;
constexpr int ChunkSize = 128;

UpdateDialog *dialog = nullptr;
QLineEdit *address = nullptr;
QPushButton *update = nullptr;

void checkChunks(const QByteArray &image)
{
    QByteArray expected = image;
    if (expected.size() % FillBlockSize != 0)
        expected.append(FillBlockSize - expected.size() % FillBlockSize, char(0xFF));
    QByteArray chunked;
    for (const QByteArray &chunk : firmwareChunks) {
        if (chunk.size() != ChunkSize)
            FuzzSession::fail("a chunk is not 128 bytes");
        chunked.append(chunk);
    }
    if (chunked != expected || firmwareSize != expected.size())
        FuzzSession::fail("the chunks are not the filled image");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    languageIndex = 2;
    AllData::setLanguageTexts();
    dialog = new UpdateDialog;
    dialog->setTextUI();
    address = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_address"));
    update = dialog->findChild<QPushButton *>(QStringLiteral("PB_updata"));
    if (!address || !update)
        FuzzSession::fail("the firmware dialog has no path field or update button");
    FuzzSession::ready();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image = FuzzSession::bytes(data, size);
    const QString path = FuzzSession::writeFile(QStringLiteral("input.bin"), image);
    // Typed anew: the same path again would change nothing in the field.
    address->clear();
    address->setText(path);
    checkChunks(image);
    if (update->isEnabled() != image.contains("KV-40M"))
        FuzzSession::fail("the update button does not follow the model marker");
    return 0;
}
