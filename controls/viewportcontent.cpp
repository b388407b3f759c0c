/*
 * Dereferences area to parent the content, so area must not be null.
 */
#include "viewportcontent.h"

ViewportContent::ViewportContent(QScrollArea *area)
    : QWidget(area->viewport())
{
}
