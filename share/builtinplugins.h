#ifndef BUILTINPLUGINS_H
#define BUILTINPLUGINS_H

#include <QString>
#include <QVector>

// The Qt plugins the program is built to carry, in the order they are registered.
// Qt on Linux loads its plugins at run time, so this list only names them.
class BuiltinPlugins
{
public:
    enum class Kind { Style, Platform, ImageFormat, Bearer };

    struct Plugin
    {
        Kind kind;
        QString name;
    };

    static const QVector<Plugin> &list();
    static QString preferredStyle();
    // Image formats of the list that this Qt cannot read.
    static QStringList missingImageFormats();
};

#endif // BUILTINPLUGINS_H
