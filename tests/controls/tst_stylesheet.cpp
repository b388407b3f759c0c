#include "controls/stylesheet.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString ParentSheet = QStringLiteral("QLabel{color: rgb(10, 20, 30);}");
const QString OwnSheet = QStringLiteral("QLabel{color: rgb(200, 100, 50);}");
const QColor ParentColour(10, 20, 30);
const QColor OwnColour(200, 100, 50);

// Counts the restyles a widget goes through.
class StyleChanges : public QObject
{
public:
    explicit StyleChanges(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

} // namespace

class tst_StyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void setRestylesOnlyOnAChange_data();
    void setRestylesOnlyOnAChange();
};

void tst_StyleSheet::setRestylesOnlyOnAChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("restyled");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("the same sheet again") << OwnSheet << OwnSheet << false << OwnColour;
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
    widget->setStyleSheet(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    StyleChanges changes(label);
    StyleSheet::set(widget, after);
    QCOMPARE(widget->styleSheet(), after);
    QCOMPARE(changes.count > 0, restyled);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
}

MIROVA_TEST_MAIN(QApplication, tst_StyleSheet)
#include "tst_stylesheet.moc"
