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
class HeightFonts
{
public:
    // Gives the widgets the fonts they had the first time they came here, then settles root.
    template <typename Widget>
    static void prepare(QWidget *root, const QList<Widget *> &sized);
    // Lays out root's whole subtree now, at its current size and with its current fonts, as the
    // posted layout requests would have done.
    static void settle(QWidget *root);
    // The largest pixel size up to the font's own at which each text, centred in the width,
    // keeps its ink within it.
    static int fittingPixelSize(QFont font, const QStringList &texts, int width);

private:
    static void restoreFormFont(QWidget *widget);
};

template <typename Widget>
void HeightFonts::prepare(QWidget *root, const QList<Widget *> &sized)
{
    for (Widget *widget : sized)
        restoreFormFont(widget);
    settle(root);
}

#endif // HEIGHTFONTS_H
