/*
 * Builds the generated main window form on a plain QMainWindow and compares it, object by object,
 * with the expectation tables of mainformtables.h. A walk from the central widget flattens nested
 * widgets, layouts and spacers into one list, and tests match that list by position against the
 * tables and against the pointers inside the Ui struct. Settings the tables leave open are
 * compared with a fresh widget of the same class, and what the built widgets can't show is read
 * from the form's XML. Tests that need a form build their own, so their changes stay local; the
 * fresh widgets are shared between tests and have to stay unmodified. The font substitutes must be
 * installed before the first form is built.
 */
#include "logcapture.h"
#include "mainformtables.h"
#include "share/fontsubstitutes.h"
#include "share/imageresources.h"
#include "testenvironment.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace {

// Compared with QFont::family(), which returns the family a font asks for and not the face it is
// drawn with, so the installed substitutes don't disturb the comparison.
const QString FormFamily = QStringLiteral("微软雅黑");
// Serves as the default size for BuiltForm::show(), as the geometry expected in the form file and
// as the window size expected before and after showing.
const QSize DesignSize(1250, 750);
// Counts the objects from the central widget down; the QMainWindow itself is not among them.
// Adding an object to the form means changing this number together with the tables and the
// per-class counts.
constexpr int FormObjectCount = 442;

// What the built form holds, walked from the central widget through layouts and scroll areas.
struct FoundObject
{
    FormObject::Kind kind;
    // Stays empty for spacers, which are no QObjects and have no object name.
    QString name;
    QString className;
    // For a widget inside a layout this is the containing widget, for a spacer the layout that
    // holds it, and for the content of a scroll area the area itself and not its viewport.
    QString parent;
    // The stretch in the enclosing box layout, -1 inside a layout of another type, and 0 where
    // nothing encloses the object in a layout: the central widget, scroll area contents and
    // layouts installed on a widget.
    int stretch;
    // Kept untyped so that it can be compared with the raw pointers copied out of the Ui struct.
    const void *address;
    // One of these three pointers is set, according to kind; the other two stay null, and the
    // searches of FormWalk rely on that to tell the kinds apart.
    QWidget *widget = nullptr;
    QLayout *layout = nullptr;
    QSpacerItem *spacer = nullptr;
};

// Lists a form in depth-first order with a parent ahead of what it holds. The pointers are
// borrowed from the window, so a walk must not be used after its window is gone.
class FormWalk
{
public:
    // Lets BuiltForm hold a walk as a member before setupUi has made anything to walk.
    FormWalk() = default;
    explicit FormWalk(QMainWindow &window) { addWidget(window.centralWidget(), window.objectName(), 0); }

    // The position in this list is meaningful: entry i is compared with pointer i of the Ui struct
    // and with entry i of the tables.
    QVector<FoundObject> objects;

    // Returns the first match or null for an unknown name. Widgets that the promoted classes
    // create inside themselves are not in the list, so the toolButton_Mute of a channel strip
    // can't be found here.
    QWidget *widget(const QString &name) const
    {
        for (const FoundObject &object : objects) {
            if (object.widget && object.name == name)
                return object.widget;
        }
        return nullptr;
    }

    QLayout *layout(const QString &name) const
    {
        for (const FoundObject &object : objects) {
            if (object.layout && object.name == name)
                return object.layout;
        }
        return nullptr;
    }

    // Matches subclasses too, so asking for QAbstractButton yields push buttons and tool buttons
    // alike. Entries for layouts and spacers hold a null widget, which qobject_cast passes through
    // as null, and so they drop out.
    template<typename T>
    QVector<T *> widgets() const
    {
        QVector<T *> found;
        for (const FoundObject &object : objects) {
            if (T *widget = qobject_cast<T *>(object.widget))
                found << widget;
        }
        return found;
    }

private:
    void addWidget(QWidget *widget, const QString &parent, int stretch)
    {
        // The entry goes in before the descent, which keeps parents ahead of children. The class
        // name comes from the meta object and so tells the class really created, not the static
        // type of the pointer.
        objects.append({FormObject::Widget, widget->objectName(), widget->metaObject()->className(), parent, stretch,
                        widget, widget});
        // The content of a scroll area sits in no layout, so it has to be fetched from the area
        // explicitly.
        if (auto *area = qobject_cast<QScrollArea *>(widget)) {
            addWidget(area->widget(), area->objectName(), 0);
            return;
        }
        // Only the plain containers hold the form's layouts; the promoted classes build their own insides.
        if (widget->metaObject() == &QWidget::staticMetaObject && widget->layout())
            addLayout(widget->layout(), 0);
    }

    // Handles layouts installed on a widget and layouts nested in another one; recursion through
    // addWidget and addLayout follows item order.
    void addLayout(QLayout *layout, int stretch)
    {
        // The QObject parent of a layout is the widget it is installed on or the outer layout, so
        // this one expression names the right holder in both cases.
        objects.append({FormObject::Layout, layout->objectName(), layout->metaObject()->className(),
                        layout->parent()->objectName(), stretch, layout, nullptr, layout});
        // Stretch factors per item exist only in box layouts; for other layouts the pointer is
        // null and -1 is recorded instead.
        auto *box = qobject_cast<QBoxLayout *>(layout);
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            const int itemStretch = box ? box->stretch(i) : -1;
            if (QWidget *child = item->widget()) {
                // A widget is never a QObject child of its layout, even of a nested one, so the
                // name recorded here is that of the containing widget.
                addWidget(child, child->parentWidget()->objectName(), itemStretch);
            } else if (QLayout *inner = item->layout()) {
                // QLayoutItem::layout() gives back a QLayout pointer. That matters for the stored
                // address: QLayout has two bases, and a pointer to its QLayoutItem part would
                // differ from the one in the Ui struct.
                addLayout(inner, itemStretch);
            } else if (QSpacerItem *spacer = item->spacerItem()) {
                // With an empty name, a spacer is told apart by its layout, its stretch and its
                // place in the list.
                objects.append({FormObject::Spacer, QString(), QStringLiteral("QSpacerItem"), layout->objectName(),
                                itemStretch, spacer, nullptr, nullptr, spacer});
            }
        }
    }
};

// The form built on a plain window, so that no window code runs.
struct BuiltForm
{
    // The walk has to come after setupUi, because it starts at the central widget that setupUi
    // installs.
    BuiltForm()
    {
        ui.setupUi(&window);
        walk = FormWalk(window);
    }

    // Returns false if the window was not exposed within the default wait of Qt Test. The events
    // still queued are processed afterwards, so callers that read positions and sizes see a
    // settled layout.
    bool show(const QSize &size = DesignSize)
    {
        window.resize(size);
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        QApplication::processEvents();
        return exposed;
    }

    // Owns the widgets and layouts that ui and walk point into, so those two are valid for as long
    // as the BuiltForm lives.
    QMainWindow window;
    Ui::MainWindow ui;
    FormWalk walk;
};

// One parentless widget per class, for the settings the tables leave to the class.
class FreshWidgets
{
public:
    // Creates the widget on first request and hands out the same one afterwards; the caller must
    // not delete it. A class name without a factory makes at() throw std::out_of_range, so a new
    // widget class in the form needs an entry in makers().
    QWidget *of(const QString &className)
    {
        auto &widget = made[className];
        if (!widget)
            widget.reset(makers().at(className)());
        return widget.get();
    }

private:
    // The keys have to equal the names reported by metaObject()->className(), because the walk's
    // class names are used for the lookup as well as those of the tables.
    static const std::map<QString, std::function<QWidget *()>> &makers()
    {
        static const std::map<QString, std::function<QWidget *()>> table = {
            {"QWidget", [] { return new QWidget; }},
            {"QLabel", [] { return new QLabel; }},
            {"QPushButton", [] { return new QPushButton; }},
            {"QToolButton", [] { return new QToolButton; }},
            {"QScrollArea", [] { return new QScrollArea; }},
            {"DLineEdit", [] { return new DLineEdit; }},
            {"DComboBox", [] { return new DComboBox; }},
            {"CS_Slider", [] { return new CS_Slider; }},
            {"CTouchViewPEQ", [] { return new CTouchViewPEQ; }},
            {"ChannelWindows", [] { return new ChannelWindows; }},
        };
        return table;
    }

    // The widgets have no parent, so these pointers are their sole owners.
    std::map<QString, std::unique_ptr<QWidget>> made;
};

// Keeps the order of the tables, which lets a test collect names from here and compare them
// directly with names collected from the walk.
QVector<FormObject> expectedWidgets()
{
    QVector<FormObject> widgets;
    for (const FormObject &object : mainFormObjects()) {
        if (object.kind == FormObject::Widget)
            widgets << object;
    }
    return widgets;
}

// Packs an object into one line of text, so that comparing two lists of them reports the first
// differing object in readable form.
QString describe(FormObject::Kind kind, const QString &name, const QString &className, const QString &parent, int stretch)
{
    // Indexed by the enumerator's value, so the order must follow FormObject::Kind and change with
    // it.
    static const char *const kinds[] = {"widget", "layout", "spacer"};
    // The four strings go in with a single arg() call, so a percent sign inside a name could not
    // be taken for a placeholder; the stretch then fills the one left, %5.
    return QStringLiteral("%1 %2 %3 in %4, stretch %5")
        .arg(QString::fromLatin1(kinds[kind]), name, className, parent)
        .arg(stretch);
}

// A given value of -1 stands for the default margin. A given 9 is returned as 9; -1 becomes the
// style's metric for a layout installed on a widget and 0 for a nested layout.
int expectedMargin(const QLayout *layout, int given, QStyle::PixelMetric metric)
{
    if (given != -1)
        return given;
    // Qt resolves a default margin only for a layout installed on a widget; a nested one gets none.
    const auto *owner = qobject_cast<const QWidget *>(layout->parent());
    // For a nested layout the parent is another layout, the cast yields null and the result is 0.
    return owner ? owner->style()->pixelMetric(metric, nullptr, owner) : 0;
}

// Returns an empty string both for a widget with empty text and for one that carries no text;
// carriesText() tells the two apart.
QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    return QString();
}

// Must accept the same classes as textOf() and setTextOf(), since the text tests use the three
// together to mark, read and count texts.
bool carriesText(const QWidget *widget)
{
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QLineEdit *>(widget);
}

// Does nothing for widgets of other classes, so it can be called on all widgets of a walk. Combo
// box entries are handled separately by the callers.
void setTextOf(QWidget *widget, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
}

QStringList entriesOf(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Properties that follow from the widget's place, contents, style sheet or the settings the other tests check.
const QSet<QByteArray> &placedOrCheckedElsewhere()
{
    // A name in this set is exempt from the comparison with a fresh widget for all classes at
    // once. Before adding one, make sure another test checks the property or that it really
    // follows from the widget's place.
    static const QSet<QByteArray> names = {
        "objectName", "geometry", "frameGeometry", "normalGeometry", "pos", "size", "rect", "x", "y", "width",
        "height", "frameSize", "childrenRect", "childrenRegion", "sizeHint", "minimumSizeHint", "minimumWidth", "minimumHeight",
        "maximumWidth", "maximumHeight", "frameRect", "sizePolicy", "minimumSize", "maximumSize", "font",
        "styleSheet", "alignment", "icon", "iconSize", "text", "displayText", "cursorPosition", "toolButtonStyle",
        "widgetResizable", "verticalScrollBarPolicy", "horizontalScrollBarPolicy", "maximum", "pageStep", "value",
        "sliderPosition", "tickPosition", "count", "currentIndex", "currentText", "currentData", "palette",
        "frameWidth",
    };
    return names;
}

// The property icon is skipped before this is called, but windowIcon is read for each widget and
// needs the special case. Two null icons share the key 0 and so count as equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Icons never compare equal as variants; the same icon shares its key.
    if (a.userType() == QMetaType::QIcon)
        return a.value<QIcon>().cacheKey() == b.value<QIcon>().cacheKey();
    return a == b;
}

// What the Designer file says itself, for the settings that leave no trace on the built widgets.
struct FormFile
{
    // Reads the whole file in one forward pass. Callers learn of a failure from error alone; the
    // fields filled up to that point remain.
    explicit FormFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return;
        }
        QXmlStreamReader xml(&file);
        QStringList widgets; // the open widget elements, innermost last
        // In the list of custom widgets an entry names its class before its base and header, so
        // the name is held here until those elements arrive.
        QString customClass;
        // The reader also reports its end after a syntax error, so malformed XML leaves the loop
        // and is picked up by the check behind it.
        while (!xml.atEnd()) {
            xml.readNext();
            // The matching end element closes the innermost widget, so properties that follow
            // belong to the enclosing one again. An empty element also yields a start and an end,
            // which keeps the stack balanced.
            if (xml.isEndElement() && xml.name() == QLatin1String("widget"))
                widgets.removeLast();
            if (!xml.isStartElement())
                continue;
            // Refers to memory of the reader and is valid until it advances, so the element has to
            // be identified before any branch reads on.
            const QStringRef element = xml.name();
            if (element == QLatin1String("ui")) {
                version = xml.attributes().value(QStringLiteral("version")).toString();
            } else if (element == QLatin1String("widget")) {
                widgets << xml.attributes().value(QStringLiteral("name")).toString();
                widgetClasses << xml.attributes().value(QStringLiteral("class")).toString();
            } else if (element == QLatin1String("class") && formClass.isEmpty()) {
                // The first class element in the file is the form's own. For example, MainWindow
                // lands here, while a later CS_Slider finds formClass filled and goes to
                // customClass.
                formClass = xml.readElementText();
            } else if (element == QLatin1String("class")) {
                customClass = xml.readElementText();
            } else if (element == QLatin1String("extends")) {
                bases[customClass] = xml.readElementText();
            } else if (element == QLatin1String("header")) {
                headers[customClass] = xml.readElementText();
            } else if (element == QLatin1String("property") && !widgets.isEmpty()) {
                // Properties are credited to the innermost open widget. An element's mere presence
                // counts for shortcut, whatever text it holds, which is what the built button can
                // no longer tell.
                const QStringRef property = xml.attributes().value(QStringLiteral("name"));
                if (property == QLatin1String("shortcut"))
                    shortcutOwners << widgets.last();
                else if (property == QLatin1String("geometry"))
                    geometries.insert(widgets.last(), readRect(xml));
            }
        }
        if (xml.hasError())
            error = xml.errorString();
    }

    // Empty after a complete and well-formed read; otherwise it holds the message of the file or
    // of the XML reader.
    QString error;
    QString version;
    QString formClass;
    QStringList widgetClasses; // in file order
    // Maps a custom class to the class it extends; headers uses the same keys for the include
    // path.
    QMap<QString, QString> bases;
    QMap<QString, QString> headers;
    // Holds only widgets that carry a geometry property in the file, so its size also shows that
    // no further widget has one.
    QHash<QString, QRect> geometries;
    QStringList shortcutOwners;

private:
    // Expects the reader on the property's start element and leaves it behind the fourth number;
    // the main loop passes over the remaining end tags.
    static QRect readRect(QXmlStreamReader &xml)
    {
        xml.readNextStartElement(); // rect
        int values[4] = {};
        // The numbers are taken by position, not by tag name, and rely on the order x, y, width,
        // height. So 0, 0, 72, 354 becomes QRect(0, 0, 72, 354).
        for (int &value : values) {
            xml.readNextStartElement();
            value = xml.readElementText().toInt();
        }
        return QRect(values[0], values[1], values[2], values[3]);
    }
};

// Counts its automatic connections by name.
class CountingWindow : public QMainWindow
{
    Q_OBJECT
public:
    int mainSource = 0;
    int delayUnit = 0;
    int masterFader = 0;
    int masterMute = 0;
    int levelEdit = 0;

public slots:
    // connectSlotsByName finds these slots by the object name, the signal name and the parameter
    // list. A change to any of the three leaves the slot unconnected and its counter at 0.
    void on_comboBox_Main_Sound_currentIndexChanged(int) { ++mainSource; }
    void on_comboBox_DelayT_currentIndexChanged(int) { ++delayUnit; }
    void on_verticalSlider_Vol_valueChanged(int) { ++masterFader; }
    void on_toolButton_Mute_clicked() { ++masterMute; }
    void on_lineEdit_Main_Vol_editingFinished() { ++levelEdit; }
};

} // namespace

// Qt Test runs initTestCase first and then the slots in declared order. A slot whose name ends in
// _data supplies the rows for the test of the same name.
class tst_MainWindowForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void formHoldsOnePointerPerObjectInCreationOrder();
    void treeMatchesTheTablesObjectByObject();
    void objectKindsAddUpToTheFormsCounts_data();
    void objectKindsAddUpToTheFormsCounts();
    void sizePoliciesAndSizesAreThoseOfTheTables();
    void fontsAreTheFormFontOnlyWhereTheTablesGiveIt();
    void alignmentsAndStyleSheetsAreThoseOfTheTables();
    void iconsAreTheResourceImagesAtTheirSize();
    void layoutsHaveTheirSpacingMarginsAndConstraint();
    void spacersHaveTheirSizeAndPolicy();
    void fadersHaveTheirRangesStepsAndTicks();
    void scrollAreasScrollOneWayAndResizeTheirContent();
    void scrollAreaContentsAreMadeUnderTheViewportsThatKeepThem();
    void explicitSettingsEqualToTheDefaultsLeaveTheirMark();
    void noOtherSettingDiffersFromAFreshWidget();
    void formFileIsADesignerMainWindowForm();

    void designTextsAreThoseOfTheTables();
    void designTextsRewriteTheirCountsAndNoTooltip();
    void designShortcutsAreEmptyOnTheBandAndMuteButtons();

    void everythingStartsVisibleEnabledUncheckedAndAtItsStart();
    void windowHasItsDesignSizeOnTheSmallerScreen();
    void windowNameIsGivenOnlyWhenMissing_data();
    void windowNameIsGivenOnlyWhenMissing();

    void shownFormRaisesNoStyleSheetWarning();
    void shownEditsAndComboBoxesStayInsideTheirContainers();
    void stripAreaScrollsOnlyHorizontally_data();
    void stripAreaScrollsOnlyHorizontally();
    void captionColumnIsAsHighAsEveryBandColumn_data();
    void captionColumnIsAsHighAsEveryBandColumn();

    void slotsByNameAreConnectedOnlyAfterTheBuild();
    void masterMuteButtonComesFirstOfItsName();

private:
    // Shared by all tests of the run. A test that changed one of these widgets would shift what
    // later tests take for the class defaults.
    FreshWidgets fresh;
};

// A failure here keeps Qt Test from running the remaining tests.
void tst_MainWindowForm::initTestCase()
{
    // As the program does, so the form's family renders with an installed face.
    FontSubstitutes::install();
    // Several tests step through the tables and the walk with one index, so a table of another
    // length is reported here, before they run.
    QCOMPARE(mainFormObjects().size(), FormObjectCount);
}

void tst_MainWindowForm::formHoldsOnePointerPerObjectInCreationOrder()
{
    // The form is a plain struct of pointers, so its bytes are its members in declaration order.
    static_assert(std::is_trivially_copyable<Ui::MainWindow>::value, "the form holds plain pointers");
    // With 8-byte pointers this means 442 * 8 = 3536 bytes. A member that is no pointer, or one
    // object too many or too few, already stops the build.
    static_assert(sizeof(Ui::MainWindow) == FormObjectCount * sizeof(void *), "one pointer per object");
    BuiltForm form;
    std::array<const void *, FormObjectCount> members;
    // Copying the bytes gives access to the members by index without naming 442 fields.
    std::memcpy(members.data(), &form.ui, sizeof form.ui);

    // Makes sure that the index below stays inside both lists.
    QCOMPARE(form.walk.objects.size(), FormObjectCount);
    for (int i = 0; i < FormObjectCount; ++i) {
        const FoundObject &object = form.walk.objects.at(i);
        // Holds only if the declaration order of the struct equals the depth-first order of the
        // walk, so moving an object in the form changes both together.
        QVERIFY2(members.at(i) == object.address, qPrintable(QStringLiteral("member %1 is not %2").arg(i).arg(object.name)));
    }
}

// Compares kind, name, class, parent and stretch for the whole tree at once. An object moved,
// renamed or given another class shows up as the first differing line.
void tst_MainWindowForm::treeMatchesTheTablesObjectByObject()
{
    BuiltForm form;
    QStringList built;
    for (const FoundObject &o : form.walk.objects)
        built << describe(o.kind, o.name, o.className, o.parent, o.stretch);
    QStringList tables;
    for (const FormObject &o : mainFormObjects())
        tables << describe(o.kind, o.name, o.className, o.parent, o.stretch);
    QCOMPARE(built, tables);

    // Content widgets are handed to their scroll areas, which place them on their viewports.
    for (auto *area : form.walk.widgets<QScrollArea>())
        QCOMPARE(area->widget()->parentWidget(), area->viewport());
}

// The rows cover the whole form: the widget classes add up to 280, the layouts to 46 + 41 = 87 and
// the spacers to 75, together 442. A change to one count has to be matched by FormObjectCount.
void tst_MainWindowForm::objectKindsAddUpToTheFormsCounts_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    QTest::newRow("containers and placeholders") << "QWidget" << 43;
    QTest::newRow("labels") << "QLabel" << 21;
    QTest::newRow("push buttons") << "QPushButton" << 4;
    QTest::newRow("tool buttons") << "QToolButton" << 58;
    QTest::newRow("scroll areas") << "QScrollArea" << 2;
    QTest::newRow("value edits") << "DLineEdit" << 96;
    QTest::newRow("combo boxes") << "DComboBox" << 7;
    QTest::newRow("faders") << "CS_Slider" << 32;
    QTest::newRow("curve view") << "CTouchViewPEQ" << 1;
    QTest::newRow("channel strips") << "ChannelWindows" << 16;
    QTest::newRow("row layouts") << "QHBoxLayout" << 46;
    QTest::newRow("column layouts") << "QVBoxLayout" << 41;
    // Spacers have no meta object; this row matches the literal class name that FormWalk writes
    // for them.
    QTest::newRow("spacers") << "QSpacerItem" << 75;
}

void tst_MainWindowForm::objectKindsAddUpToTheFormsCounts()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    BuiltForm form;
    // Counts exact class names, not inheritance, so the QWidget row leaves out labels, buttons and
    // the other subclasses.
    const auto built = std::count_if(form.walk.objects.cbegin(), form.walk.objects.cend(),
                                     [&](const FoundObject &o) { return o.className == className; });
    QCOMPARE(int(built), count);
}

// An optional left empty in the tables means that the form sets nothing, and the value of a fresh
// widget of that class is expected instead.
void tst_MainWindowForm::sizePoliciesAndSizesAreThoseOfTheTables()
{
    BuiltForm form;
    for (const FormObject &expected : expectedWidgets()) {
        const QWidget *widget = form.walk.widget(expected.name);
        const QWidget *plain = fresh.of(expected.className);
        const QByteArray name = expected.name.toUtf8();
        // Equality of size policies includes the control type, so two policies with the same
        // horizontal and vertical parts can still differ here.
        QVERIFY2(widget->sizePolicy() == expected.sizePolicy.value_or(plain->sizePolicy()), name);
        QVERIFY2(widget->minimumSize() == expected.minimumSize.value_or(plain->minimumSize()), name);
        QVERIFY2(widget->maximumSize() == expected.maximumSize.value_or(plain->maximumSize()), name);
    }
    // What the tables mean by a size policy written without its control type.
    QCOMPARE(form.ui.label_Logo->sizePolicy().controlType(), QSizePolicy::DefaultType);
    QCOMPARE(form.ui.label_scene->sizePolicy().controlType(), QSizePolicy::Label);
}

// Looks at the resolve mask, which records the font attributes that were set explicitly, and not
// just at the resulting values. That separates a font given by the form from one that merely looks
// the same.
void tst_MainWindowForm::fontsAreTheFormFontOnlyWhereTheTablesGiveIt()
{
    BuiltForm form;
    // Setting an attribute to its default value still sets its bit, so a form font written with
    // normal weight and no italics has this wider mask instead of the family bit alone.
    const uint withDefaults = QFont::FamilyResolved | QFont::WeightResolved | QFont::StyleResolved
                              | QFont::UnderlineResolved | QFont::StrikeOutResolved | QFont::KerningResolved;
    for (const FormObject &expected : expectedWidgets()) {
        const QFont font = form.walk.widget(expected.name)->font();
        const QByteArray name = expected.name.toUtf8();
        switch (expected.font) {
        case FormObject::Font::Application:
            // No attribute may be set beyond those a fresh widget of the class has, so the font
            // continues to follow the application.
            QVERIFY2(font.resolve() == fresh.of(expected.className)->font().resolve(), name);
            break;
        case FormObject::Font::Form:
            QVERIFY2(font.resolve() == QFont::FamilyResolved, name);
            QVERIFY2(font.family() == FormFamily, name);
            break;
        case FormObject::Font::FormWithDefaults:
            QVERIFY2(font.resolve() == withDefaults, name);
            QVERIFY2(font.family() == FormFamily, name);
            // The mask only proves that these attributes were set; their values are checked
            // separately to be the defaults.
            QVERIFY2(font.weight() == QFont::Normal && !font.italic() && !font.underline() && !font.strikeOut(), name);
            QVERIFY2(font.kerning(), name);
            break;
        case FormObject::Font::PointSize8:
            QVERIFY2(font.resolve() == QFont::SizeResolved, name);
            QVERIFY2(font.pointSize() == 8, name);
            break;
        }
    }
}

void tst_MainWindowForm::alignmentsAndStyleSheetsAreThoseOfTheTables()
{
    BuiltForm form;
    for (const FormObject &expected : expectedWidgets()) {
        const QWidget *widget = form.walk.widget(expected.name);
        const QByteArray name = expected.name.toUtf8();
        // Compared as exact text, so white space counts. Widgets without a style sheet have an
        // empty string in the tables.
        QVERIFY2(widget->styleSheet() == expected.styleSheet, name);
        const QWidget *plain = fresh.of(expected.className);
        // The plain widget has the same class as the checked one, so its cast can't fail when the
        // outer cast has succeeded.
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            QVERIFY2(label->alignment() == expected.alignment.value_or(qobject_cast<const QLabel *>(plain)->alignment()), name);
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            QVERIFY2(edit->alignment() == expected.alignment.value_or(qobject_cast<const QLineEdit *>(plain)->alignment()), name);
    }
}

void tst_MainWindowForm::iconsAreTheResourceImagesAtTheirSize()
{
    BuiltForm form;
    for (const FormObject &expected : expectedWidgets()) {
        // The cast is null for anything but a button, and such widgets are skipped.
        const auto *button = qobject_cast<const QAbstractButton *>(form.walk.widget(expected.name));
        if (!button)
            continue;
        const QByteArray name = expected.name.toUtf8();
        if (expected.icon.isEmpty()) {
            QVERIFY2(button->icon().isNull(), name);
            // The default icon size depends on class and style, so it is taken from a fresh
            // button. It is read as a property because FreshWidgets hands out plain QWidget
            // pointers.
            QVERIFY2(button->iconSize() == fresh.of(expected.className)->property("iconSize").toSize(), name);
            continue;
        }
        QVERIFY2(button->iconSize() == expected.iconSize, name);
        // Loads the same resource independently of the button, as the reference for both size and
        // pixels.
        const QImage image(ImageResources::path(expected.icon));
        QVERIFY2(!image.isNull(), qPrintable(expected.icon));
        // One image, for the normal mode and the off state, at its own size.
        const QIcon icon = button->icon();
        // A second file, or the same image added for another mode or state, would appear in one of
        // these three size lists.
        QVERIFY2(icon.availableSizes(QIcon::Normal, QIcon::Off) == QList<QSize>{image.size()}, name);
        QVERIFY2(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty(), name);
        QVERIFY2(icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty(), name);
        // The pixmap is requested at the image's own size, which avoids scaling. Both sides are
        // brought to one format because images with equal pixels in different formats don't
        // compare equal.
        QVERIFY2(icon.pixmap(image.size()).toImage().convertToFormat(QImage::Format_ARGB32)
                     == image.convertToFormat(QImage::Format_ARGB32),
                 name);
    }
}

void tst_MainWindowForm::layoutsHaveTheirSpacingMarginsAndConstraint()
{
    BuiltForm form;
    for (const FormObject &expected : mainFormObjects()) {
        if (expected.kind != FormObject::Layout)
            continue;
        const QLayout *layout = form.walk.layout(expected.name);
        const QByteArray name = expected.name.toUtf8();
        QVERIFY2(layout->spacing() == expected.spacing, name);
        // The four sides are resolved one by one, since a layout may have given margins on some
        // sides and default ones on others.
        const QMargins margins(expectedMargin(layout, expected.margins.left(), QStyle::PM_LayoutLeftMargin),
                               expectedMargin(layout, expected.margins.top(), QStyle::PM_LayoutTopMargin),
                               expectedMargin(layout, expected.margins.right(), QStyle::PM_LayoutRightMargin),
                               expectedMargin(layout, expected.margins.bottom(), QStyle::PM_LayoutBottomMargin));
        QVERIFY2(layout->contentsMargins() == margins, name);
        QVERIFY2(layout->sizeConstraint() == expected.constraint, name);
    }
    // The one layout left at the style's default margins on two sides.
    const QStyle *style = form.ui.widget_M_Vol->style();
    QCOMPARE(form.ui.verticalLayout_37->contentsMargins().left(), style->pixelMetric(QStyle::PM_LayoutLeftMargin));
    // If the style's margin were 0, a default margin could not be told from one set to 0, and the
    // comparison above would prove nothing.
    QVERIFY(form.ui.verticalLayout_37->contentsMargins().left() > 0);
}

// Spacers have no names to look up, so they are found by position; this depends on the walk and
// the tables having the same order.
void tst_MainWindowForm::spacersHaveTheirSizeAndPolicy()
{
    BuiltForm form;
    int index = 0;
    for (const FormObject &expected : mainFormObjects()) {
        // The index advances for entries of any kind, ahead of the skip below. At the third entry
        // at(2) is read and index becomes 3, which is why the message uses index - 1.
        const FoundObject &built = form.walk.objects.at(index++);
        if (expected.kind != FormObject::Spacer)
            continue;
        const QString where = QStringLiteral("spacer %1 in %2").arg(index - 1).arg(expected.parent);
        // Guards the checks below: were the two lists out of step, this entry could be a widget or
        // a layout with a null spacer pointer.
        QVERIFY2(built.spacer, qPrintable(where));
        QVERIFY2(built.spacer->sizeHint() == expected.spacerSize, qPrintable(where));
        QVERIFY2(built.spacer->sizePolicy().horizontalPolicy() == expected.spacerPolicy.horizontalPolicy(), qPrintable(where));
        QVERIFY2(built.spacer->sizePolicy().verticalPolicy() == expected.spacerPolicy.verticalPolicy(), qPrintable(where));
    }
}

void tst_MainWindowForm::fadersHaveTheirRangesStepsAndTicks()
{
    BuiltForm form;
    const QVector<CS_Slider *> faders = form.walk.widgets<CS_Slider>();
    // One master fader and 31 others; the two groups differ in their maximum, 66 against 240.
    QCOMPARE(faders.size(), 32);
    for (const CS_Slider *fader : faders) {
        // Told apart by pointer and not by name, so the check follows the member of the Ui struct.
        const bool master = fader == form.ui.verticalSlider_Vol;
        const QByteArray name = fader->objectName().toUtf8();
        QVERIFY2(fader->minimum() == 0 && fader->maximum() == (master ? 66 : 240), name);
        QVERIFY2(fader->singleStep() == 1 && fader->pageStep() == 1, name);
        QVERIFY2(fader->value() == 0 && fader->sliderPosition() == 0, name);
        QVERIFY2(fader->orientation() == Qt::Vertical, name);
        QVERIFY2(fader->tickPosition() == QSlider::TicksBothSides, name);
    }
    QVERIFY(!form.ui.verticalSlider_Vol->hasMouseTracking());
    QVERIFY(!form.ui.verticalSlider_Vol->hasTabletTracking());
}

void tst_MainWindowForm::scrollAreasScrollOneWayAndResizeTheirContent()
{
    BuiltForm form;
    QCOMPARE(form.ui.scrollArea_OUT->widget(), form.ui.scrollAreaWidgetContents);
    // The scroll bar policies and widgetResizable are exempt from the comparison with fresh
    // widgets, so this test is where they are checked.
    QCOMPARE(form.ui.scrollArea_OUT->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(form.ui.scrollArea_OUT->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(form.ui.scrollArea_OUT->widgetResizable());
    QCOMPARE(form.ui.scrollArea_CH->widget(), form.ui.scrollAreaWidgetContents_CH);
    QCOMPARE(form.ui.scrollArea_CH->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.ui.scrollArea_CH->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(form.ui.scrollArea_CH->widgetResizable());
    // The search goes through all levels below the content widget. toolButtonStyle is also exempt
    // from the fresh widget comparison and has its check here.
    for (auto *curve : form.ui.scrollAreaWidgetContents->findChildren<QToolButton *>())
        QCOMPARE(curve->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

namespace {

// Counts the parent changes of the objects named.
class ParentChanges : public QObject
{
public:
    // A filter on the application sees the events of objects that don't exist yet, so it can watch
    // a form being built. It has to be installed before the build starts.
    explicit ParentChanges(const QStringList &names) : m_names(names) { qApp->installEventFilter(this); }
    ~ParentChanges() override { qApp->removeEventFilter(this); }
    QMap<QString, int> counts;

protected:
    // Returns false in all cases, so that events are counted but still delivered.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An object is counted only once it bears one of the names. A parent passed to the
        // constructor, before the name is set, therefore leaves no count, while a later move does.
        if (event->type() == QEvent::ParentChange && m_names.contains(watched->objectName()))
            ++counts[watched->objectName()];
        return false;
    }

private:
    QStringList m_names;
};

} // namespace

// A content handed to its scroll area from elsewhere would be restyled with all it holds.
void tst_MainWindowForm::scrollAreaContentsAreMadeUnderTheViewportsThatKeepThem()
{
    const QStringList contents = {QStringLiteral("scrollAreaWidgetContents"), QStringLiteral("scrollAreaWidgetContents_CH")};
    // Must stand before the form, whose constructor does the building that is to be watched.
    ParentChanges changes(contents);
    BuiltForm form;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. An entry in the map would name the content that was moved and how often.
    QCOMPARE(changes.counts, (QMap<QString, int>()));
    QCOMPARE(form.ui.scrollAreaWidgetContents->parentWidget(), form.ui.scrollArea_OUT->viewport());
    QCOMPARE(form.ui.scrollAreaWidgetContents_CH->parentWidget(), form.ui.scrollArea_CH->viewport());
    // The exact meta objects matter to FormWalk too: it descends only into widgets whose meta
    // object is that of QWidget, so a content with its own would hide everything below it.
    QCOMPARE(form.ui.scrollArea_OUT->metaObject(), &QScrollArea::staticMetaObject);
    QCOMPARE(form.ui.scrollAreaWidgetContents_CH->metaObject(), &QWidget::staticMetaObject);
}

// Checks settings that don't show in a property value because they equal the default, using the
// traces that Qt keeps of them.
void tst_MainWindowForm::explicitSettingsEqualToTheDefaultsLeaveTheirMark()
{
    BuiltForm form;
    // An explicit layout direction is remembered by the widget, so it no longer follows its parent's.
    QStringList explicitDirection;
    for (const FoundObject &object : form.walk.objects) {
        if (object.widget && object.widget->testAttribute(Qt::WA_SetLayoutDirection))
            explicitDirection << object.name;
    }
    QStringList tables;
    for (const FormObject &expected : expectedWidgets()) {
        if (expected.leftToRight)
            tables << expected.name;
    }
    // Both lists follow the order of the form, so no sorting is needed and a widget in the wrong
    // place fails as well.
    QCOMPARE(explicitDirection, tables);
    // Excludes the case that both lists are empty and agree for that reason.
    QCOMPARE(tables.size(), 9);
    for (const QString &name : tables)
        QCOMPARE(form.walk.widget(name)->layoutDirection(), Qt::LeftToRight);
    // An explicit empty style sheet is the same as none.
    QVERIFY(form.ui.toolButton_Connect->styleSheet().isEmpty());
    QVERIFY(form.ui.toolButton_Mode->styleSheet().isEmpty());
}

// Catches settings nobody listed in the tables: each readable property outside the exempt set must
// equal that of a fresh widget of the same class.
void tst_MainWindowForm::noOtherSettingDiffersFromAFreshWidget()
{
    // The form is not shown here. The fresh widgets are not shown either, and properties such as
    // visible would differ if the form were.
    BuiltForm form;
    const QSet<QByteArray> &skipped = placedOrCheckedElsewhere();
    for (const FoundObject &object : form.walk.objects) {
        if (!object.widget)
            continue;
        const QWidget *plain = fresh.of(object.className);
        // A scroll area fills its content widget's background.
        const bool content = qobject_cast<QScrollArea *>(form.walk.widget(object.parent));
        const QMetaObject *meta = object.widget->metaObject();
        // Counting from 0 includes the properties inherited from QObject and QWidget, not just
        // those the class itself adds.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable() || skipped.contains(property.name()))
                continue;
            // Limited to the contents of scroll areas, so an automatic background set on another
            // widget is still reported.
            if (content && qstrcmp(property.name(), "autoFillBackground") == 0)
                continue;
            QVERIFY2(sameValue(property.read(object.widget), property.read(plain)),
                     qPrintable(QStringLiteral("%1.%2").arg(object.name, property.name())));
        }
    }
}

// Checks the source form instead of the built one, for facts that are lost when the form is turned
// into code.
void tst_MainWindowForm::formFileIsADesignerMainWindowForm()
{
    // MAIN_FORM_FILE has to be a string literal defined by the build, because QStringLiteral
    // accepts nothing else.
    const FormFile form(QStringLiteral(MAIN_FORM_FILE));
    QVERIFY2(form.error.isEmpty(), qPrintable(form.error));
    QCOMPARE(form.version, QStringLiteral("4.0"));
    QCOMPARE(form.formClass, QStringLiteral("MainWindow"));
    // Classes are collected in file order, so the first one is the outermost widget.
    QCOMPARE(form.widgetClasses.first(), QStringLiteral("QMainWindow"));
    for (const char *bar : {"QMenuBar", "QStatusBar", "QToolBar"})
        QVERIFY2(!form.widgetClasses.contains(QLatin1String(bar)), bar);
    const QMap<QString, QString> bases = {
        {"CS_Slider", "QSlider"},     {"DLineEdit", "QLineEdit"},      {"DComboBox", "QComboBox"},
        {"CTouchViewPEQ", "QWidget"}, {"ChannelWindows", "QWidget"},
        {"ViewportScrollArea", "QAbstractScrollArea"}, {"ViewportContent", "QWidget"},
    };
    const QMap<QString, QString> headers = {
        {"CS_Slider", "controls/cs_slider.h"},  {"DLineEdit", "controls/dlineedit.h"},
        {"DComboBox", "controls/dcombobox.h"},  {"CTouchViewPEQ", "chart/ctouchviewpeq.h"},
        {"ChannelWindows", "SHOW/channelwindows.h"},
        {"ViewportScrollArea", "controls/viewportcontent.h"}, {"ViewportContent", "controls/viewportcontent.h"},
    };
    // The whole maps are compared, so a custom class that is added, dropped or given another base
    // or header fails here.
    QCOMPARE(form.bases, bases);
    QCOMPARE(form.headers, headers);
    // The scroll areas resize their content at once, so the design geometry shows only in the file.
    QCOMPARE(form.geometries.value(QStringLiteral("MainWindow")), QRect(QPoint(0, 0), DesignSize));
    QCOMPARE(form.geometries.value(QStringLiteral("scrollAreaWidgetContents")), QRect(0, 0, 72, 354));
    QCOMPARE(form.geometries.value(QStringLiteral("scrollAreaWidgetContents_CH")), QRect(0, 0, 1965, 215));
    // With the three rectangles above this shows that no other widget in the file carries a
    // geometry.
    QCOMPARE(form.geometries.size(), 3);
}

// Compares names instead of values: the set of buttons with a shortcut entry in the file must be
// the set listed by clearedShortcuts().
void tst_MainWindowForm::designShortcutsAreEmptyOnTheBandAndMuteButtons()
{
    // Setting a button's text already clears its shortcut, so only the file tells which buttons name one.
    QStringList owners = FormFile(QStringLiteral(MAIN_FORM_FILE)).shortcutOwners;
    QStringList cleared = clearedShortcuts();
    // The file and the table list the buttons in their own orders, so both copies are sorted
    // before they are compared.
    owners.sort();
    cleared.sort();
    QCOMPARE(owners, cleared);
    QCOMPARE(owners.size(), 32);
    BuiltForm form;
    // A button derives a shortcut from an ampersand in its text, so this also shows that no text
    // has brought one in.
    for (const QAbstractButton *button : form.walk.widgets<QAbstractButton>())
        QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->objectName()));
}

// Checks in both directions: the texts of the form against the tables, then the names, so that a
// table entry without a widget is noticed too.
void tst_MainWindowForm::designTextsAreThoseOfTheTables()
{
    BuiltForm form;
    QCOMPARE(form.window.windowTitle(), designWindowTitle());
    QStringList named;
    for (const FoundObject &object : form.walk.objects) {
        if (object.widget && carriesText(object.widget)) {
            named << object.name;
            // A name missing from the table yields an empty string and could pass for a widget
            // without text; the comparison of the name lists below catches that case.
            QVERIFY2(textOf(object.widget) == designTexts().value(object.name), qPrintable(object.name));
        }
    }
    named.sort();
    QStringList tables = designTexts().keys();
    tables.sort();
    QCOMPARE(named, tables);

    const QVector<DComboBox *> boxes = form.walk.widgets<DComboBox>();
    // Compared first, since the loop below only visits boxes that exist and would not notice a
    // table entry left over.
    QCOMPARE(boxes.size(), designEntries().size());
    for (const DComboBox *box : boxes)
        QCOMPARE(entriesOf(box), designEntries().value(box->objectName()));
}

// Overwrites the texts with a mark, lets retranslateUi run and counts what is no longer the mark.
// Unlike the check after the build, this shows what retranslateUi itself writes.
void tst_MainWindowForm::designTextsRewriteTheirCountsAndNoTooltip()
{
    BuiltForm form;
    const QString mark = QStringLiteral("#");
    form.window.setWindowTitle(mark);
    for (const FoundObject &object : form.walk.objects) {
        if (!object.widget)
            continue;
        object.widget->setToolTip(mark);
        setTextOf(object.widget, mark);
        if (auto *box = qobject_cast<QComboBox *>(object.widget)) {
            // The items are overwritten in place and not removed, so the number of entries stays
            // as it was built.
            for (int i = 0; i < box->count(); ++i)
                box->setItemText(i, mark);
        }
    }

    form.ui.retranslateUi(&form.window);

    QCOMPARE(form.window.windowTitle(), designWindowTitle());
    int labels = 0, buttons = 0, entries = 0, edits = 0, tooltips = 0;
    for (const FoundObject &object : form.walk.objects) {
        if (!object.widget)
            continue;
        // A widget whose text is still the mark was not touched by retranslateUi and isn't
        // counted, so it shows up as a count that is too low.
        const bool rewritten = carriesText(object.widget) && textOf(object.widget) != mark;
        if (rewritten)
            QVERIFY2(textOf(object.widget) == designTexts().value(object.name), qPrintable(object.name));
        // The product of bool and pointer tests is a bool, so each line adds 0 or 1.
        labels += rewritten && qobject_cast<QLabel *>(object.widget);
        buttons += rewritten && qobject_cast<QAbstractButton *>(object.widget);
        edits += rewritten && qobject_cast<QLineEdit *>(object.widget);
        // Counts tooltips that were changed, including ones set to empty; the expected 0 means
        // that retranslateUi leaves tooltips alone.
        tooltips += object.widget->toolTip() != mark;
        if (auto *box = qobject_cast<QComboBox *>(object.widget)) {
            QCOMPARE(entriesOf(box), designEntries().value(object.name));
            entries += box->count();
        }
    }
    QCOMPARE(labels, 21);
    // The 4 push buttons and 58 tool buttons together.
    QCOMPARE(buttons, 62);
    // The sum over the entries of the seven combo boxes.
    QCOMPARE(entries, 36);
    QCOMPARE(edits, 96);
    QCOMPARE(tooltips, 0);
}

void tst_MainWindowForm::everythingStartsVisibleEnabledUncheckedAndAtItsStart()
{
    BuiltForm form;
    for (const FoundObject &object : form.walk.objects) {
        if (!object.widget)
            continue;
        const QByteArray name = object.name.toUtf8();
        // Asks isHidden() and not isVisible(), because in a window that has not been shown no
        // child is visible, while only an explicitly hidden one is hidden.
        QVERIFY2(!object.widget->isHidden() && object.widget->isEnabled(), name);
        if (const auto *button = qobject_cast<const QAbstractButton *>(object.widget))
            QVERIFY2(!button->isCheckable() && !button->isChecked(), name);
        if (const auto *box = qobject_cast<const QComboBox *>(object.widget))
            QVERIFY2(box->currentIndex() == 0, name);
        if (const auto *fader = qobject_cast<const QSlider *>(object.widget))
            QVERIFY2(fader->value() == 0, name);
    }
    QStringList strips;
    // Results come in the order in which the children were added, so the comparison below checks
    // the order of the strips from widget_CH1 to widget_CH16 as well as their names.
    for (const ChannelWindows *strip : form.window.findChildren<ChannelWindows *>())
        strips << strip->objectName();
    QStringList numbered;
    for (int n = 1; n <= 16; ++n)
        numbered << QStringLiteral("widget_CH%1").arg(n);
    QCOMPARE(strips, numbered);
    // The window code places its own menu bar into the placeholder; the form brings no bars.
    QVERIFY(form.window.findChildren<QMenuBar *>().isEmpty());
    QVERIFY(form.window.findChildren<QStatusBar *>().isEmpty());
    QVERIFY(form.window.findChildren<QToolBar *>().isEmpty());
    QCOMPARE(form.window.centralWidget(), form.ui.centralWidget);
}

void tst_MainWindowForm::windowHasItsDesignSizeOnTheSmallerScreen()
{
    // A precondition on the test platform: on a screen at least 1250 wide the test could not show
    // that the window keeps its size where the screen is smaller.
    QVERIFY(QGuiApplication::primaryScreen()->geometry().width() < DesignSize.width());
    BuiltForm form;
    QCOMPARE(form.window.size(), DesignSize);
    // No minimum is set on the window, so the size after showing isn't enforced by one.
    QCOMPARE(form.window.minimumSize(), QSize(0, 0));
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QCOMPARE(form.window.size(), DesignSize);
}

void tst_MainWindowForm::windowNameIsGivenOnlyWhenMissing_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");
    // With an empty name setupUi puts in MainWindow; the second row shows that a name given
    // beforehand survives.
    QTest::newRow("unnamed") << QString() << "MainWindow";
    QTest::newRow("named") << "Window" << "Window";
}

void tst_MainWindowForm::windowNameIsGivenOnlyWhenMissing()
{
    QFETCH(QString, given);
    QFETCH(QString, kept);
    QMainWindow window;
    window.setObjectName(given);
    Ui::MainWindow ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), kept);
}

void tst_MainWindowForm::shownFormRaisesNoStyleSheetWarning()
{
    // Has to exist before the form is built, so that messages from the build are captured along
    // with those from showing and painting.
    LogCapture capture;
    BuiltForm form;
    QVERIFY(form.show());
    // Renders the window with its children into a pixmap, so the style sheets are put to use and
    // not merely stored.
    form.window.grab();
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // offending lines.
    QCOMPARE(capture.linesWith(QStringLiteral("Could not parse")), QStringList());
}

// Verifies with the window on screen that no edit or combo box has become a window of its own or
// landed in another container.
void tst_MainWindowForm::shownEditsAndComboBoxesStayInsideTheirContainers()
{
    BuiltForm form;
    QVERIFY(form.show());
    QHash<QString, QString> containers;
    for (const FormObject &expected : expectedWidgets())
        containers.insert(expected.name, expected.parent);
    QVector<QWidget *> controls;
    for (auto *edit : form.walk.widgets<DLineEdit>())
        controls << edit;
    for (auto *box : form.walk.widgets<DComboBox>())
        controls << box;
    // 96 value edits and 7 combo boxes.
    QCOMPARE(controls.size(), 103);
    for (const QWidget *control : controls) {
        const QByteArray name = control->objectName().toUtf8();
        QVERIFY2(!control->isWindow() && control->window() == &form.window && control->isVisible(), name);
        // Asks the live widget for its parent and takes the expected name from the tables, so the
        // walk's own record plays no part.
        QVERIFY2(control->parentWidget()->objectName() == containers.value(control->objectName()), name);
    }
}

void tst_MainWindowForm::stripAreaScrollsOnlyHorizontally_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("design size") << DesignSize;
    QTest::newRow("low window") << QSize(1250, 620);
    // Even this window is narrower than the 1965 the strips need, so the horizontal bar is
    // required in all three rows.
    QTest::newRow("wide window") << QSize(1900, 900);
}

void tst_MainWindowForm::stripAreaScrollsOnlyHorizontally()
{
    QFETCH(QSize, windowSize);
    BuiltForm form;
    QVERIFY(form.show(windowSize));
    const QScrollArea *area = form.ui.scrollArea_CH;
    const QWidget *strips = form.ui.scrollAreaWidgetContents_CH;
    // 16 strips at their minimum width of 120 and 15 gaps of 3.
    QCOMPARE(strips->layout()->minimumSize().width(), 1965);
    // Makes sure the window is narrow enough to need scrolling; otherwise the checks on the bar
    // would have no basis.
    QVERIFY(area->viewport()->width() < 1965);
    QVERIFY(area->horizontalScrollBar()->isVisible());
    // The bar covers exactly the part that doesn't fit. With contents 1965 wide and a viewport of
    // 1200, its maximum would be 765.
    QCOMPARE(area->horizontalScrollBar()->maximum(), strips->width() - area->viewport()->width());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    // The vertical bar is always off, so content higher than the viewport would be cut off and out
    // of reach.
    QCOMPARE(strips->height(), area->viewport()->height());
}

void tst_MainWindowForm::captionColumnIsAsHighAsEveryBandColumn_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("design size") << DesignSize;
    QTest::newRow("large window") << QSize(1900, 1000);
}

void tst_MainWindowForm::captionColumnIsAsHighAsEveryBandColumn()
{
    QFETCH(QSize, windowSize);
    BuiltForm form;
    QVERIFY(form.show(windowSize));
    const int captions = form.ui.widget_eqName->height();
    // A lower bound on top of the comparison, so that columns shrunk to equal but tiny heights
    // don't pass.
    QVERIFY(captions >= 210);
    for (int n = 1; n <= 31; ++n) {
        const QWidget *column = form.walk.widget(QStringLiteral("widget_num_%1").arg(n));
        // A column's y counts from its own parent, so the y of widget_eqParam is added to compare
        // it with widget_eqName. With widget_eqParam at 40 and the column at 0, the captions must
        // start at 40.
        QVERIFY2(column->height() == captions && column->y() + form.ui.widget_eqParam->y() == form.ui.widget_eqName->y(),
                 qPrintable(column->objectName()));
    }
}

void tst_MainWindowForm::slotsByNameAreConnectedOnlyAfterTheBuild()
{
    LogCapture capture;
    // Has slots with matching names, unlike the plain window of BuiltForm, so setupUi finds
    // something to connect.
    CountingWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    // Entries and values are set while the form is built, before the slots are connected.
    QCOMPARE(window.mainSource + window.delayUnit + window.masterFader + window.masterMute + window.levelEdit, 0);
    // Qt logs a warning under this name for a slot that matches no object or signal, so an empty
    // list means that all five were matched.
    QCOMPARE(capture.linesWith(QStringLiteral("connectSlotsByName")), QStringList());

    // The new values have to differ from the starting ones, which are 0, since these signals are
    // sent only on a change.
    ui.comboBox_Main_Sound->setCurrentIndex(2);
    ui.comboBox_DelayT->setCurrentIndex(1);
    ui.verticalSlider_Vol->setValue(30);
    ui.toolButton_Mute->click();
    // Setting text from code doesn't finish an edit, so the signal is sent directly; the test is
    // about the connection, not about the edit's behaviour.
    emit ui.lineEdit_Main_Vol->editingFinished();
    QCOMPARE(window.mainSource, 1);
    QCOMPARE(window.delayUnit, 1);
    QCOMPARE(window.masterFader, 1);
    QCOMPARE(window.masterMute, 1);
    QCOMPARE(window.levelEdit, 1);

    // A strip's own mute button of the same name never reaches the window's slot.
    auto *stripMute = ui.widget_CH1->findChild<QToolButton *>(QStringLiteral("toolButton_Mute"));
    QVERIFY(stripMute);
    stripMute->click();
    // Still 1 from the click on the master button; a connection to the strip's button would have
    // made it 2.
    QCOMPARE(window.masterMute, 1);
}

// connectSlotsByName connects a slot to the first child with a matching name. The order of the
// children therefore decides which mute button reaches on_toolButton_Mute_clicked.
void tst_MainWindowForm::masterMuteButtonComesFirstOfItsName()
{
    BuiltForm form;
    const QList<QToolButton *> mutes = form.window.findChildren<QToolButton *>(QStringLiteral("toolButton_Mute"));
    // The master button and one in each of the 16 strips.
    QCOMPARE(mutes.size(), 17);
    QCOMPARE(mutes.first(), form.ui.toolButton_Mute);
    // Starts behind the master button; the others must all lie below the content of the strip
    // area.
    for (int n = 1; n < mutes.size(); ++n)
        QVERIFY(mutes.at(n)->parentWidget() && form.ui.scrollAreaWidgetContents_CH->isAncestorOf(mutes.at(n)));
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowForm)
#include "tst_mainwindowform.moc"
