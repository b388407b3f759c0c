#ifndef LOADPHASES_H
#define LOADPHASES_H

#include "replydecoder.h"

// The device data load after the model check, in three phases: channel blocks, mixer blocks,
// equaliser bands. Each request says how many replies its phase brings; the device's end of the
// phase tells whether they all came. An incomplete phase is asked for again a few times; the
// repeats are counted over the whole load and cleared only when a phase ends.
class LoadPhases
{
public:
    struct Step
    {
        enum Action {
            // Ask for `phase` once more.
            RequestAgain,
            // Go on with `phase`.
            NextPhase,
            // The last phase has ended: the load is complete, or as complete as it gets.
            EndOfLoad,
        };

        Action action;
        // The phase to ask for; at the end of the load, the phase that ended.
        int phase;
    };

    // A request went out with this data type: a load phase's count starts again, so it always
    // refers to the last request. Other data types count nothing.
    void requested(int dataType);
    void count(DecodedReply::Counted counted);
    // `phase` is one of LoadPhase's three, as the decoder reports a phase end. Giving up on an
    // incomplete phase is silent: the load goes on with what came.
    Step phaseEnded(int phase);
    // A load cut short: the next one's repeats count from 0.
    void abandon();
    // Loads cut short so far: a step that waited tells by it that its load has gone meanwhile.
    int abandoned() const { return m_abandoned; }

    int expectedChannelReplies() const { return m_expectedChannelReplies; }
    int expectedMixReplies() const { return m_expectedMixReplies; }
    int expectedEqReplies() const { return m_expectedEqReplies; }
    int reRequestCount() const { return m_reRequestCount; }

private:
    int m_expectedChannelReplies = 0;
    int m_expectedMixReplies = 0;
    int m_expectedEqReplies = 0;
    int m_reRequestCount = 0;
    int m_abandoned = 0;
};

#endif // LOADPHASES_H
