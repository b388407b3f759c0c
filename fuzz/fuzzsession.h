#ifndef FUZZSESSION_H
#define FUZZSESSION_H

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What a fuzz target sets up once per process: a working folder of its own (the program
// writes ./log/ and its settings there), the offscreen application, and the log kept quiet.
class FuzzSession
{
public:
    FuzzSession() = delete;

    // From LLVMFuzzerInitialize, before anything of the program is built.
    static void start(int *argc, char ***argv);
    // At the end of LLVMFuzzerInitialize, once the window has installed its log handler: drops
    // every message but a fatal one, and stops the link thread at exit before anything built so
    // far goes (libFuzzer ends by exit()).
    static void ready();
    // Writes bytes to a file of that name in the working folder and returns its path.
    static QString writeFile(const QString &name, const QByteArray &bytes);
    static QByteArray bytes(const uint8_t *data, size_t size);
    // Ends the process as a fault, with the reason, so libFuzzer keeps the input.
    [[noreturn]] static void fail(const char *what);
};

#endif // FUZZSESSION_H
