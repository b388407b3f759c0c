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
// Each frame that goes out earns one request: for the slice after it, or for the same slice
// again when the device could not take it. A request no frame still owes is an echo (a request
// repeated, or the answer to a frame the link sent twice) once its slice has gone out after the
// frame it answers: it is ignored, so a second stream of slices never starts. The count, the end
// frame and the final acknowledgement go once.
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
    // The link sent a frame of the transfer again: the device answers that one too.
    void frameResent(const QByteArray &frame);

    int chunkCount() const { return m_chunkCount; }

private:
    enum class Stage { Idle, Started, Slices, Ending, Finished };

    // Count, slices and end as one sequence: the count before slice 0 of chunk 0.
    static int position(int index, int slice);
    static int positionBefore(int index, int slice);
    void sent(int position);
    // The serial of the oldest frame at `position` still owed a request, taken; 0 when none.
    int takeOwed(int position);

    Stage m_stage = Stage::Idle;
    int m_chunkCount = 0;
    int m_serial = 0;
    QHash<int, QList<int>> m_owed;
    QHash<int, int> m_lastSent;
};

#endif // FIRMWARETRANSFER_H
