/*
 * Covers what a program start relies on: the meta-type names of ComData, the order of the built-in
 * plugin list and the fonts. A test that needs a registration or an installation calls it itself,
 * so the tests can run singly or in another order. The font tests ask for families by exact name
 * and pass only on a machine that has Noto Sans CJK SC and Norasi.
 */
#include "share/builtinplugins.h"
#include "share/comdata.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

class tst_StartupSupport : public QObject
{
    Q_OBJECT
private slots:
    void comDataAnswersToFourNames();
    void pluginListKeepsItsOrder();
    void windowsFacesResolveToInstalledCjkFamily_data();
    void windowsFacesResolveToInstalledCjkFamily();
    void curveFontIsInstalled();
};

void tst_StartupSupport::comDataAnswersToFourNames()
{
    // Has to run before the lookups below: QMetaType::type() gives 0 for a name that was not
    // registered.
    ComData::registerMetaTypes();
    const int id = qMetaTypeId<ComData>();
    for (const char *name : {"ComData", "ComData&", "SendPack", "CommunicationType"})
        QCOMPARE(QMetaType::type(name), id);

    const ComData empty;
    QVERIFY(empty.key.isEmpty() && empty.frame.isEmpty());
    ComData packet;
    // fromHex skips the blank, so the frame is six bytes long; the same six must come back out of
    // the QVariant.
    packet.frame = QByteArray::fromHex("aaa8024002 44");
    const QVariant carried = QVariant::fromValue(packet);
    QCOMPARE(carried.value<ComData>().frame, packet.frame);
}

void tst_StartupSupport::pluginListKeepsItsOrder()
{
    QStringList names;
    for (const BuiltinPlugins::Plugin &plugin : BuiltinPlugins::list())
        names << plugin.name;
    QCOMPARE(names, QStringList({"windowsvista", "windows", "gif", "icns", "ico", "jpeg", "tga", "tiff", "wbmp",
                                 "webp", "generic"}));
    QCOMPARE(BuiltinPlugins::list().first().kind, BuiltinPlugins::Kind::Style);
    QCOMPARE(BuiltinPlugins::list().at(1).kind, BuiltinPlugins::Kind::Platform);
    QCOMPARE(BuiltinPlugins::list().last().kind, BuiltinPlugins::Kind::Bearer);
    QCOMPARE(BuiltinPlugins::preferredStyle(), QStringLiteral("windowsvista"));
    // Our pictures need these two; the others are optional on Linux.
    QVERIFY(!BuiltinPlugins::missingImageFormats().contains(QStringLiteral("ico")));
    QVERIFY(!BuiltinPlugins::missingImageFormats().contains(QStringLiteral("gif")));
}

void tst_StartupSupport::windowsFacesResolveToInstalledCjkFamily_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("latin name") << "Microsoft YaHei";
    QTest::newRow("lower-case h") << "Microsoft Yahei";
    QTest::newRow("chinese name") << "微软雅黑";
}

void tst_StartupSupport::windowsFacesResolveToInstalledCjkFamily()
{
    QFETCH(QString, face);
    FontSubstitutes::install();
    const QString family = FontSubstitutes::chosenFamily();
    QCOMPARE(family, QStringLiteral("Noto Sans CJK SC"));
    // Both sides are lowered, so the letter case in which the substitute is stored does not
    // matter.
    QCOMPARE(QFont::substitute(face).toLower(), family.toLower());
    QFont font(face);
    font.setPixelSize(14);
    // QFontInfo names the family that was really matched, where QFont::family() would only repeat
    // the requested face.
    QCOMPARE(QFontInfo(font).family(), family);
}

void tst_StartupSupport::curveFontIsInstalled()
{
    QVERIFY(QFontDatabase().families().contains(QStringLiteral("Norasi")));
}

MIROVA_TEST_MAIN(QGuiApplication, tst_StartupSupport)
#include "tst_startupsupport.moc"
