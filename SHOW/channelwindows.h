/*
 * Joins one channel's on-screen controls to its record. Edits come in through slots and values
 * pushed from outside come in through the public setters. The clamp, apply and show helpers stand
 * between those entries and the outgoing signals. The slider reports changes made by code as well
 * as by hand, so a single flag, shared by the whole strip, tells the two apart.
 */
#ifndef CHANNELWINDOWS_H
#define CHANNELWINDOWS_H

#include <QList>
#include <QPoint>
#include <QWidget>
#include <cstdint>

class QAction;
class QDoubleValidator;
class QIntValidator;
class QMenu;
struct ChannelRecord;

namespace Ui {
// Only declared here, so the destructor has to be defined where the full type is known; deleting
// an incomplete type would skip its destructor.
class ChannelWindows;
}

// The strip of one output channel: level, mute, phase, delay, sync membership and
// speaker position. Every accepted change is written into the channel's record and
// then announced through sigSenderData; the strip never talks to the device.
class ChannelWindows : public QWidget
{
    Q_OBJECT

public:
    // Must equal the number of argument-less slots from onNullOutPut to onSur_R_Full, 35 at
    // present, and it sets the length of outActions. A new entry needs both changed.
    static constexpr int OutActionCount = 35;
    static constexpr int SubMenuCount = 8;

    explicit ChannelWindows(QWidget *parent = nullptr);
    ~ChannelWindows() override;

    // By Qt's contract, returning true stops the event before the watched object sees it, and
    // false lets it through.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void initCH(int channel);
    // Kinds: 0 level, 1 mute, 2 phase, 4 delay, 5 output menu, 28 menu button.
    void upDataCH(int kind);
    void setTextUI();
    void setFontUI();
    void setDelayUnit();
    void SetSelected(bool selected);
    void SetLineEditFocus(int id);
    void SetMaxStyle(bool maximised);
    void SetBridge(bool bridged);

    void SetOutMenu(int channel);
    void SetOutText(int code);
    void SetOutClick(int code, bool on);
    void SetOutEnabled(int code, int channel, bool on);
    void Sync_Volume(int step);

signals:
    void SigSwitchWid(int channel);
    void SigOutPut(int channel);
    void SigLinkData(int part, int channel);
    void sigSwitchFocus(int id, bool forward);
    // The first three arguments are required. A call with just those sends -1 for subCommand and
    // channel and 255 for value, extra and spare.
    void sigSenderData(int type, int replyId, int command, int subCommand = -1, int channel = -1, int value = 255,
                       int extra = 255, int spare = 255);

public slots:
    void onValue_Vol(int id, int value, bool stepped = false);
    void onValue_Delay(int id, int value, bool stepped = false);
    void onMouseReleaseValue(int value);

    // Slots named on_object_signal are connected by name from setupUi, so renaming a widget in the
    // form breaks the link at run time, not at compile time.
    void on_toolButton_CH_clicked();
    void on_toolButton_Mute_clicked();
    void on_toolButton_Phaser_clicked();
    void on_verticalSlider_CH_Vol_valueChanged(int value);
    void on_lineEdit_Vol_editingFinished();
    void on_lineEdit_Delay_editingFinished();
    void on_toolButton_Sync_clicked();

    void Sync_MaxMin();
    void Sync_UpData(int part, int step);

    void onNullOutPut();
    void onPre_L_Higet();
    void onPre_L_Middle();
    void onPre_L_Below();
    void onPre_L_Crowning();
    void onPre_L_Midlow();
    void onPre_L_Full();
    void onPre_R_Higet();
    void onPre_R_Middle();
    void onPre_R_Below();
    void onPre_R_Crowning();
    void onPre_R_Midlow();
    void onPre_R_Full();
    void onPost_L_Higet();
    void onPost_L_Middle();
    void onPost_L_Below();
    void onPost_L_Full();
    void onPost_R_Higet();
    void onPost_R_Middle();
    void onPost_R_Below();
    void onPost_R_Full();
    void onMid_Higet();
    void onMid_Below();
    void onMid_Full();
    void onSub_L_Below();
    void onSub_R_Below();
    void onSub_Below();
    void onSur_L_Higet();
    void onSur_L_Middle();
    void onSur_L_Below();
    void onSur_L_Full();
    void onSur_R_Higet();
    void onSur_R_Middle();
    void onSur_R_Below();
    void onSur_R_Full();

private:
    // Clears acceptSlider while the strip sets its own controls, and sets it again.
    class ProgrammaticChange
    {
    public:
        // Scope-bound, so every return path ends the change. It keeps only the strip and no
        // earlier flag value, so an inner guard that ends would reopen the slider while an outer
        // one still lives.
        explicit ProgrammaticChange(ChannelWindows &strip);
        ~ProgrammaticChange();
        // A copy would set the flag again from its own destructor, before the original's scope is
        // over.
        ProgrammaticChange(const ProgrammaticChange &) = delete;
        ProgrammaticChange &operator=(const ProgrammaticChange &) = delete;

    private:
        ChannelWindows &strip;
    };

    void initOutMenu();
    ChannelRecord &record() const;
    bool isSyncMember() const;
    QList<int> otherMembers() const;
    // The pointer to member picks which byte of each record to invert, so one routine serves
    // several fields.
    void invertOtherMembers(uint8_t ChannelRecord::*field, int part);
    int clampLevel(int requested);
    int clampDelay(int requested);
    void sendChannelSetting(int subCommand, int value, int extra = 255);

    void applyLevel(int requested);
    void refreshLevelControls();
    void showLevel();
    void unmuteAfterLevelChange();
    void applyDelay(int requested);
    void finishDelay();
    void showDelay();
    void showDelayUnit();
    void showMute();
    void showPhaseText();
    void showPhase();
    void showSync();
    void showMenuButton();
    void sizeMuteIcon();
    void chooseDesignation(int code);
    QAction *actionOf(int code) const;

    Ui::ChannelWindows *ui;
    QPoint pressPos;
    // Starts false, so slider signals raised during construction do not count as user input.
    bool acceptSlider = false;
    int channelIndex = 0;
    QMenu *outMenu;
    QMenu *subMenus[SubMenuCount];
    QAction *outActions[OutActionCount];
    QDoubleValidator *levelValidator;
    // Milliseconds may have a fraction, while the distance validator below takes whole numbers
    // only.
    QDoubleValidator *millisecondValidator;
    QIntValidator *distanceValidator;
};

#endif // CHANNELWINDOWS_H
