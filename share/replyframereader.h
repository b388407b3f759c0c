#ifndef REPLYFRAMEREADER_H
#define REPLYFRAMEREADER_H

#include <QByteArray>
#include <functional>

// Finds the reply frames in the bytes a link delivers, one read at a time, and logs the
// broken ones it skips. A frame may span reads: what it has not taken yet waits for the next.
class ReplyFrameReader
{
public:
    using Report = std::function<void(const QByteArray &)>;

    ReplyFrameReader();

    // Takes the bytes of one read. Reports, in the order met, the key of every frame
    // header with its reply id present (55 A8 and the id; a broken or repeated frame's too,
    // since it still acknowledges) and the payload of every good frame that does not repeat
    // the one before. A firmware message is never taken for a repeat: the same request again
    // may ask for a slice once more, and only the firmware exchange can tell. A report may send
    // the next request before the reading goes on.
    void feed(const QByteArray &bytes, const Report &frameKey, const Report &payload);
    // Forgets the bytes waiting and the last frame.
    void clear();

private:
    void takeFrame(int pos, int length, const Report &payload);
    bool removeRepeats(int pos);
    bool holdsLastFrameAt(int start) const;
    int nextFrameStart(int start) const;
    int frameSum(int start, int length) const;

    QByteArray m_readBuffer;
    // The whole frame delivered last, so that its repeat is dropped once.
    QByteArray m_lastFrame;
    // The key last reported, kept so that reporting one costs no allocation.
    QByteArray m_key;
    QByteArray m_frameHead;
};

#endif // REPLYFRAMEREADER_H
