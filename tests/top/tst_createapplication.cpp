// The application object the program and its screenshots both start from.
#include "appmain.h"
#include "testenvironment.h"

#include "share/fontsubstitutes.h"
#include "share/imageresources.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>
#include <memory>

class tst_CreateApplication : public QObject
{
    Q_OBJECT
private slots:
    void highDpiAttributesAreSet();
    void iconAndPicturesComeFromTheResources();
    void styleIsFusionWhereTheWindowsStyleIsMissing();
    void windowsFaceDrawsWithTheInstalledOne();
};

void tst_CreateApplication::highDpiAttributesAreSet()
{
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
}

void tst_CreateApplication::iconAndPicturesComeFromTheResources()
{
    QVERIFY(!QImage(ImageResources::path(QStringLiteral("Logo_T.png"))).isNull());
    QVERIFY(!QApplication::windowIcon().isNull());
    // Comparing the drawn 64-pixel images ties the window icon to Icon.ico; the null check above
    // would accept an icon from elsewhere.
    QCOMPARE(QApplication::windowIcon().pixmap(64).toImage(),
             QIcon(ImageResources::path(QStringLiteral("Icon.ico"))).pixmap(64).toImage());
}

void tst_CreateApplication::styleIsFusionWhereTheWindowsStyleIsMissing()
{
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
}

void tst_CreateApplication::windowsFaceDrawsWithTheInstalledOne()
{
    const QString installed = FontSubstitutes::chosenFamily();
    QVERIFY(!installed.isEmpty());
    // QFontInfo names the font really used for drawing, while QFont::family() would just repeat
    // the requested name. Both spellings of the face have to end at the same installed family.
    for (const char *face : {"Microsoft YaHei", "微软雅黑"})
        QCOMPARE(QFontInfo(QFont(QString::fromUtf8(face))).family(), installed);
}

// The application comes from createApplication instead of a ready-made test main, so the slots
// examine attributes, icon, style and fonts as that call leaves them. The environment is built
// before the application and, being declared first, is destroyed last.
int main(int argc, char *argv[])
{
    TestEnvironment environment;
    const std::unique_ptr<QApplication> app = createApplication(argc, argv);
    tst_CreateApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_createapplication.moc"
