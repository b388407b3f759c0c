#ifndef FIRMWARETRANSFER_H
#define FIRMWARETRANSFER_H

#include <QByteArray>
#include <QHash>
#include <QList>

// The PC's side of a firmware upgrade, which the device drives: after the start and the chunk
// count it asks for every slice of the image in turn, then confirms the end. It takes the
// device's messages and says what comes next; whoever holds it sends the frames, shows the
// progress and ends the upgrade.
//
// Each frame the link has taken earns one request: for the slice after it, for the same slice again
// when the device could not take it, or for the slice it still wants when a slice came out of
// turn. A request that no written frame owes (a repeat, or one more in the same report), one
// for a slice the device has already moved past, and one whose slice went out again after the
// frame it answers are echoes: they are ignored, so a second stream of slices never starts.
// The count, the end frame and the final acknowledgement go once.
class FirmwareTransfer
{
public:
    struct Step
    {
        enum Action {
            // Nothing to do: a message this stage does not wait for.
            Ignore,
            // A request its frames do not owe, for a slice already sent: worth a log line.
            Echo,
            // The device is ready: send the chunk count.
            SendCount,
            // Send slice `slice` of chunk `index`.
            SendSlice,
            // The device has asked past the last chunk: send the end frame.
            SendEnd,
            // The device has written the image: send the final acknowledgement.
            SendFinal,
        };

        Action action = Ignore;
        int index = 0;
        int slice = 0;
    };

    // The start frame goes out for an image of `chunkCount` chunks; ends an earlier transfer.
    void begin(int chunkCount);
    bool isRunning() const { return m_stage != Stage::Idle; }
    // Ends the transfer, after the final acknowledgement or with the link.
    void abandon();

    Step ready();
    Step request(int index, int slice);
    Step written();
    // The count or slice frame of the step just carried out was queued right behind the link's
    // mark `mark`. Once the link has reached that mark the frame is the next it writes, so the
    // device may answer it from then on; nothing it said before answers it.
    void queuedAfter(int mark);
    void markReached(int mark);
    // The link sent a frame of the transfer again: the device answers that one too.
    void frameResent(const QByteArray &frame);

    int chunkCount() const { return m_chunkCount; }

    // The slice frame: chunk index and slice number, then that slice of the chunk (50, 50 or
    // 28 bytes), or no data for a slice number past the last or a chunk the image lacks.
    static QByteArray sliceFrame(const QList<QByteArray> &chunks, int index, int slice);
    // The chunk index and slice number of a slice frame; false for any other frame.
    static bool readSliceFrame(const QByteArray &frame, int &index, int &slice);

private:
    enum class Stage { Idle, Started, Slices, Ending, Finished };

    struct Frame
    {
        int position = 0;
        int serial = 0;
        // The link's mark before it; 0 until it is queued.
        int mark = 0;
    };

    // Count, slices and end as one sequence: the count before slice 0 of chunk 0.
    static int position(int index, int slice);
    static int positionBefore(int index, int slice);
    void sent(int position);
    // The written frame a request for this slice answers, taken; serial 0 when it answers none.
    Frame takeAnswered(int index, int slice, bool &movedOn);

    Stage m_stage = Stage::Idle;
    int m_chunkCount = 0;
    int m_serial = 0;
    // The device has every slice before this one: it asked for it in answer to the one before.
    int m_confirmed = 0;
    QList<Frame> m_onTheWay;
    // Taken by the link and not yet answered, oldest first.
    QList<Frame> m_owed;
    QHash<int, int> m_lastSent;
};

#endif // FIRMWARETRANSFER_H
