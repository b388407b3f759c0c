#ifndef SENDORDER_H
#define SENDORDER_H

#include <QByteArray>
#include <QList>

namespace communication {

// One entry of the link thread's send queue: a request with the key of its reply, a frame
// without reply (no key), or a mark (no frame).
struct QueuedEntry
{
    enum Kind { Request, Frame, Mark };
    Kind kind = Frame;
    QByteArray key;
    QByteArray data;
    int mark = 0;

    // The heartbeat, told by its whole frame: a scene block or a firmware slice may hold its bytes.
    bool isHeartbeat() const;
};

// The request out on the link, awaiting its reply, as the send order sees it.
struct PendingRequest
{
    bool out = false;
    bool heartbeat = false;
    // Its answer is later than the device answers: it waits for the re-send now.
    bool overdue = false;
};

// What goes to the device next, and which queued frame a newer one replaces. Plain rules on the
// queue: the link thread carries out what they choose.
//
// Everything goes in the order it was queued, with these exceptions:
// - at most one request is out; a request waits until every entry before it has gone;
// - a mark is reported once everything before it has gone;
// - frames without reply go one a write tick and pass nothing;
// - once the awaited answer is overdue, frames pass the requests that wait for it (those, and
//   the marks after them, wait for the re-send);
// - a heartbeat holds nothing back: while a request is out, even a heartbeat whose answer is
//   lost, it waits, and what is queued behind it goes on as if it were not there;
// - a heartbeat out whose answer is overdue is given up for the next request that is no
//   heartbeat, and the choice says so; the next heartbeat waits for its re-send, so a device
//   that answers none still ends the link by the re-send rule.
//
// A frame that sets something replaces a queued frame that sets the same thing when only
// settings lie between them; the newest goes to the end. A frame that makes the device do
// something (a request for data, a scene or a transfer, the left/right copy, the output presets,
// an equaliser reset, bypass or restore) is a barrier: the device acts on what it holds when the
// action arrives, so no setting queued before it is replaced by one queued after it, and the
// action itself is replaced only by the same frame right before it. A request replaces only the
// queue's last entry. A single entry of its kind is about to go and stays.
namespace SendOrder {

struct Choice
{
    enum Action { Wait, SendRequest, SendFrame, ReportMark };
    Action action = Wait;
    int index = -1;
    // The request goes in place of a heartbeat out whose answer is overdue: that one is given up
    // as if it had been answered.
    bool givesUpHeartbeat = false;
};

// The entry to carry out next; `frameAllowed`: a frame without reply may go.
Choice next(const QList<QueuedEntry> &queue, const PendingRequest &pending, bool frameAllowed);

// The queued entry that `incoming` replaces, or -1.
int replaced(const QList<QueuedEntry> &queue, const QueuedEntry &incoming);

// Whether writing the frame only sets something the next frame of the same kind sets anew.
bool isSetting(const QByteArray &frame);

} // namespace SendOrder

} // namespace communication

#endif // SENDORDER_H
