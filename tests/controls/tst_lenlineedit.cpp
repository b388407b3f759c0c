/*
 * Types and pastes into a LenLineEdit and checks how much of the text survives its length limit,
 * where the cursor ends up and what is logged. Latin letters weigh one unit and ideographs two.
 * MessageCapture takes over Qt's message handler during a test, so the log lines can be compared
 * like any other result. Text set by the program is covered separately, as the limit does not
 * apply to it.
 */
#include "controls/lenlineedit.h"
#include "keyboard.h"
#include "testenvironment.h"

#include <QApplication>
#include <QClipboard>

namespace {

// Collects the program's messages while it lives.
class MessageCapture
{
public:
    // The handler is a plain function pointer and cannot carry an object, so messages go to a
    // static list. That list outlives the capture and is therefore emptied first.
    MessageCapture()
    {
        captured().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            captured().append(text);
        });
    }
    // Puts back the handler found at the start, so nested captures have to end in reverse order.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }

    static QStringList &captured()
    {
        static QStringList messages;
        return messages;
    }

private:
    QtMessageHandler m_previous;
};

const QString SixIdeographs = QStringLiteral("左前高音喇叭");

} // namespace

class tst_LenLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void metaObjectHoldsOnlyTheFilterSlot();
    void typingIsCutBackToTheLimit_data();
    void typingIsCutBackToTheLimit();
    void everyEditIsLoggedWithItsLength();
    void typingInTheMiddleMovesTheCursorToTheEnd();
    void pastedTextKeepsItsFittingBeginning();
    void textSetByTheProgramIsNotCut();
};

// Counts only what LenLineEdit adds to QLineEdit: one slot, no signal and no property.
void tst_LenLineEdit::metaObjectHoldsOnlyTheFilterSlot()
{
    const QMetaObject &meta = LenLineEdit::staticMetaObject;
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 1);
    QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("slotFilter(QString)"));
    QCOMPARE(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Slot);
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void tst_LenLineEdit::typingIsCutBackToTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("ideographCut");
    const QString fourteen = QStringLiteral("ABCDEFGHIJKLMN");
    QTest::newRow("fourteen Latin fit") << 14 << fourteen << fourteen << false;
    QTest::newRow("a fifteenth Latin is removed") << 14 << fourteen + "O" << fourteen << false;
    QTest::newRow("six ideographs fit") << 14 << SixIdeographs << SixIdeographs << false;
    // Six ideographs weigh 12, and a seventh would make exactly 14. An ideograph that just reaches
    // the limit is cut, whereas two Latin letters may fill the same two units.
    QTest::newRow("a seventh ideograph is removed") << 14 << SixIdeographs + "左" << SixIdeographs << true;
    QTest::newRow("six ideographs and two Latin fill fourteen units") << 14 << SixIdeographs + "ab"
                                                                      << SixIdeographs + "ab" << false;
    QTest::newRow("a third Latin after six ideographs is removed") << 14 << SixIdeographs + "abc"
                                                                   << SixIdeographs + "ab" << false;
    // The same edge with small numbers: "ab" weighs 2 and the ideograph would bring it to 4, the
    // limit, so it goes.
    QTest::newRow("an ideograph needs two units more than the count") << 4 << QStringLiteral("ab中")
                                                                      << QStringLiteral("ab") << true;
    // A limit of 0 in this table means that setLenLimit() is not called.
    QTest::newRow("default limit keeps one Latin") << 0 << QStringLiteral("ab") << QStringLiteral("a") << false;
    QTest::newRow("default limit keeps any number of ideographs") << 0 << SixIdeographs + SixIdeographs
                                                                  << SixIdeographs + SixIdeographs << false;
    QTest::newRow("characters outside the ideograph block weigh one") << 3 << QStringLiteral("ｱ、。x")
                                                                      << QStringLiteral("ｱ、。") << false;
    // The emoji takes two UTF-16 units but weighs one, so "a" and the emoji fill the limit of 2.
    // Cutting must not split the pair.
    QTest::newRow("a character beyond the basic plane stays whole") << 2 << QStringLiteral("a😀b")
                                                                    << QStringLiteral("a😀") << false;
}

void tst_LenLineEdit::typingIsCutBackToTheLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, ideographCut);
    LenLineEdit edit;
    if (limit > 0)
        edit.setLenLimit(limit);

    MessageCapture capture;
    Keyboard::type(&edit, typed);
    QCOMPARE(edit.text(), kept);
    // Both numbers count UTF-16 units, so they agree for the emoji row too, at 3.
    QCOMPARE(edit.cursorPosition(), kept.size());
    // This message has to appear when an ideograph was cut and must be absent otherwise, also when
    // a Latin letter was cut.
    QCOMPARE(MessageCapture::captured().filter(QRegularExpression(QStringLiteral("\\] 中文$"))).isEmpty(), !ideographCut);
}

void tst_LenLineEdit::everyEditIsLoggedWithItsLength()
{
    LenLineEdit edit;
    edit.setLenLimit(14);
    MessageCapture capture;
    Keyboard::type(&edit, QStringLiteral("a中"));
    QCOMPARE(MessageCapture::captured().size(), 2);
    QVERIFY(MessageCapture::captured().at(0).startsWith(QStringLiteral("[ controls/lenlineedit.cpp ] [ ")));
    QVERIFY(MessageCapture::captured().at(0).endsWith(QStringLiteral("] 输入 \"a\" 1")));
    // The logged length counts characters, not weight: "a中" is logged as 2 although it weighs 3.
    QVERIFY(MessageCapture::captured().at(1).endsWith(QStringLiteral("] 输入 \"a中\" 2")));
}

void tst_LenLineEdit::typingInTheMiddleMovesTheCursorToTheEnd()
{
    LenLineEdit edit;
    edit.setLenLimit(14);
    edit.setText(QStringLiteral("abcd"));
    edit.setCursorPosition(1);
    Keyboard::type(&edit, QStringLiteral("中"));
    QCOMPARE(edit.text(), QStringLiteral("a中bcd"));
    // Plain insertion would leave the cursor at 2. It goes to the end even though the text weighs
    // only 6 of 14 and nothing is cut.
    QCOMPARE(edit.cursorPosition(), 5);
}

void tst_LenLineEdit::pastedTextKeepsItsFittingBeginning()
{
    LenLineEdit edit;
    edit.setLenLimit(10);
    QGuiApplication::clipboard()->setText(QStringLiteral("主音量ABCDEFG"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // A paste is a single edit that can be over by several characters. Three ideographs weigh 6
    // and "ABCD" fills the 10, so "EFG" is dropped in one go.
    QCOMPARE(edit.text(), QStringLiteral("主音量ABCD"));
}

// No limit is set here, and typed Latin text would be cut to one letter. The full text staying
// shows that setText() does not pass through the filter.
void tst_LenLineEdit::textSetByTheProgramIsNotCut()
{
    LenLineEdit edit;
    edit.setText(QStringLiteral("Scene one 场景一"));
    QCOMPARE(edit.text(), QStringLiteral("Scene one 场景一"));
}

MIROVA_TEST_MAIN(QApplication, tst_LenLineEdit)
#include "tst_lenlineedit.moc"
