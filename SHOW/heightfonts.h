#ifndef HEIGHTFONTS_H
#define HEIGHTFONTS_H

#include <QFont>
#include <QList>
#include <QStringList>

class QWidget;

// Font sizes taken from widget heights. A height is read once the layout has settled at the
// current size, and with the widgets a rule sizes back at their form fonts: the font a rule set
// the last time then cannot change the height it reads now, so the same size always gives the
// same fonts.
namespace HeightFonts {

// Gives the widget the font it had the first time it came here.
void restoreFormFont(QWidget *widget);
// Lays out root's whole subtree now, at its current size and with its current fonts, as the
// posted layout requests would have done.
void settle(QWidget *root);

// Gives the widgets the fonts they had the first time they came here, then settles root.
template <typename Widget>
void prepare(QWidget *root, const QList<Widget *> &sized)
{
    for (Widget *widget : sized)
        restoreFormFont(widget);
    settle(root);
}

// The largest pixel size up to the font's own at which each text, centred in the width,
// keeps its ink within it.
int fittingPixelSize(QFont font, const QStringList &texts, int width);

} // namespace HeightFonts

#endif // HEIGHTFONTS_H
