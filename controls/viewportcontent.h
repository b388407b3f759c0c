#ifndef VIEWPORTCONTENT_H
#define VIEWPORTCONTENT_H

#include <QScrollArea>

// A scroll area's content widget made straight under the area's viewport, where the area keeps
// it: made without a parent and handed over afterwards, the content and everything in it would
// be styled alone first and then restyled under the window's sheets. It adds no meta-object, so
// to style sheets, the meta-object system and the form it is a QWidget.
class ViewportContent : public QWidget
{
public:
    explicit ViewportContent(QScrollArea *area);
};

// The form's name for QScrollArea. The form's compiler makes the content of a QScrollArea
// without a parent; under this name it passes the area to the content's constructor and hands
// the finished content over with setWidget, as it would for a QScrollArea.
using ViewportScrollArea = QScrollArea;

#endif // VIEWPORTCONTENT_H
