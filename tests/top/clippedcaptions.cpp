/*
 * Finds the captions under a root widget that are cut off, and returns one line of text for each.
 * The walk hands each shown descendant, but not the root itself, to a Checker, which works out by
 * widget type the room its caption is drawn in. Single lines are then rendered to find their real
 * ink, and this is compared with the part of the room that the ancestors leave visible; wrapped
 * labels and menu bars are compared by their layout rectangles instead. Geometry is read as it
 * stands, so the layouts must have been applied before.
 */
#include "clippedcaptions.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

namespace {

// Fainter pixels are the antialiased edge of a glyph, which a cut at the pixel does not spoil.
constexpr int InkAlpha = 96;
// The gap a tool button leaves between its icon and the text beside it.
constexpr int IconTextGap = 4;

// The pixels the text inks with its pen at the origin, on the baseline.
QRect inkAtOrigin(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    // Glyphs may reach outside their advance and line height. One font height is left free on
    // either side, two above the baseline and one below it, so that such ink is still caught.
    const int margin = metrics.height();
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(margin, 2 * margin), text);
    }
    // Starts as a null rectangle, which the first inked pixel replaces. Text without ink, such as
    // blanks, leaves it null.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > InkAlpha)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Moves the pen position to the origin, so ink above the baseline has a negative y.
    return ink.translated(-margin, -2 * margin);
}

// Where a line's ink lands when QPainter draws it aligned in the room.
QRectF placedInk(const QFont &font, const QString &text, const QRect &room, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(text);
    // A line wider than the room hangs over on both sides when centred: with the room at 10, 100
    // wide, and an advance of 120, left is 10 + (100 - 120) / 2 = 0, which is 10 px outside at
    // each end.
    qreal left = room.left();
    if (alignment & Qt::AlignHCenter)
        left += (room.width() - advance) / 2;
    else if (alignment & Qt::AlignRight)
        left += room.width() - advance;
    qreal top = room.top();
    if (alignment & Qt::AlignVCenter)
        top += (room.height() - metrics.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        top += room.height() - metrics.height();
    // The ink is measured from the baseline, which lies one ascent below the top of the line.
    return QRectF(inkAtOrigin(font, text)).translated(left, top + metrics.ascent());
}

// The part of the widget its ancestors leave visible, in its own coordinates.
QRect visiblePart(const QWidget *widget)
{
    QRect visible = widget->rect();
    QPoint offset;
    // A widget without a parent is a window, so the loop ends before the parent could be null.
    for (const QWidget *child = widget; !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        const auto *scrollArea = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        // What lies outside a scroll area's viewport can be scrolled into view, so it does not
        // count as cut.
        if (scrollArea && scrollArea->viewport() == parent)
            break;
        // The offset is the widget's position within the current ancestor. A widget 50 wide at x
        // 80 in a parent 100 wide sees that parent as -80 to 19, and so keeps only its own columns
        // 0 to 19.
        offset += child->pos();
        visible &= parent->rect().translated(-offset);
    }
    return visible;
}

// The widget's name, after that of the program's own widget it belongs to (a channel strip):
// "widget_CH3/lineEdit_Vol". A widget without a name is named by its parent and its class.
QString nameOf(const QWidget *widget, const QWidget &root)
{
    QString name = widget->objectName();
    if (name.isEmpty() && widget->parentWidget())
        name = widget->parentWidget()->objectName() + '/' + widget->metaObject()->className();
    for (const QWidget *owner = widget->parentWidget(); owner && owner != &root; owner = owner->parentWidget()) {
        // Qt's own widget classes start with Q, so the nearest ancestor with another initial is
        // taken for the program's own.
        if (owner->metaObject()->className()[0] != 'Q')
            return owner->objectName() + '/' + name;
    }
    return name;
}

// Gathers findings over many check() calls. Rooms are in the coordinates of the widget checked,
// the same as visiblePart() returns, so the two can be intersected directly. The root is held by
// reference and must outlive the checker.
class Checker
{
public:
    explicit Checker(const QWidget &root)
        : m_root(root)
    {
    }

    void check(const QWidget *widget);
    QStringList clipped() const { return m_clipped; }

private:
    void checkLine(const QWidget *widget, const QString &text, const QRect &room, Qt::Alignment alignment);
    void checkWrapped(const QLabel *label, const QRect &room);
    void checkLabel(const QLabel *label);
    void checkPushButton(const QPushButton *button);
    void checkToolButton(const QToolButton *button);
    void checkComboBox(const QComboBox *box);
    void checkLineEdit(const QLineEdit *edit);
    void checkMenuBar(const QMenuBar *bar);
    void note(const QWidget *widget, const QString &text, const QString &what);

    const QWidget &m_root;
    QStringList m_clipped;
};

void Checker::check(const QWidget *widget)
{
    // The casts match subclasses too, so the program's own buttons and labels are covered. Widgets
    // of other types are passed over silently.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        checkLabel(label);
    else if (const auto *button = qobject_cast<const QPushButton *>(widget))
        checkPushButton(button);
    else if (const auto *button = qobject_cast<const QToolButton *>(widget))
        checkToolButton(button);
    else if (const auto *box = qobject_cast<const QComboBox *>(widget))
        checkComboBox(box);
    else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        checkLineEdit(edit);
    else if (const auto *bar = qobject_cast<const QMenuBar *>(widget))
        checkMenuBar(bar);
}

void Checker::note(const QWidget *widget, const QString &text, const QString &what)
{
    // The pixel size reads -1 when the font was set in points.
    m_clipped << QStringLiteral("%1 \"%2\" at %3 px: %4")
                     .arg(nameOf(widget, m_root), text)
                     .arg(widget->font().pixelSize())
                     .arg(what);
}

void Checker::checkLine(const QWidget *widget, const QString &text, const QRect &room, Qt::Alignment alignment)
{
    const QRectF ink = placedInk(widget->font(), text, room, alignment);
    const QRectF shown = room & visiblePart(widget);
    // The furthest that the ink sticks out on any of the four sides; negative when it lies inside
    // on all of them. Ink from -5.5 to 55.5 in a room from 0 to 50 is 5.5 over.
    const qreal over = qMax(qMax(shown.left() - ink.left(), ink.right() - shown.right()),
                            qMax(shown.top() - ink.top(), ink.bottom() - shown.bottom()));
    // Centring yields fractions of a pixel, so an overhang below one whole pixel is not reported.
    if (over >= 1)
        note(widget, text,
             QStringLiteral("ink %1 x %2 in room %3 x %4, %5 px over")
                 .arg(ink.width())
                 .arg(ink.height())
                 .arg(shown.width())
                 .arg(shown.height())
                 .arg(over, 0, 'f', 1));
}

void Checker::checkWrapped(const QLabel *label, const QRect &room)
{
    // The label's alignment does not carry the wrap flag, so it is added here. Too many lines make
    // the bound higher than the room, and a single word that cannot be broken makes it wider;
    // either is reported.
    const QRect bound =
        QFontMetrics(label->font()).boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
    if (!(room & visiblePart(label)).contains(bound))
        note(label, label->text(),
             QStringLiteral("wrapped to %1 x %2 in room %3 x %4")
                 .arg(bound.width())
                 .arg(bound.height())
                 .arg(room.width())
                 .arg(room.height()));
}

void Checker::checkLabel(const QLabel *label)
{
    // A label that shows a picture has no text either and is skipped here.
    if (label->text().isEmpty())
        return;
    // contentsRect() leaves out the frame but not the label's own margin, which is therefore taken
    // off separately.
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (label->wordWrap())
        checkWrapped(label, room);
    else
        checkLine(label, label->text(), room, label->alignment());
}

void Checker::checkPushButton(const QPushButton *button)
{
    if (button->text().isEmpty())
        return;
    // The button's own initStyleOption() is protected, so the option is filled by hand. initFrom()
    // sets only what all widgets share; the text and the menu flag have to be added before the
    // style is asked for the room.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->menu())
        option.features |= QStyleOptionButton::HasMenu;
    QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The menu's arrow takes the right end.
    if (button->menu())
        room.setRight(room.right() - button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button));
    checkLine(button, button->text(), room, Qt::AlignCenter);
}

// The button's painter is clipped at its edge; a border a caption runs over still shows it.
void Checker::checkToolButton(const QToolButton *button)
{
    // An icon-only button without an icon draws its text instead, so it is still checked.
    const bool iconShown = !button->icon().isNull() && button->toolButtonStyle() != Qt::ToolButtonTextOnly;
    if (button->text().isEmpty() || (iconShown && button->toolButtonStyle() == Qt::ToolButtonIconOnly))
        return;
    QRect room = button->rect();
    Qt::Alignment alignment = Qt::AlignCenter;
    if (iconShown && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        // The icon may be smaller than the size asked for, so its actual size counts. An icon 16
        // px wide moves the text's left edge from 0 to 20.
        const QSize icon = button->icon().actualSize(room.size().boundedTo(button->iconSize()));
        room.setLeft(room.left() + icon.width() + IconTextGap);
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    checkLine(button, button->text(), room, alignment);
}

// Every item, as the program's combo boxes draw the current one: centred in the edit field.
void Checker::checkComboBox(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // Checking items that are not selected finds a caption that would be cut only after a later
    // choice.
    for (int item = 0; item < box->count(); ++item)
        checkLine(box, box->itemText(item), room, Qt::AlignCenter);
}

// The edit's painter is clipped at its contents, inside the text margins.
void Checker::checkLineEdit(const QLineEdit *edit)
{
    // In the other echo modes the text itself is not what is drawn.
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The style takes this width off the contents, so it must be 0 for an edit without a frame.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    const QRect room = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    checkLine(edit, edit->text(), room, edit->alignment());
}

// The bar gives each item the room its caption asks for; what it cannot show is cut at its end.
void Checker::checkMenuBar(const QMenuBar *bar)
{
    const QRect shown = bar->rect() & visiblePart(bar);
    for (QAction *action : bar->actions()) {
        const QRect item = bar->actionGeometry(action);
        // An item counts as cut as soon as part of it lies outside: one at 260 to 319 is noted on
        // a bar that ends at 299. Hidden actions take no room and are left out.
        if (action->isVisible() && !shown.contains(item))
            note(bar, action->text(),
                 QStringLiteral("item at %1..%2 beyond the bar's %3..%4")
                     .arg(item.left())
                     .arg(item.right())
                     .arg(shown.left())
                     .arg(shown.right()));
    }
}

} // namespace

QStringList ClippedCaptions::of(const QWidget &root)
{
    Checker checker(root);
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show if the root did, so the root need not
        // be on the screen. Names starting with qt_ belong to the inner parts Qt builds into its
        // widgets, such as the edit inside a spin box.
        if (widget->isVisibleTo(&root) && !widget->objectName().startsWith(QLatin1String("qt_")))
            checker.check(widget);
    }
    return checker.clipped();
}
