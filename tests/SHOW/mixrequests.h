#ifndef MIXREQUESTS_H
#define MIXREQUESTS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

// Every change request a mix view or the mixer sends, with the frame the model
// builds of it at that moment: the level must be in the record before the request.
class MixRequests
{
public:
    template <typename Sender>
    explicit MixRequests(Sender *sender)
    {
        QObject::connect(sender, &Sender::sigSenderData, &m_receiver,
                         [this](int type, int reply, int command, int sub, int channel, int value, int extra,
                                int spare) { record({type, reply, command, sub, channel, value, extra, spare}); });
    }

    QList<QVector<int>> requests;
    QList<QByteArray> frames;

    void clear();

private:
    void record(const QVector<int> &request);

    QObject m_receiver;
};

// The request every mix change sends for an input of a channel.
QVector<int> mixRequest(int channel, int input);

// sigSenderData with all eight ints and each shorter form its defaults give, as ownMethods lists them.
QStringList senderDataMethods();

#endif // MIXREQUESTS_H
