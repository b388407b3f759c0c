#ifndef IMAGERESOURCES_H
#define IMAGERESOURCES_H

#include <QStringList>

// The pictures under ":/prefix/image/". They live in a static library, whose
// resource object the linker would drop unless something refers to it.
class ImageResources
{
public:
    static void init();
    static const QStringList &names();
    static QString path(const QString &name);
};

#endif // IMAGERESOURCES_H
