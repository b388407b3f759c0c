/*
 * Checks the embedded pictures against the list from ImageResources::names(): each listed name
 * must load as an image, and the resource folder must hold the same names, so a picture added to
 * only one side fails.
 */
#include "share/imageresources.h"
#include "testenvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

class tst_ImageResources : public QObject
{
    Q_OBJECT
private slots:
    void everyPictureLoads();
    void folderHoldsExactlyTheListedFiles();
    void sceneDialogPictureIsAbsent();
};

void tst_ImageResources::everyPictureLoads()
{
    QCOMPARE(ImageResources::names().size(), 34);
    for (const QString &name : ImageResources::names()) {
        const QImage image(ImageResources::path(name));
        QVERIFY2(!image.isNull(), qPrintable(name));
        QVERIFY2(image.width() >= 16 && image.height() >= 16, qPrintable(name));
    }
}

void tst_ImageResources::folderHoldsExactlyTheListedFiles()
{
    QStringList inFolder = QDir(QStringLiteral(":/prefix/image")).entryList(QDir::Files);
    QStringList listed = ImageResources::names();
    inFolder.sort();
    // Both lists are sorted because QCOMPARE on string lists also compares order, and only the set
    // of names matters here.
    listed.sort();
    QCOMPARE(inFolder, listed);
    // 33 of the 34 listed names contain ".png", so one picture has another ending.
    QCOMPARE(inFolder.filter(QStringLiteral(".png")).size(), 33);
}

void tst_ImageResources::sceneDialogPictureIsAbsent()
{
    QVERIFY(QImage(QStringLiteral(":/prefix/image/not_connected.png")).isNull());
}

MIROVA_TEST_MAIN(QGuiApplication, tst_ImageResources)
#include "tst_imageresources.moc"
