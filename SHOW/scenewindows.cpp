/*
 * Lets the user save the current settings to a scene slot, or load or delete a stored one. SetMode
 * chooses between saving and loading and fills the slot buttons from sceneNames; a click then
 * moves selectedScene. The OK and delete buttons first pass canAct, which needs a connected device
 * and a valid slot. The dialog carries out none of the actions itself: it emits sigSaveMode,
 * sigLoadMode or sigDeleteMode, and since its own closes all use the result -1, the signals carry
 * the outcome.
 */
#include "scenewindows.h"
#include "ui_scenewindows.h"

#include "communication/communicationthread.h"
#include "controls/stylesheet.h"
#include "enterdialog.h"
#include "heightfonts.h"
#include "share/alldata.h"
#include "share/debugpos.h"
#include "share/imageresources.h"
#include "share/languagetext.h"
#include "showtitle.h"
#include "tipdialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Added to the slot in sigDeleteMode, so deleting slot 2 emits 82.
constexpr int DeleteOffset = 80;
constexpr int TitleBarHeight = 25;
constexpr int MaximisedTitleBarHeight = 35;
constexpr double LabelShare = 0.7;

// The thin frame marks the scene in use when the dialog is filled for loading; the thicker one
// below marks a slot the user has clicked.
const QString CurrentSceneFrame = QStringLiteral("QToolButton{border: 1px solid rgb(77, 126, 237);}");
const QString SelectedFrame = QStringLiteral("border: 2px solid rgb(77, 126, 237);");

// No such picture among the images: this message shows no icon.
const QString NotConnectedIcon = QStringLiteral("not_connected.png");
const QString WarnIcon = QStringLiteral("warn.png");

struct DialogTexts
{
    const char *emptySlot;
    const char *deleteButton;
    const char *save;
    const char *load;
    const char *saveTitle;
    const char *loadTitle;
    const char *notConnected;
    const char *noSelection;
    const char *emptyScene;
    const char *deleteQuestion;
};

const DialogTexts dialogTexts[LanguageCount] = {
    {"空", "删除", "保存", "调用", "场景保存", "场景调用", "未连接到设备", "请选择场景", "场景数据为空",
     "确定删除内置音效 %1"},
    {"空", "刪除", "保存", "調用", "場景保存", "場景調用", "未连接到设备", "請選擇場景", "場景數據為空",
     "確定刪除内置音效 %1"},
    {"Null", "Delete", "Save", "Load", "Save scene", "Load scene", "Device not connect", "Please select a scene",
     "The scene data is empty", "Are you sure to delete the built-in sound %1?"},
};

// Takes a member pointer, so a caller names the field and the current language picks the table
// entry.
QString textOf(const char *const DialogTexts::*text)
{
    return currentText(dialogTexts, text);
}

bool isSlot(int index)
{
    return index >= 0 && index < SceneCount;
}

} // namespace

// The button group and both dialogs are created without a Qt parent, so their lifetime rests on
// the members that hold them, not on this widget.
SceneWindows::SceneWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SceneWindows)
    , frame(this)
    , slotButtons(new QButtonGroup)
    , tipDialog(new TipDialog)
    , enterDialog(new EnterDialog)
{
    ui->setupUi(this);
    // The button id is the slot number, which onSelectModel receives as it is.
    for (int index = 0; index < SceneCount; ++index)
        slotButtons->addButton(getButtonObj(index), index);
    connect(slotButtons.get(), &QButtonGroup::idClicked, this, &SceneWindows::onSelectModel);
    connect(enterDialog.get(), &EnterDialog::sigEnterName, this, &SceneWindows::onEnterName);
    frame.setUp(ui->widget_T, ui->label_T);
}

SceneWindows::~SceneWindows()
{
    delete ui;
}

// Never gives null: an index outside 0..5 is logged and answered with the first button, so callers
// use the result unchecked. A larger SceneCount needs further cases here.
QToolButton *SceneWindows::getButtonObj(int index)
{
    switch (index) {
    case 0:
        return ui->toolButton_Mode1;
    case 1:
        return ui->toolButton_Mode2;
    case 2:
        return ui->toolButton_Mode3;
    case 3:
        return ui->toolButton_Mode4;
    case 4:
        return ui->toolButton_Mode5;
    case 5:
        return ui->toolButton_Mode6;
    default:
        DEBUG_POS << "SceneWindows::getButtonObj Error:" << index;
        return ui->toolButton_Mode1;
    }
}

void SceneWindows::SetMode(int mode)
{
    // Set before setTextUI, which picks the title and the OK button's text by it.
    saveMode = mode != 0;
    setTextUI();
    // Without a current scene the earlier selection stays, unframed.
    if (isSlot(currentScene))
        selectedScene = currentScene;
    // No slot is framed when saving, even though the current scene is already selected and OK
    // would act on it.
    const int framed = isSlot(currentScene) && !saveMode ? currentScene : -1;
    for (int index = 0; index < SceneCount; ++index) {
        QToolButton *button = getButtonObj(index);
        const bool named = !sceneNames[index].isEmpty();
        button->setText(named ? sceneNames[index] : textOf(&DialogTexts::emptySlot));
        // An unnamed slot can be a target for saving but has nothing to load.
        button->setEnabled(named || saveMode);
        StyleSheet::set(button, index == framed ? CurrentSceneFrame : QString());
    }
}

void SceneWindows::setTextUI()
{
    const DialogTexts *texts = currentTexts(dialogTexts);
    if (!texts)
        return;
    ui->pushButton_Delete->setText(QString::fromUtf8(texts->deleteButton));
    ui->pushButton_OK->setText(QString::fromUtf8(saveMode ? texts->save : texts->load));
    showTitle(this, ui->label_tip, saveMode ? texts->saveTitle : texts->loadTitle);
}

void SceneWindows::onSelectModel(int id)
{
    // The old frame is removed before the new one is set; the other way round, clicking the
    // selected slot again would leave it without a frame.
    StyleSheet::set(getButtonObj(selectedScene), QString());
    selectedScene = id;
    StyleSheet::set(getButtonObj(id), SelectedFrame);
}

void SceneWindows::on_pushButton_OK_clicked()
{
    if (!canAct())
        return;
    if (saveMode)
        rename();
    else
        load();
}

void SceneWindows::rename()
{
    // Kept for onEnterName, which compares the entered name with it to see whether it was changed.
    selectedName = getButtonObj(selectedScene)->text();
    enterDialog->setName(selectedName);
    // The answer comes through sigEnterName to onEnterName, not through the result of exec().
    enterDialog->exec();
}

void SceneWindows::load()
{
    // Unnamed slots are disabled for loading, but the selection can also come from currentScene or
    // an earlier opening, so the name is checked again.
    if (sceneNames[selectedScene].isEmpty()) {
        showMessage(WarnIcon, textOf(&DialogTexts::emptyScene));
        return;
    }
    // Closes the dialog before the signal, so receivers connected directly run with it already
    // hidden.
    done(-1);
    emit sigLoadMode(selectedScene);
}

void SceneWindows::onEnterName(const QString &name)
{
    // Only a rename started by the save road has a slot to write.
    if (!isSlot(selectedScene))
        return;
    done(-1);
    // The frame builder takes the new name from sceneNames, so it is written first.
    sceneNames[selectedScene] = name;
    // An unchanged name is sent as an empty one: with "Rock" offered, accepting it emits an empty
    // name, while "Jazz" is emitted as typed.
    emit sigSaveMode(selectedScene, name == selectedName ? QString() : name);
}

void SceneWindows::on_pushButton_Delete_clicked()
{
    if (!canAct())
        return;
    // The question shows the slot by its button text, which replaces %1.
    const QString question = textOf(&DialogTexts::deleteQuestion).arg(getButtonObj(selectedScene)->text());
    tipDialog->setTip(2, ImageResources::path(WarnIcon), textWarning, question, textCancel, textOK, QString());
    // Only the result 1 confirms. The dialog stays open afterwards, unlike after saving or
    // loading.
    if (tipDialog->exec() == 1)
        emit sigDeleteMode(selectedScene + DeleteOffset);
}

void SceneWindows::on_toolButton_Close_clicked()
{
    done(-1);
}

// Reports the first obstacle only, the connection before the selection. The message is modal, so
// false comes back once the user has dismissed it.
bool SceneWindows::canAct()
{
    if (!communication::CommunicationThread::isConnected) {
        showMessage(NotConnectedIcon, textOf(&DialogTexts::notConnected));
        return false;
    }
    if (!isSlot(selectedScene)) {
        showMessage(WarnIcon, textOf(&DialogTexts::noSelection));
        return false;
    }
    return true;
}

void SceneWindows::showMessage(const QString &icon, const QString &text)
{
    // The leading number matches the button texts passed: one here, two for the delete question.
    // Both uses share tipDialog, so each fills in all of its texts before exec().
    tipDialog->setTip(1, ImageResources::path(icon), textWarning, text, textOK, QString(), QString());
    tipDialog->exec();
}

bool SceneWindows::eventFilter(QObject *watched, QEvent *event)
{
    frame.trackDrag(watched, event);
    return QDialog::eventFilter(watched, event);
}

void SceneWindows::hideEvent(QHideEvent *event)
{
    frame.clearButtonHover();
    QDialog::hideEvent(event);
}

void SceneWindows::showEvent(QShowEvent *)
{
    // The title bar's height is fixed before the dialog is sized, so the layout shares out what
    // remains.
    ui->widget_T->setFixedHeight(isMaxWindow ? MaximisedTitleBarHeight : TitleBarHeight);
    frame.sizeAndCentre();
    DialogFrame::setPixelSize(findChildren<QLabel *>(), DialogFrame::textPixelSize(LabelShare));
    // Covers tool and push buttons in one go, ahead of the two calls that set their font sizes
    // from their heights.
    HeightFonts::prepare(this, findChildren<QAbstractButton *>());
    DialogFrame::setOwnHeightPixelSize(findChildren<QToolButton *>());
    DialogFrame::setOwnHeightPixelSize(findChildren<QPushButton *>());
    // Laid out for the buttons' new fonts now: a later layout request may come after the first paint.
    HeightFonts::settle(this);
}
