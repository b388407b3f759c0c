/*
 * Checks when style sheets cost a widget work. The first test sets a sheet through
 * StyleSheet::set() and counts the style changes that reach a label below the widget. The other
 * two follow LatePolish, which holds back the polish of a hidden dialog until the first window has
 * painted. An event filter does the counting, and the label's palette shows which sheet finally
 * applied.
 */
#include "controls/latepolish.h"
#include "controls/stylesheet.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString ParentSheet = QStringLiteral("QLabel{color: rgb(10, 20, 30);}");
const QString OwnSheet = QStringLiteral("QLabel{color: rgb(200, 100, 50);}");
const QColor ParentColour(10, 20, 30);
const QColor OwnColour(200, 100, 50);

// Counts the events of one type a widget gets: its restyles, its polishes.
class EventCount : public QObject
{
public:
    // The counter sees only events delivered after this point, so where a test creates it decides
    // what is counted.
    EventCount(QWidget *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false passes the event on to the widget; true would swallow the very polish or
        // restyle being measured.
        return false;
    }

private:
    QEvent::Type m_type;
};

void turnTheEventLoop()
{
    // Several turns are taken because handling one event may queue another that only a later turn
    // delivers.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class tst_StyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void setRestylesOnlyOnAChange_data();
    void setRestylesOnlyOnAChange();
    void hiddenWindowsArePolishedOnceAfterTheFirstWindowsFirstPaint();
    void aHeldWindowShownEarlyIsPolishedByItsShow();
};

void tst_StyleSheet::setRestylesOnlyOnAChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("restyled");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("the same sheet again") << OwnSheet << OwnSheet << false << OwnColour;
    // With no sheet of its own the widget still shows the parent's colour, so the empty rows
    // expect ParentColour.
    QTest::newRow("empty again under a styled parent") << QString() << QString() << false << ParentColour;
    QTest::newRow("a sheet where there was none") << QString() << OwnSheet << true << OwnColour;
    QTest::newRow("the sheet taken away") << OwnSheet << QString() << true << ParentColour;
    QTest::newRow("another sheet") << OwnSheet << QStringLiteral("QLabel{color: rgb(10, 20, 30);}") << true
                                   << ParentColour;
}

// The label below the widget shows the sheet in force; only a change of text restyles it.
void tst_StyleSheet::setRestylesOnlyOnAChange()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, restyled);
    QFETCH(QColor, colour);

    QWidget window;
    window.setStyleSheet(ParentSheet);
    auto *widget = new QWidget(&window);
    auto *label = new QLabel(QStringLiteral("text"), widget);
    (new QVBoxLayout(widget))->addWidget(label);
    (new QVBoxLayout(&window))->addWidget(widget);
    // The starting sheet is set directly and the window shown before the counter exists, so the
    // first styling is not counted as a change.
    widget->setStyleSheet(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    EventCount changes(label, QEvent::StyleChange);
    StyleSheet::set(widget, after);
    QCOMPARE(widget->styleSheet(), after);
    // Only the presence of a style change is compared, since the number of events for one restyle
    // is not part of the rule.
    QCOMPARE(changes.count > 0, restyled);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
}

void tst_StyleSheet::hiddenWindowsArePolishedOnceAfterTheFirstWindowsFirstPaint()
{
    QWidget first;
    first.resize(200, 100);
    QDialog hidden;
    hidden.setStyleSheet(ParentSheet);
    auto *label = new QLabel(QStringLiteral("text"), &hidden);
    // The counter goes in before anything can polish the label, so its total covers the label's
    // whole life up to each check.
    EventCount polishes(label, QEvent::Polish);
    new LatePolish(&first);
    turnTheEventLoop();
    // Running the event loop is not enough to start the polish: the first window has not been
    // shown yet.
    QCOMPARE(polishes.count, 0);
    QVERIFY(!hidden.testAttribute(Qt::WA_WState_Polished));

    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    turnTheEventLoop();
    QCOMPARE(polishes.count, 1);
    QVERIFY(hidden.testAttribute(Qt::WA_WState_Polished));
    QCOMPARE(label->palette().color(label->foregroundRole()), ParentColour);
    // The dialog must have been polished without ever being shown.
    QVERIFY(!hidden.isVisible());
}

void tst_StyleSheet::aHeldWindowShownEarlyIsPolishedByItsShow()
{
    QWidget first;
    QDialog hidden;
    hidden.setStyleSheet(ParentSheet);
    auto *label = new QLabel(QStringLiteral("text"), &hidden);
    EventCount polishes(label, QEvent::Polish);
    new LatePolish(&first);
    hidden.show();
    // No event loop turn lies between show() and this check, so the polish has to happen within
    // show() itself.
    QCOMPARE(polishes.count, 1);
    QCOMPARE(label->palette().color(label->foregroundRole()), ParentColour);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    turnTheEventLoop();
    // The later paint of the first window must not polish the dialog a second time, so the count
    // stays at 1.
    QCOMPARE(polishes.count, 1);
}

MIROVA_TEST_MAIN(QApplication, tst_StyleSheet)
#include "tst_stylesheet.moc"
