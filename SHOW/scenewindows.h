#ifndef SCENEWINDOWS_H
#define SCENEWINDOWS_H

#include "dialogframe.h"

#include <QDialog>
#include <QString>
#include <memory>

class EnterDialog;
class QButtonGroup;
class QToolButton;
class TipDialog;

namespace Ui {
class SceneWindows;
}

// Recalls, stores or deletes one of the device's six scenes. It only asks:
// the requests go out as signals, which the main window turns into commands.
class SceneWindows : public QDialog
{
    Q_OBJECT

public:
    explicit SceneWindows(QWidget *parent = nullptr);
    ~SceneWindows() override;

    // 0 load mode, 1 save mode: texts, slot buttons and selection, right before exec().
    void SetMode(int mode);
    void setTextUI();
    // The button of slot 0..5; any other index logs and gives the first slot's.
    QToolButton *getButtonObj(int index);

signals:
    void sigLoadMode(int scene);
    // The name is empty when it did not change.
    void sigSaveMode(int scene, QString name = QString());
    // The slot plus 80, as the device's delete request carries it.
    void sigDeleteMode(int value);

public slots:
    void onEnterName(const QString &name);
    void onSelectModel(int id);

private slots:
    void on_pushButton_Delete_clicked();
    void on_pushButton_OK_clicked();
    void on_toolButton_Close_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Whether the device is connected and a slot selected; shows why not.
    bool canAct();
    // A one-button warning.
    void showMessage(const QString &icon, const QString &text);
    void rename();
    void load();

    Ui::SceneWindows *ui;
    DialogFrame frame;
    std::unique_ptr<QButtonGroup> slotButtons;
    std::unique_ptr<TipDialog> tipDialog;
    std::unique_ptr<EnterDialog> enterDialog;
    int selectedScene = -1;
    bool saveMode = false;
    QString selectedName;
};

#endif // SCENEWINDOWS_H
