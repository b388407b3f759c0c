#ifndef FIRMWARETRANSFER_H
#define FIRMWARETRANSFER_H

#include <QByteArray>
#include <QHash>
#include <QList>

// The PC's side of a firmware upgrade, which the device drives: after the start and the chunk
// count it asks for every slice of the image, then confirms the end. It takes the device's
// messages and says what comes next; whoever holds it sends the frames, runs its one quiet
// timer, shows the progress and ends the upgrade.
//
// Every request is answered with its slice, yet the wire cannot tell a request repeated or
// overtaken from one asked again, and that must neither lose a slice nor multiply the frames.
// So a slice not sent yet goes at once. A slice already sent goes again only once the device
// has asked for nothing else for QuietMs: a device that could not take it waits for it, while
// a repeated or stale request is followed at once by the device's next one, which drops the
// wait. No slice goes more than MaxSends times, the link's own re-sends included; a request
// past that is refused and changes nothing else, and a device that then stops asking ends in
// the wait's stall. The count, the end frame (for the first request past the last chunk) and
// the final acknowledgement go once each; requests after the end are refused.
class FirmwareTransfer
{
public:
    // Well above the few ms the device takes to answer at the transfer's 1 ms link pace.
    static constexpr int QuietMs = 50;
    static constexpr int MaxSends = 3;
    // The count is a word, and a word with a high byte of 255 carries no value.
    static constexpr int MaxChunkCount = 255 * 256;

    struct Step
    {
        enum Action {
            // Nothing to do: a message this stage does not wait for.
            Ignore,
            // A request that is not served, after the end or past MaxSends: worth a log line.
            Refuse,
            // (Re)start the quiet timer; when it runs out, quiet() says what goes.
            AwaitQuiet,
            // The device is ready: send the count frame.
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
    // The quiet timer ran out: the slice that waited for it goes again, if one still waits.
    Step quiet();
    Step written();
    // The link sent a frame of the transfer again: a slice's re-send counts as one of its sends.
    void frameResent(const QByteArray &frame);

    int chunkCount() const { return m_chunkCount; }

    // The count frame: the chunk count, high byte first.
    static QByteArray countFrame(int chunkCount);
    // The slice frame: chunk index and slice number, then that slice of the chunk (50, 50 or
    // 28 bytes), or no data for a slice number past the last or a chunk the image lacks.
    static QByteArray sliceFrame(const QList<QByteArray> &chunks, int index, int slice);
    // The chunk index and slice number of a slice frame; false for any other frame.
    static bool readSliceFrame(const QByteArray &frame, int &index, int &slice);

private:
    enum class Stage { Idle, Started, Slices, Ending, Finished };

    static constexpr int NoSlice = -1;

    static int position(int index, int slice);
    static Step stepAt(Step::Action action, int position);
    Step send(int position);

    Stage m_stage = Stage::Idle;
    int m_chunkCount = 0;
    // Frames of each slice that went, by position.
    QHash<int, int> m_sends;
    int m_waiting = NoSlice;
};

#endif // FIRMWARETRANSFER_H
