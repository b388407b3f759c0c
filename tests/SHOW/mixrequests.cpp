/*
 * Keeps each mix request and the frame built from it at the same index of two lists, and supplies
 * requests and signal signatures in the form tests can compare.
 */
#include "mixrequests.h"

#include "share/alldata.h"

void MixRequests::clear()
{
    requests.clear();
    frames.clear();
}

void MixRequests::record(const QVector<int> &request)
{
    requests.append(request);
    // Entries 0 and 1 stay out of the frame; the request must have at least eight.
    frames.append(AllData::buildFrame(request[2], request[3], request[4], request[5], request[6], request[7]));
}

QVector<int> mixRequest(int channel, int input)
{
    // Input 9 gives 22 in the fourth place, input 10 gives 21.
    return {0, 255, 0x10, input < 10 ? 22 : 21, channel, input, 255, 255};
}

QStringList senderDataMethods()
{
    return {
        "signal sigSenderData(int,int,int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int,int)",
        "signal sigSenderData(int,int,int,int)",
        "signal sigSenderData(int,int,int)",
    };
}
