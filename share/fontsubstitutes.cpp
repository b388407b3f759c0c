/*
 * Finds the first installed family from a short list of CJK fonts and makes Qt use it where a
 * Windows face is asked for but absent. The font database needs the GUI application object, so
 * install() has to run after that is created.
 */
#include "fontsubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

const QStringList &windowsFaces()
{
    static const QStringList faces = {QStringLiteral("Microsoft YaHei"), QStringLiteral("Microsoft Yahei"),
                                      QStringLiteral("微软雅黑")};
    return faces;
}

const QStringList &installedCandidates()
{
    static const QStringList candidates = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    return candidates;
}

} // namespace

QString FontSubstitutes::chosenFamily()
{
    const QStringList families = QFontDatabase().families();
    for (const QString &candidate : installedCandidates()) {
        // Case is ignored in the match, but the candidate's own spelling is returned.
        if (families.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
    return QString();
}

void FontSubstitutes::install()
{
    const QString family = chosenFamily();
    if (family.isEmpty())
        return;
    for (const QString &face : windowsFaces())
        QFont::insertSubstitution(face, family);
}
