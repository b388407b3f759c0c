/*
 * Tracks how many replies a load phase still owes and decides at its end whether to repeat it or
 * go on. requested() sets a phase's counter, count() takes one off for each counted reply, and
 * phaseEnded() reads what is left. After RequestAgain the caller's new request has to pass through
 * requested() again, so that the counter restarts.
 */
#include "loadphases.h"

#include "debugpos.h"
#include "protocol.h"

namespace {

// The replies each phase brings: 16 channels and the master; two mixer groups a channel and
// the sources; 31 bands of 16 channels.
constexpr int ChannelPhaseReplies = 17;
constexpr int MixPhaseReplies = 33;
constexpr int BandPhaseReplies = 496;

// What each phase counts and how often it is asked again.
struct PhaseEnd
{
    // A pointer to member lets one static table serve every LoadPhases object.
    int LoadPhases::*expected;
    int lastRepeat;
    const char *incomplete;
};

} // namespace

void LoadPhases::requested(int dataType)
{
    switch (dataType) {
    case LoadPhase::ChannelBlocks:
        m_expectedChannelReplies = ChannelPhaseReplies;
        break;
    case LoadPhase::MixBlocks:
        m_expectedMixReplies = MixPhaseReplies;
        break;
    case LoadPhase::Bands:
        m_expectedEqReplies = BandPhaseReplies;
        break;
    default:
        break;
    }
}

void LoadPhases::count(DecodedReply::Counted counted)
{
    int *counter = nullptr;
    switch (counted) {
    case DecodedReply::ChannelBlock:
        counter = &m_expectedChannelReplies;
        break;
    case DecodedReply::MixBlock:
        counter = &m_expectedMixReplies;
        break;
    case DecodedReply::Band:
        counter = &m_expectedEqReplies;
        break;
    case DecodedReply::NotCounted:
        return;
    }
    // Stopping at 0 matters because a surplus reply would otherwise make the counter negative, and
    // phaseEnded() takes anything but 0 for incomplete.
    if (*counter > 0)
        --*counter;
}

LoadPhases::Step LoadPhases::phaseEnded(int phase)
{
    static const PhaseEnd phaseEnds[] = {
        {&LoadPhases::m_expectedChannelReplies, 5, "接收 通道 数据不完整，重新获取"},
        {&LoadPhases::m_expectedMixReplies, 5, "接收 混音 数据不完整，重新获取"},
        {&LoadPhases::m_expectedEqReplies, 2, "接收 均衡 数据不完整，重新获取"},
    };
    // The phase indexes the table directly, so it must be 1, 2 or 3.
    const PhaseEnd &end = phaseEnds[phase - 1];
    // The count starts at 0 and the limit is included, so a limit of 5 allows six repeats and a
    // limit of 2 allows three.
    if (this->*end.expected != 0 && m_reRequestCount <= end.lastRepeat) {
        DEBUG_POS << end.incomplete << m_reRequestCount;
        ++m_reRequestCount;
        return {Step::RequestAgain, phase};
    }
    m_reRequestCount = 0;
    if (phase == LoadPhase::Bands)
        return {Step::EndOfLoad, phase};
    return {Step::NextPhase, phase + 1};
}

void LoadPhases::abandon()
{
    m_reRequestCount = 0;
    ++m_abandoned;
}
