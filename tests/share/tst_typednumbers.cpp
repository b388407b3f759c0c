/*
 * Runs number validators over typed texts and checks three things: the state, the text as the
 * validator leaves it, and the number read from a taken text. One table serves both validators,
 * and a row's decimals choose between them. A refused text is expected as Intermediate, not
 * Invalid, because a line edit keeps an Intermediate text on screen but drops a keystroke that
 * makes it Invalid. The number is read from the text after validation, since the validator may
 * have rewritten it.
 */
#include "share/typednumbers.h"
#include "testenvironment.h"

#include <QDoubleValidator>
#include <QIntValidator>

class tst_TypedNumbers : public QObject
{
    Q_OBJECT

private slots:
    void validatorsTakeAPlainNumberOrKeepTheTextUnfinished_data();
    void validatorsTakeAPlainNumberOrKeepTheTextUnfinished();
};

void tst_TypedNumbers::validatorsTakeAPlainNumberOrKeepTheTextUnfinished_data()
{
    QTest::addColumn<int>("decimals"); // -1: the whole-number validator
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("text");
    // Held as int, so QValidator::State needs no meta-type declaration to travel through the
    // table.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    // Compared only in acceptable rows; the 0.0 in an unfinished row is never looked at.
    QTest::addColumn<double>("value"); // what the reader makes of a taken text
    const int acceptable = QValidator::Acceptable;
    const int unfinished = QValidator::Intermediate;
    const QString minus(QChar(0x2212));
    const QString blank(QChar(0x3000)); // the full-width blank
    QTest::newRow("a comma is the point") << 1 << -99999 << 99999 << "-1,5" << acceptable << "-1.5" << -1.5;
    // The comma is a decimal mark even before three digits: the result is 1, not a thousand.
    QTest::newRow("a comma with three places") << 3 << -99999 << 99999 << "1,000" << acceptable << "1.000" << 1.0;
    QTest::newRow("a comma in whole numbers") << -1 << -99 << 99 << "1,5" << unfinished << "1,5" << 0.0;
    // Stricter than the point: "5.0" passes in whole numbers, "5,0" does not, and a refused comma
    // stays a comma in the text.
    QTest::newRow("a comma and a zero in whole numbers") << -1 << -99 << 99 << "5,0" << unfinished << "5,0" << 0.0;
    QTest::newRow("a comma in no places") << 0 << 0 << 99999 << "1,5" << unfinished << "1,5" << 0.0;
    QTest::newRow("a point in whole numbers") << -1 << 0 << 99999 << "34.5" << unfinished << "34.5" << 0.0;
    QTest::newRow("a point in no places") << 0 << 0 << 99999 << "34.5" << unfinished << "34.5" << 0.0;
    // A grouped thousand would read as a number a thousand times smaller.
    QTest::newRow("a grouped thousand in whole numbers") << -1 << 0 << 99999 << "20.000" << unfinished << "20.000" << 0.0;
    QTest::newRow("a grouped one in whole numbers") << -1 << 0 << 99999 << "1.000" << unfinished << "1.000" << 0.0;
    QTest::newRow("a grouped thousand in no places") << 0 << 0 << 99999 << "20.000" << unfinished << "20.000" << 0.0;
    // Zeros after the point lose nothing, so a whole number may carry them. Exactly three are the
    // exception, as in "20.000" above, because they look like a grouped thousand; one, two and
    // four zeros are taken.
    QTest::newRow("a zero place in whole numbers") << -1 << 0 << 99999 << "5.0" << acceptable << "5.0" << 5.0;
    QTest::newRow("a zero place in no places") << 0 << 0 << 99999 << "34.0" << acceptable << "34.0" << 34.0;
    QTest::newRow("two zero places in whole numbers") << -1 << 0 << 99999 << "150.00" << acceptable << "150.00"
                                                      << 150.0;
    QTest::newRow("four zero places in whole numbers") << -1 << 0 << 99999 << "1.0000" << acceptable << "1.0000"
                                                       << 1.0;
    QTest::newRow("a negative zero place in whole numbers") << -1 << -999 << 999 << "-10.0" << acceptable << "-10.0"
                                                            << -10.0;
    // Dropping the zero place does not get round the range: 100 is still above 99.
    QTest::newRow("a zero place above the range") << -1 << -99 << 99 << "100.0" << unfinished << "100.0" << 0.0;
    QTest::newRow("a digit after zero places in whole numbers") << -1 << 0 << 99999 << "5.01" << unfinished << "5.01"
                                                                << 0.0;
    // Zero places count only behind a digit, although ".5" is a number where decimals are allowed.
    QTest::newRow("zero places without a whole number") << -1 << 0 << 99999 << ".0" << unfinished << ".0" << 0.0;
    QTest::newRow("a full-width zero place in whole numbers") << -1 << 0 << 999 << "\uff15\uff0e\uff10" << acceptable
                                                              << "\uff15\uff0e\uff10" << 5.0;
    QTest::newRow("a trailing point in whole numbers") << -1 << -99 << 99 << "5." << unfinished << "5." << 0.0;
    QTest::newRow("a trailing point in no places") << 0 << 0 << 99999 << "5." << unfinished << "5." << 0.0;
    // With decimals allowed, a point with nothing behind it is already a number; the whole-number
    // rows above leave the same text unfinished.
    QTest::newRow("a trailing point") << 1 << -99999 << 99999 << "5." << acceptable << "5." << 5.0;
    QTest::newRow("a leading point") << 3 << 0 << 99999 << ".5" << acceptable << ".5" << 0.5;
    QTest::newRow("a lone point") << 3 << 0 << 99999 << "." << unfinished << "." << 0.0;
    QTest::newRow("too many places") << 1 << -99999 << 99999 << "1.25" << unfinished << "1.25" << 0.0;
    // Only digits that change the value are refused past the allowed places: with one place "0.50"
    // is 0.5, while "0.55" and "0.501" would have to be cut.
    QTest::newRow("zeros past the places") << 1 << -99999 << 99999 << "0.50" << acceptable << "0.50" << 0.5;
    QTest::newRow("a digit past the places") << 1 << -99999 << 99999 << "0.55" << unfinished << "0.55" << 0.0;
    QTest::newRow("a digit after zeros past the places") << 1 << -99999 << 99999 << "0.501" << unfinished << "0.501"
                                                         << 0.0;
    QTest::newRow("a second point") << 3 << -99999 << 99999 << "1.2.3" << unfinished << "1.2.3" << 0.0;
    // Refused although it would read as 150 and lie in range; only plain notation counts.
    QTest::newRow("an exponent") << 3 << -99999 << 99999 << "1.5e2" << unfinished << "1.5e2" << 0.0;
    QTest::newRow("letters") << -1 << 0 << 99999 << "12abc" << unfinished << "12abc" << 0.0;
    // The bottom of 0 rules out the minus itself. A plus is taken with the same kind of range, as
    // the row "a plus sign" shows.
    QTest::newRow("a sign without a negative range") << -1 << 0 << 99999 << "-100" << unfinished << "-100" << 0.0;
    QTest::newRow("a sign") << -1 << -999 << 999 << "-100" << acceptable << "-100" << -100.0;
    QTest::newRow("a plus sign") << -1 << 0 << 999 << "+5" << acceptable << "+5" << 5.0;
    QTest::newRow("below the range") << -1 << -99 << 99 << "-100" << unfinished << "-100" << 0.0;
    // The limits are whole numbers but bind the fraction too: 99999.5 is above 99999.
    QTest::newRow("above the range") << 1 << -99999 << 99999 << "99999.5" << unfinished << "99999.5" << 0.0;
    QTest::newRow("a leading blank") << -1 << -99 << 99 << " 0" << acceptable << " 0" << 0.0;
    QTest::newRow("a trailing blank") << 1 << -99999 << 99999 << "3 " << acceptable << "3 " << 3.0;
    // Only the comma is rewritten. The blanks stay in the text, so the cursor keeps its place, and
    // are skipped when the value is read.
    QTest::newRow("blanks around a comma") << 1 << -99999 << 99999 << "  -1,5 " << acceptable << "  -1.5 " << -1.5;
    QTest::newRow("full-width blanks around") << -1 << 0 << 999 << blank + "3" + blank << acceptable
                                              << blank + "3" + blank << 3.0;
    QTest::newRow("a blank inside") << -1 << 0 << 999 << "1 5" << unfinished << "1 5" << 0.0;
    QTest::newRow("a blank after the sign") << -1 << -99 << 99 << "- 5" << unfinished << "- 5" << 0.0;
    QTest::newRow("blanks only") << -1 << 0 << 999 << "  " << unfinished << "  " << 0.0;
    // U+2212 counts as a minus but is left as typed, so the reader has to understand it as well as
    // the validator.
    QTest::newRow("a minus sign character") << -1 << -99 << 99 << minus + "5" << acceptable << minus + "5" << -5.0;
    QTest::newRow("a lone minus sign character") << 1 << -99 << 99 << minus << unfinished << minus << 0.0;
    QTest::newRow("full-width digits") << -1 << 0 << 999 << "\uff11\uff12\uff13" << acceptable
                                       << "\uff11\uff12\uff13" << 123.0;
    QTest::newRow("a full-width point") << 1 << -99999 << 99999 << "\uff11\uff0e\uff15" << acceptable
                                        << "\uff11\uff0e\uff15" << 1.5;
    // Unlike the plain comma, the full-width one stays in the text as typed and still reads as the
    // decimal mark.
    QTest::newRow("a full-width comma") << 3 << -99999 << 99999 << "\uff11\uff0c\uff15" << acceptable
                                        << "\uff11\uff0c\uff15" << 1.5;
    QTest::newRow("a full-width comma in whole numbers") << -1 << 0 << 999 << "\uff11\uff0c\uff15" << unfinished
                                                         << "\uff11\uff0c\uff15" << 0.0;
    QTest::newRow("a full-width minus") << -1 << -99 << 99 << "\uff0d\uff13" << acceptable << "\uff0d\uff13" << -3.0;
    QTest::newRow("a full-width minus without a negative range") << 0 << 0 << 99999 << "\uff0d\uff13" << unfinished
                                                                 << "\uff0d\uff13" << 0.0;
    QTest::newRow("a full-width plus") << -1 << 0 << 999 << "\uff0b\uff15" << acceptable << "\uff0b\uff15" << 5.0;
    QTest::newRow("a full-width letter") << 1 << -99999 << 99999 << "\uff13\uff45\uff12" << unfinished
                                         << "\uff13\uff45\uff12" << 0.0;
    // U+0665 is a decimal digit in Unicode, so a test with QChar::isDigit() alone would let it
    // through.
    QTest::newRow("another script's digit") << -1 << 0 << 999 << QString(QChar(0x0665)) << unfinished
                                            << QString(QChar(0x0665)) << 0.0;
    QTest::newRow("a lone minus") << 1 << -99999 << 99999 << "-" << unfinished << "-" << 0.0;
    QTest::newRow("nothing") << -1 << 0 << 999 << "" << unfinished << "" << 0.0;
}

void tst_TypedNumbers::validatorsTakeAPlainNumberOrKeepTheTextUnfinished()
{
    QFETCH(int, decimals);
    QFETCH(int, bottom);
    QFETCH(int, top);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, shown);
    QFETCH(double, value);
    // Parent of the validator, so the validator is deleted even when a failed comparison returns
    // early.
    QObject owner;
    const QValidator *validator = nullptr;
    if (decimals < 0)
        validator = TypedNumbers::integerValidator(bottom, top, &owner);
    else
        validator = TypedNumbers::decimalValidator(bottom, top, decimals, &owner);
    // validate() takes the text and the cursor by reference and may change both, hence the named
    // variable.
    int position = text.size();
    QCOMPARE(int(validator->validate(text, position)), state);
    QCOMPARE(text, shown);
    // Nothing turns a refused text into a number on Return.
    validator->fixup(text);
    // Checked for taken texts too: fixup() must leave the text exactly as validate() left it.
    QCOMPARE(text, shown);
    if (state == QValidator::Acceptable) {
        bool ok = false;
        // Reads the text as validated, so "-1,5" arrives here as "-1.5".
        QCOMPARE(TypedNumbers::valueOf(text, &ok), value);
        QVERIFY(ok);
    }
}

MIROVA_TEST_MAIN(QCoreApplication, tst_TypedNumbers)
#include "tst_typednumbers.moc"
