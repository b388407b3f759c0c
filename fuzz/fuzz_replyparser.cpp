// The link thread's reply parser fed raw read streams, as hid_read hands them over.
// Input: one byte that sets the read size (1 to 64), one byte naming the reply id of a
// request that awaits its answer (0: none), then the stream, cut into reads of that size.
#include "fuzzsession.h"
#include "hidapidouble.h"
#include "linkthreaddriver.h"

#include <QMetaObject>

namespace {

constexpr int ReportSize = 64;
constexpr int HeaderBytes = 2;

LinkThreadDriver *driver = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSession::start(argc, argv);
    driver = new LinkThreadDriver;
    driver->reset();
    FuzzSession::ready();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HeaderBytes)
        return 0;
    // Every input meets a freshly opened link: nothing of the one before is left in its buffers.
    driver->close();
    HidApiDouble::reset();
    driver->openUsb();
    const int readSize = 1 + data[0] % ReportSize;
    if (data[1] != 0)
        driver->request(QByteArray::fromHex("55a8") + char(data[1]), QByteArray::fromHex("aaa8024002 44"));
    const QByteArray stream = FuzzSession::bytes(data + HeaderBytes, size - HeaderBytes);
    int reads = 0;
    for (int at = 0; at < stream.size(); at += readSize, ++reads)
        HidApiDouble::queueInput(stream.mid(at, readSize));
    communication::CommunicationThread *link = driver->link();
    driver->onLinkThread([link, reads] {
        for (int i = 0; i < reads; ++i)
            QMetaObject::invokeMethod(link, "timerRead", Qt::DirectConnection);
    });
    if (HidApiDouble::pendingInputs() != 0)
        FuzzSession::fail("the link left reads unread");
    return 0;
}
