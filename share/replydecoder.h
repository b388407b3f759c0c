#ifndef REPLYDECODER_H
#define REPLYDECODER_H

#include <QByteArray>
#include <QString>

// What decoding one reply did, and what it leaves the window to do.
struct DecodedReply
{
    // The load phase whose replies this one counts for.
    enum Counted { NotCounted, ChannelBlock, MixBlock, Band };
    // What the window shows at once from the model.
    enum Shown : unsigned { NothingShown = 0, MasterLevel = 1, Mute = 2, Sources = 4 };
    enum FollowUp {
        NoFollowUp,
        // The equaliser recovery's last answer: the link goes back to its usual pace.
        NormalLinkPace,
        // value: the scene. The reply's settings wait for storeSettings.
        RecallScene,
        StoreScene,
        ModelMatched,
        ModelMismatch,
        // value: the phase.
        PhaseEnded,
        ResetDone,
        // value: the kind, extra: the percentage.
        Progress,
        FirmwareReady,
        // value: the chunk, extra: the slice.
        FirmwareRequest,
        FirmwareWritten,
        // A firmware message of no form the transfer knows.
        FirmwareOther,
        SceneBlock,
        SceneBlockWritten,
    };

    Counted counted = NotCounted;
    unsigned shown = NothingShown;
    FollowUp followUp = NoFollowUp;
    // The record whose mute is shown.
    int channel = -1;
    int value = 0;
    int extra = 0;

    static DecodedReply withFollowUp(FollowUp followUp, int value = 0, int extra = 0);

    bool operator==(const DecodedReply &other) const;
    // For test failures: every field by name.
    QString toString() const;
};

// Writes one reply payload into the model: channel blocks, mixer blocks and sources, bands,
// sync flags, equaliser states, settings, scene names, the device's texts. Every device byte is
// checked before it indexes the model; a reply too short for its layout, or one that names no
// record or scene, changes nothing and logs "MainWindow::CommunicationData Error:".
namespace ReplyDecoder {

DecodedReply decode(const QByteArray &payload);
// The settings of a reply that reported a scene recall or store. The window stores them
// once its wait for that scene has returned: replies decoded meanwhile must not overwrite
// them.
void storeSettings(const QByteArray &payload);

} // namespace ReplyDecoder

#endif // REPLYDECODER_H
