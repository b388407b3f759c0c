#ifndef PAYLOAD_H
#define PAYLOAD_H

#include <QByteArray>

// A reply payload as the link delivers it, the reply id first, two-byte numbers big-endian.
// A handler asks holds() for the length its layout needs before it reads.
class Payload
{
public:
    // The start of the decoder's log line for a reply it does not take.
    static constexpr char ErrorLine[] = "MainWindow::CommunicationData Error:";

    explicit Payload(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    const QByteArray &bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }
    int id() const { return byte(0); }
    // A byte past the end reads as Unchanged, which leaves a setting as it is.
    int byte(int index) const;
    int word(int first) const;
    // Whether a byte carries a value: FF carries none.
    bool isSet(int index) const;
    // Whether a word carries a value: a high byte FF carries none, as no delay, frequency or Q
    // the device reports reaches 65280; a low byte FF is part of a value, as in 03 FF for 1023.
    bool wordSet(int first) const;
    // False, with the decoder's error line, for a payload shorter than `length`.
    bool holds(int length) const;
    // The decoder's error line for a device byte that would index the model wrongly; false.
    static bool refuse(int value);

private:
    QByteArray m_bytes;
};

#endif // PAYLOAD_H
