/*
 * Checks the window's getters for numbered widgets against a table of families, each pairing a
 * getter with its widgets' name pattern and count. Getters count from zero while the object names
 * count from one, so index 0 must give the widget numbered 1. The table feeds both the boundary
 * rows and the walk over whole families, and both use the one window that initTestCase makes and
 * cleanupTestCase destroys.
 */
#include "logcapture.h"
#include "mainwindowprobe.h"
#include "testenvironment.h"

#include <QApplication>
#include <functional>
#include <memory>

// One of the window's numbered-widget getters.
using Getter = std::function<QObject *(MainWindowProbe &, int)>;
// Lets a std::function travel through a QTest data column and come back out with QFETCH.
Q_DECLARE_METATYPE(Getter)

class tst_MainWindowEq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void gettersReturnTheNumberedWidgetOrLogTheirError_data();
    void gettersReturnTheNumberedWidgetOrLogTheirError();
    void gettersCoverTheirWholeFamily();

private:
    // The getters change nothing: one window serves every case.
    std::unique_ptr<ProbedWindow> shared;
};

namespace {

struct Family
{
    // Serves as row label and as part of the expected log text, so it must match the name the
    // getter logs.
    const char *getter;
    Getter get;
    // %1 takes the one-based number.
    QString namePattern;
    // Valid indices run from 0 to count - 1.
    int count;
};

QList<Family> families()
{
    using P = MainWindowProbe;
    return {
        {"getEQnumWidObj", [](P &p, int n) -> QObject * { return p.getEQnumWidObj(n); }, "widget_num_%1", 31},
        {"getButtonNum_Obj", [](P &p, int n) -> QObject * { return p.getButtonNum_Obj(n); }, "toolButton_num%1", 31},
        {"getEdit_F_Obj", [](P &p, int n) -> QObject * { return p.getEdit_F_Obj(n); }, "lineEdit_Freq%1", 31},
        {"getEdit_Q_Obj", [](P &p, int n) -> QObject * { return p.getEdit_Q_Obj(n); }, "lineEdit_Q%1", 31},
        {"getEdit_G_Obj", [](P &p, int n) -> QObject * { return p.getEdit_G_Obj(n); }, "lineEdit_Gain%1", 31},
        {"getQSliderObj", [](P &p, int n) -> QObject * { return p.getQSliderObj(n); }, "verticalSlider_DB%1", 31},
        {"getButton_EqCurve_Obj", [](P &p, int n) -> QObject * { return p.getButton_EqCurve_Obj(n); }, "TB_Curve_%1", 16},
        {"getCHnumWidObj", [](P &p, int n) -> QObject * { return p.getCHnumWidObj(n); }, "widget_CH%1", 16},
    };
}

} // namespace

void tst_MainWindowEq::initTestCase()
{
    shared = std::make_unique<ProbedWindow>();
}

void tst_MainWindowEq::cleanupTestCase()
{
    // Widgets must not outlive the application object.
    shared.reset();
}

void tst_MainWindowEq::gettersReturnTheNumberedWidgetOrLogTheirError_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // object name, empty for none
    QTest::addColumn<QString>("error");
    for (const Family &family : families()) {
        const QString error = QStringLiteral("MainWindow::%1 Error:").arg(QLatin1String(family.getter));
        const auto row = [&](const char *label, int index, const QString &expected) {
            QTest::addRow("%s %s", family.getter, label) << family.get << index << expected << error;
        };
        // With a count of 16, index 15 expects widget_CH16, while -1 and 16 expect no widget and
        // an error.
        row("first", 0, family.namePattern.arg(1));
        row("last", family.count - 1, family.namePattern.arg(family.count));
        row("below", -1, QString());
        row("past the end", family.count, QString());
    }
}

void tst_MainWindowEq::gettersReturnTheNumberedWidgetOrLogTheirError()
{
    QFETCH(Getter, getter);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    LogCapture log;

    QObject *object = getter(shared->probe, index);
    if (expected.isEmpty()) {
        QCOMPARE(object, nullptr);
        const QStringList lines = log.linesWith(error);
        QCOMPARE(lines.size(), 1);
        // The line must end with the refused index, as in "Error: -1"; what precedes the error
        // text is left open.
        QVERIFY2(lines.first().endsWith(QStringLiteral("%1 %2").arg(error).arg(index)), qPrintable(lines.first()));
    } else {
        QVERIFY(object);
        QCOMPARE(object->objectName(), expected);
        QVERIFY(log.lines().isEmpty());
    }
}

void tst_MainWindowEq::gettersCoverTheirWholeFamily()
{
    for (const Family &family : families()) {
        for (int n = 0; n < family.count; ++n) {
            QObject *object = family.get(shared->probe, n);
            // Checked first, because two null pointers would pass the comparison below.
            QVERIFY(object);
            QCOMPARE(object, shared->window.findChild<QObject *>(family.namePattern.arg(n + 1)));
        }
    }
}

MIROVA_TEST_MAIN(QApplication, tst_MainWindowEq)
#include "tst_mainwindow_eq.moc"
