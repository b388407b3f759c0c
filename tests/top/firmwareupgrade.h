#ifndef FIRMWAREUPGRADE_H
#define FIRMWAREUPGRADE_H

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

class DeviceFirmware;
class LoadedWindow;
class ModalDialogs;
class QWidget;

// A firmware upgrade run from the window's menu against the simulated device, as the window
// tests run it.
namespace FirmwareUpgrade {

extern const QString Succeeded;

// The image as the upgrade dialog reads it, from a file in the working folder.
QString imageFile(const QByteArray &image);
// The upgrade dialog gets the file and its update button is pressed.
void chooseAndUpdate(ModalDialogs &dialogs, const QString &path);
QString labelText(QWidget *dialog, const char *name);
// How often each slice frame reached the device, by chunk and slice.
QMap<QPair<int, int>, int> slicesSent(const DeviceFirmware &firmware);

struct Outcome
{
    // The text of the message that ended the upgrade.
    QString text;
    // Final acknowledgements the device had when the message showed.
    int finalsAtTheMessage = -1;
};
// The upgrade of this image, from the menu to the message that ends it, which is closed; after
// a failure the user gives up on the upgrade dialog too.
Outcome run(LoadedWindow &w, const DeviceFirmware &firmware, const QByteArray &image);

} // namespace FirmwareUpgrade

#endif // FIRMWAREUPGRADE_H
