/*
 * Keeps a fixed table of plugin kinds and names and answers two questions from it: which style
 * comes first, and which listed image formats Qt's reader does not report. Both answers walk the
 * table from the top, so the order of its entries is the order of the results.
 */
#include "builtinplugins.h"

#include <QImageReader>
#include <QStringList>

const QVector<BuiltinPlugins::Plugin> &BuiltinPlugins::list()
{
    static const QVector<Plugin> plugins = {
        {Kind::Style, QStringLiteral("windowsvista")},
        {Kind::Platform, QStringLiteral("windows")},
        {Kind::ImageFormat, QStringLiteral("gif")},
        {Kind::ImageFormat, QStringLiteral("icns")},
        {Kind::ImageFormat, QStringLiteral("ico")},
        {Kind::ImageFormat, QStringLiteral("jpeg")},
        {Kind::ImageFormat, QStringLiteral("tga")},
        {Kind::ImageFormat, QStringLiteral("tiff")},
        {Kind::ImageFormat, QStringLiteral("wbmp")},
        {Kind::ImageFormat, QStringLiteral("webp")},
        {Kind::Bearer, QStringLiteral("generic")},
    };
    return plugins;
}

QString BuiltinPlugins::preferredStyle()
{
    for (const Plugin &plugin : list()) {
        if (plugin.kind == Kind::Style)
            return plugin.name;
    }
    return QString();
}

QStringList BuiltinPlugins::missingImageFormats()
{
    // The comparison below is exact, and Qt reports its formats in lower case, so a table name
    // with a capital would count as missing.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList missing;
    for (const Plugin &plugin : list()) {
        if (plugin.kind == Kind::ImageFormat && !readable.contains(plugin.name.toLatin1()))
            missing << plugin.name;
    }
    return missing;
}
