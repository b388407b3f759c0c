#ifndef CLIPPEDCAPTIONS_H
#define CLIPPEDCAPTIONS_H

#include <QStringList>

class QWidget;

// The captions below a widget that do not fit the room their widget gives them: labels, push
// and tool buttons, every item of a combo box, the text of a line edit and the items of a menu
// bar. A caption's ink, as its widget places it, must stay inside the widget's text area and
// the part of the widget its ancestors leave visible (a scroll area's view excepted: what it
// scrolls away is not cut). Less than a pixel over, or a faint antialiased edge, is allowed.
class ClippedCaptions
{
public:
    // One line for each caption that does not fit; shown widgets only.
    static QStringList of(const QWidget &root);
};

#endif // CLIPPEDCAPTIONS_H
