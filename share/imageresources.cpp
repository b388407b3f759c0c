/*
 * Makes the embedded pictures available: init() registers the resource data, names() lists the
 * file names and path() turns a name into a resource path. init() has to run before a picture is
 * opened, because the data may not be registered until then.
 */
#include "imageresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initImageResource()
{
    // The argument is the name of the resource collection, by default the base name of its .qrc
    // file, and must change along with it or the program no longer links.
    Q_INIT_RESOURCE(image);
}

void ImageResources::init()
{
    initImageResource();
}

const QStringList &ImageResources::names()
{
    static const QStringList list = {
        QStringLiteral("Close.png"), QStringLiteral("Close_1.png"), QStringLiteral("Logo.png"),
        QStringLiteral("Logo_T.png"), QStringLiteral("Max.png"), QStringLiteral("RMax.png"),
        QStringLiteral("Min.png"), QStringLiteral("Fader.png"), QStringLiteral("Fader_hover.png"),
        QStringLiteral("Fader_H.png"), QStringLiteral("Fader_hover_H.png"), QStringLiteral("mute_ON.png"),
        QStringLiteral("mute_OFF.png"), QStringLiteral("Switch_Show.png"), QStringLiteral("Switch_Hide.png"),
        QStringLiteral("pull.png"), QStringLiteral("pull_Hover.png"), QStringLiteral("tick.png"),
        QStringLiteral("tick_OFF.png"), QStringLiteral("Power_ON.png"), QStringLiteral("error.png"),
        QStringLiteral("warn.png"), QStringLiteral("remind.png"), QStringLiteral("updata_success.png"),
        QStringLiteral("updata_failed.png"), QStringLiteral("EQ_Logo.png"), QStringLiteral("Icon.ico"),
        QStringLiteral("Link.png"), QStringLiteral("Logo_A.png"), QStringLiteral("Switch_Null.png"),
        QStringLiteral("failed.png"), QStringLiteral("success.png"), QStringLiteral("pull_down.png"),
        QStringLiteral("pull_down_Hover.png"),
    };
    return list;
}

QString ImageResources::path(const QString &name)
{
    // The name is appended unchecked: "Logo.png" gives ":/prefix/image/Logo.png". Resource paths
    // are case-sensitive, so the spelling has to match exactly.
    return QStringLiteral(":/prefix/image/") + name;
}
