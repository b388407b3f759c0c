/*
 * Runs one firmware upgrade through the window's dialogs and reports how it ended. The answers to
 * both dialogs are registered first, then the menu action is triggered. The message's answer fills
 * the outcome while the trigger is still running, so the outcome is complete when it is returned.
 */
#include "firmwareupgrade.h"

#include "devicefirmware.h"
#include "loadedwindow.h"

#include "SHOW/updatedialog.h"
#include "share/alldata.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace FirmwareUpgrade {

const QString Succeeded = QStringLiteral("Firmware upgrade succeeded,Waiting for the machine to restart");

QString imageFile(const QByteArray &image)
{
    // The size alone names the file: an image of 1024 bytes goes to fw1024.bin, and another of
    // that size uses the same path.
    const QString path = QStringLiteral("fw%1.bin").arg(image.size());
    AllData::writeFile(path, image);
    return path;
}

void chooseAndUpdate(ModalDialogs &dialogs, const QString &path)
{
    dialogs.setAnswer("UpdateDialog", [path](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_address"))->setText(path);
        auto *update = dialog->findChild<QPushButton *>(QStringLiteral("PB_updata"));
        QVERIFY(update->isEnabled());
        QTest::mouseClick(update, Qt::LeftButton);
    });
}

QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

QMap<QPair<int, int>, int> slicesSent(const DeviceFirmware &firmware)
{
    QMap<QPair<int, int>, int> sends;
    for (const auto &slice : firmware.slices())
        ++sends[slice.first];
    return sends;
}

Outcome run(LoadedWindow &w, const DeviceFirmware &firmware, const QByteArray &image)
{
    MainWindowProbe &probe = w.probe();
    chooseAndUpdate(w.dialogs(), imageFile(image));
    Outcome outcome;
    w.dialogs().setAnswer("TipDialog", [&](QDialog *tip) {
        outcome.finalsAtTheMessage = firmware.finalFrames();
        outcome.text = labelText(tip, "label_text");
        tip->done(0);
        // The rejection waits for the event loop, so the message's own handler finishes first.
        // With the upgrade dialog as context object, the call is dropped if that dialog is
        // destroyed before then.
        if (!outcome.text.startsWith(Succeeded))
            QTimer::singleShot(0, probe.updateDialog(), [&probe] { probe.updateDialog()->reject(); });
    });
    probe.actionFirmware()->trigger();
    return outcome;
}

} // namespace FirmwareUpgrade
