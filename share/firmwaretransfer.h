#ifndef FIRMWARETRANSFER_H
#define FIRMWARETRANSFER_H

#include <QByteArray>
#include <QHash>
#include <QList>

// The PC's side of a firmware upgrade, which the device drives: after the start and the chunk
// count it asks for every slice of the image, then for a chunk past the last one, which the end
// frame answers, then it says the image is written. It takes the device's messages with the time
// (ms of a monotonic clock its holder owns) and says what comes next; whoever holds it sends the
// frames, runs its one quiet timer, shows the progress and ends the upgrade. An item is a slice
// or the end frame.
//
// The wire cannot tell a request repeated, stale or overtaken from one asked again, and that
// must neither lose an item nor multiply the frames. So an item never sent goes as soon as it is
// asked for, until the final acknowledgement, also after the request past the end. An item sent
// before goes again only once the device has asked for nothing else for the quiet time and the
// quiet time has passed since the item last went: a device that lacks it waits for it, while a
// stale request is followed by the device's request for something new, which drops the wait.
// The quiet is twice the smoothed time the device takes to ask for something new, counted from
// the count frame on, within MinQuietMs and MaxQuietMs. Between two requests for something new,
// items go again at most MaxSendsAgain times; a request past that is refused and changes nothing
// else, and a device that keeps asking, or stops asking, ends in the wait's stall. After the
// request past the end a slice that went is not sent again. The end frame goes EndWaitMs after
// the first request past the end and counts as sent then; a repeat of that request follows the
// rule of an item sent before. "Written" is answered with the final acknowledgement once the end
// frame and every slice of the image have gone; before that it changes nothing. The count and
// the final acknowledgement go once each.
//
// The link re-sends a frame left unanswered by its own rule, every 400 or so of its ticks up to
// five sends, then gives up. Such a re-send counts as its item going, not toward MaxSendsAgain:
// a silent device gets a slice or the end frame up to five times, and a "written" later than
// about 0.4 s at the transfer's 1 ms link pace meets a second end frame on the wire.
class FirmwareTransfer
{
public:
    static constexpr int SlicesPerChunk = 3;
    // The end frame goes this long after the device has asked past the last chunk.
    static constexpr int EndWaitMs = 200;
    // Well above the few ms the device takes to answer at the transfer's 1 ms link pace.
    static constexpr int MinQuietMs = 50;
    // Well below the wait's 36 s stall, which ends a device that asks for nothing.
    static constexpr int MaxQuietMs = 3000;
    static constexpr int MaxSendsAgain = 3;
    // The count is a word, and a word with a high byte of 255 carries no value.
    static constexpr int MaxChunkCount = 255 * 256;

    struct Step
    {
        enum Action {
            // Nothing to do: a message this stage does not wait for.
            Ignore,
            // A request that is not served, after the final acknowledgement, for a slice that went
            // before the request past the end, or past MaxSendsAgain: worth a log line.
            Refuse,
            // (Re)start the quiet timer with delayMs; when it runs out, quiet() says what goes.
            AwaitQuiet,
            // The device is ready: send the count frame.
            SendCount,
            // Send slice `slice` of chunk `index`.
            SendSlice,
            // The device has asked past the last chunk: send the end frame after delayMs.
            SendEnd,
            // The device has written the image: send the final acknowledgement.
            SendFinal,
            // The device says it has written the image, yet slice `slice` of chunk `index` never
            // went: worth a log line.
            Unfinished,
        };

        Action action = Ignore;
        int index = 0;
        int slice = 0;
        int delayMs = 0;
    };

    // The start frame goes out for an image of `chunkCount` chunks; ends an earlier transfer.
    void begin(int chunkCount);
    bool isRunning() const { return m_stage != Stage::Idle; }
    // Ends the transfer, after the final acknowledgement or with the link.
    void abandon();

    // The count frame goes at nowMs.
    Step ready(qint64 nowMs);
    Step request(int index, int slice, qint64 nowMs);
    // The quiet timer ran out: the item that waits for it goes, or waits on.
    Step quiet(qint64 nowMs);
    Step written();
    // The link sent a frame of the transfer again: its item went at nowMs.
    void frameResent(const QByteArray &frame, qint64 nowMs);

    int chunkCount() const { return m_chunkCount; }

    // The count frame: the chunk count, high byte first.
    static QByteArray countFrame(int chunkCount);
    // The slice frame: chunk index and slice number, then that slice of the chunk (50, 50 or
    // 28 bytes), or no data for a slice number past the last or a chunk the image lacks.
    static QByteArray sliceFrame(const QList<QByteArray> &chunks, int index, int slice);
    // The chunk index and slice number of a slice frame; false for any other frame.
    static bool readSliceFrame(const QByteArray &frame, int &index, int &slice);

private:
    enum class Stage { Idle, Started, Slices, Finished };

    // Items: a slice by its position, the end frame as End.
    static constexpr int NoItem = -1;
    static constexpr int End = -2;

    int itemOf(int index, int slice) const;
    Step stepAt(Step::Action action, int item, int delayMs = 0) const;
    Step send(int item, qint64 nowMs);
    // The device has asked for something new.
    void progress(qint64 nowMs);
    int quietMs() const;
    int firstSliceNeverSent() const;

    Stage m_stage = Stage::Idle;
    int m_chunkCount = 0;
    // When each item last went, by item.
    QHash<int, qint64> m_wentAt;
    // Slices 0 to 2 of chunks below the count that went.
    int m_imageSlicesSent = 0;
    int m_waiting = NoItem;
    // The first request for the waiting item since one for anything else.
    qint64 m_waitingSince = 0;
    int m_sentAgain = 0;
    qint64 m_progressAt = 0;
    // The smoothed time between two requests for something new; -1 before the first.
    qint64 m_smoothedMs = -1;
};

#endif // FIRMWARETRANSFER_H
