/*
 * Checks a combo box whose items can be disabled one by one and whose text is centred, both in the
 * closed field and in the open list. Some tests read back what SetDisable() leaves in the item
 * model, others drive the box with keys and clicks, and the rest render it to images and measure
 * the text pixel by pixel. Text is mostly located by subtracting a picture without text from one
 * with it. The tests build their own boxes, so apart from the font setup in initTestCase() no
 * state passes between them.
 */
#include "controls/centeraligneddelegate.h"
#include "controls/dcombobox.h"
#include "pictures.h"
#include "share/fontsubstitutes.h"
#include "testenvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>

namespace {

const QColor DisabledGrey(120, 120, 120);
const QColor EnabledLight(220, 220, 220);

// The selector of the main window's sources: five items, the second one current.
class Selector : public DComboBox
{
public:
    // Rows run from 0 to 4, so 5 and -1 lie just outside. With row 1 current, row 2 is the next
    // one down, which the keyboard test relies on.
    Selector()
    {
        addItems({QStringLiteral("AUX"), QStringLiteral("Optical"), QStringLiteral("Coaxial"),
                  QStringLiteral("Bluetooth"), QStringLiteral("高电平输入")});
        setCurrentIndex(1);
        resize(240, 30);
    }

    // This is a member because initStyleOption() is protected in QComboBox. The rectangle is in
    // widget coordinates, which match a grabbed image when one widget unit is one pixel.
    QRect editField() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    }
};

// The darkest pixel of a text drawn on a light ground is its pen colour.
QColor darkest(const QImage &image, const QRect &within)
{
    // Antialiased edges blend pen and ground and so come out lighter than fully covered pixels. An
    // empty rectangle yields white.
    QColor result = Qt::white;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < result.lightness())
                result = c;
        }
    }
    return result;
}

// Calls the delegate without a view, so the option fields a view would supply are set by hand.
QImage paintedItem(const QStyledItemDelegate &delegate, const QModelIndex &index, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents; without a common ground two pictures would differ
    // outside the text too.
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

// The popup must already be open and laid out, because visualRect() gives the item's place in the
// viewport, which is also the widget that receives the click.
void clickItem(QComboBox &combo, int row)
{
    QAbstractItemView *list = combo.view();
    const QPoint at = list->visualRect(combo.model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Qt Test runs initTestCase() first; a slot ending in _data supplies the rows for the test of the
// same name.
class tst_DComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void comboBoxHasAnEmptyMetaObjectOfItsOwnAndTheDelegateNone();
    void listUsesACentringDelegateOwnedByTheComboBox();
    void disablingWritesNoFlagsAndGreyText();
    void enablingWritesSelectableEnabledAndLightText();
    void disabledItemIsSkippedByTheKeyboard();
    void disabledItemCannotBeChosenWithTheMouse();
    void badIndexIsLoggedAndIgnored();
    void currentTextIsCentredInTheEditField_data();
    void currentTextIsCentredInTheEditField();
    void noCurrentItemDrawsAnEmptyField();
    void delegateCentresItems();
    void openListShowsItemsCentredAndTheDisabledOneGrey();
};

void tst_DComboBox::initTestCase()
{
    FontSubstitutes::install();
}

void tst_DComboBox::comboBoxHasAnEmptyMetaObjectOfItsOwnAndTheDelegateNone()
{
    const QMetaObject &meta = DComboBox::staticMetaObject;
    QCOMPARE(meta.className(), "DComboBox");
    // methodCount() includes inherited methods and methodOffset() counts only those, so equality
    // means the class adds none.
    QCOMPARE(meta.methodCount(), meta.methodOffset());
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    CenterAlignedDelegate delegate;
    // A class without Q_OBJECT reports its base's meta-object, which is also why the delegate is
    // found with dynamic_cast below; qobject_cast needs the macro.
    QCOMPARE(delegate.metaObject(), &QStyledItemDelegate::staticMetaObject);
}

void tst_DComboBox::listUsesACentringDelegateOwnedByTheComboBox()
{
    DComboBox combo;
    auto *delegate = dynamic_cast<CenterAlignedDelegate *>(combo.view()->itemDelegate());
    QVERIFY(delegate);
    // A view does not take ownership of its delegate, so this parent is what deletes it.
    QCOMPARE(delegate->parent(), &combo);
}

void tst_DComboBox::disablingWritesNoFlagsAndGreyText()
{
    Selector combo;
    combo.SetDisable(2, true);
    const QModelIndex item = combo.model()->index(2, 0);
    // QStandardItem keeps its flags under Qt::UserRole - 1, and flags() is answered from that
    // value; 0 means neither selectable nor enabled.
    QCOMPARE(combo.model()->data(item, Qt::UserRole - 1).toInt(), 0);
    QCOMPARE(combo.model()->flags(item), Qt::NoItemFlags);
    const QBrush brush = combo.model()->data(item, Qt::ForegroundRole).value<QBrush>();
    // A missing brush would convert to a default one with no pattern, so the style is checked as
    // well as the colour.
    QCOMPARE(brush.style(), Qt::SolidPattern);
    QCOMPARE(brush.color(), DisabledGrey);
    QVERIFY(combo.model()->flags(combo.model()->index(3, 0)) & Qt::ItemIsEnabled);
}

void tst_DComboBox::enablingWritesSelectableEnabledAndLightText()
{
    Selector combo;
    // An untouched item has no foreground of its own, so the brush found on row 4 later must come
    // from enabling it, although it was never disabled.
    QVERIFY(!combo.model()->data(combo.model()->index(4, 0), Qt::ForegroundRole).isValid());
    combo.SetDisable(2, true);
    combo.SetDisable(2, false);
    combo.SetDisable(4, false);
    for (int row : {2, 4}) {
        const QModelIndex item = combo.model()->index(row, 0);
        // 33 is Qt::ItemIsSelectable (1) plus Qt::ItemIsEnabled (32).
        QCOMPARE(combo.model()->data(item, Qt::UserRole - 1).toInt(), 33);
        const QBrush brush = combo.model()->data(item, Qt::ForegroundRole).value<QBrush>();
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), EnabledLight);
    }
}

void tst_DComboBox::disabledItemIsSkippedByTheKeyboard()
{
    Selector combo;
    combo.show();
    combo.SetDisable(2, true);
    // Down from row 1 passes over row 2 and lands on 3; Up from 3 passes over it again and lands
    // on 1.
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentIndex(), 3);
    QTest::keyClick(&combo, Qt::Key_Up);
    QCOMPARE(combo.currentIndex(), 1);

    combo.SetDisable(2, false);
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentIndex(), 2);
}

void tst_DComboBox::disabledItemCannotBeChosenWithTheMouse()
{
    Selector combo;
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.SetDisable(2, true);
    // The spy starts after the setup, so it counts only changes caused by the clicks.
    QSignalSpy changed(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));

    combo.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(combo.view()->window()));
    clickItem(combo, 2);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(changed.size(), 0);

    combo.SetDisable(2, false);
    combo.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(combo.view()->window()));
    clickItem(combo, 2);
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(changed.size(), 1);
}

void tst_DComboBox::badIndexIsLoggedAndIgnored()
{
    Selector combo;
    // The expected message must be registered before the call, and the test fails if it never
    // arrives. The $ pins the number to the end of the text.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("DComboBox::SetDisable Error: 5$")));
    combo.SetDisable(5, true);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("DComboBox::SetDisable Error: -1$")));
    combo.SetDisable(-1, false);
    QCOMPARE(combo.count(), 5);
}

void tst_DComboBox::currentTextIsCentredInTheEditField_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("short text") << 0;
    QTest::newRow("long text") << 3;
    QTest::newRow("Chinese text") << 4;
}

void tst_DComboBox::currentTextIsCentredInTheEditField()
{
    QFETCH(int, index);
    Selector combo;
    // With no current item no text is drawn, so this picture differs from the next one only by the
    // text.
    combo.setCurrentIndex(-1);
    const QImage empty = combo.grab().toImage();
    combo.setCurrentIndex(index);
    const QImage image = combo.grab().toImage();

    const QRect field = combo.editField();
    const QRect ink = differingPixels(image, empty);
    QVERIFY(!ink.isEmpty());
    QVERIFY(field.contains(ink));
    // The gaps left and right of the text may differ by two pixels, which leaves room for rounding
    // and uneven glyph bearings.
    QVERIFY2(qAbs((ink.left() - field.left()) - (field.right() - ink.right())) <= 2,
             qPrintable(QStringLiteral("ink %1..%2 in field %3..%4")
                            .arg(ink.left()).arg(ink.right()).arg(field.left()).arg(field.right())));
    QCOMPARE(darkest(image, ink), combo.palette().color(QPalette::ButtonText));
}

void tst_DComboBox::noCurrentItemDrawsAnEmptyField()
{
    Selector combo;
    combo.setCurrentIndex(-1);
    const QImage image = combo.grab().toImage();
    DComboBox bare;
    // Images of different sizes never compare equal, so the box without items takes the same size.
    bare.resize(combo.size());
    QCOMPARE(image, bare.grab().toImage());
    // Frame and arrow are there.
    QVERIFY(image.pixel(0, image.height() / 2) != image.pixel(image.width() / 2, image.height() / 2));
}

void tst_DComboBox::delegateCentresItems()
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("A long item text"));
    // The blank item gets the same background, leaving only the text in the difference. The model
    // owns both items once they are appended.
    auto *blank = new QStandardItem(QString());
    model.appendRow(item);
    model.appendRow(blank);
    CenterAlignedDelegate delegate;
    const QSize size(300, 40);

    const QRect ink = differingPixels(paintedItem(delegate, model.index(0, 0), size),
                                      paintedItem(delegate, model.index(1, 0), size));
    QVERIFY(!ink.isEmpty());
    // The last column is 299, so ink from 100 to 198 leaves gaps of 100 and 101 and passes. The
    // vertical limit is looser because letters rarely fill ascent and descent evenly.
    QVERIFY(qAbs(ink.left() - (size.width() - 1 - ink.right())) <= 2);
    QVERIFY(qAbs(ink.top() - (size.height() - 1 - ink.bottom())) <= 4);
}

void tst_DComboBox::openListShowsItemsCentredAndTheDisabledOneGrey()
{
    Selector combo;
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.SetDisable(2, true);
    combo.showPopup();
    QAbstractItemView *list = combo.view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // Grabbing the viewport rather than the popup window lets visualRect() coordinates index the
    // image directly.
    const QImage image = list->viewport()->grab().toImage();

    const QRect greyRow = list->visualRect(combo.model()->index(2, 0));
    QCOMPARE(darkest(image, greyRow), DisabledGrey);
    // Row 1 is left out because it is current and the open list highlights it.
    for (int row : {0, 3, 4}) {
        const QRect rowRect = list->visualRect(combo.model()->index(row, 0));
        QCOMPARE(darkest(image, rowRect), combo.palette().color(QPalette::Text));
        QRect ink;
        // A pixel just inside the corner stands for the row's ground; this holds as long as the
        // text stays clear of that corner.
        const QRgb background = image.pixel(rowRect.left() + 1, rowRect.top() + 1);
        for (int y = rowRect.top(); y <= rowRect.bottom(); ++y) {
            for (int x = rowRect.left(); x <= rowRect.right(); ++x) {
                if (image.pixel(x, y) != background)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!ink.isEmpty());
        QVERIFY2(qAbs((ink.left() - rowRect.left()) - (rowRect.right() - ink.right())) <= 2,
                 qPrintable(QStringLiteral("row %1: ink %2..%3 in %4..%5")
                                .arg(row).arg(ink.left()).arg(ink.right()).arg(rowRect.left()).arg(rowRect.right())));
    }
    combo.hidePopup();
}

MIROVA_TEST_MAIN(QApplication, tst_DComboBox)
#include "tst_dcombobox.moc"
