/*
 * Drives LoadPhases with short event scripts and compares the steps it returns, the lines it logs
 * and the counters it ends with. A request sets the number of replies a phase expects, each
 * counted reply lowers it, and the end of the phase decides between asking again, the next phase
 * and the end of the load. run() turns the script into calls and described() turns each step back
 * into text, so a whole load fits in one data row. The log is captured for the whole run and
 * cleared before each row.
 */
#include "logcapture.h"
#include "testenvironment.h"

#include "share/loadphases.h"

#include <memory>

namespace {

// Indexed by phase minus one: channel, mix, band. The words are matched against the log, so they
// must equal the logged text exactly.
const QStringList Texts{QStringLiteral("接收 通道 数据不完整，重新获取"), QStringLiteral("接收 混音 数据不完整，重新获取"),
                        QStringLiteral("接收 均衡 数据不完整，重新获取")};

// The phase in the result is the one to request now: the same one for "again", the following one
// for "next". Ending phase 1 in full therefore gives "next 2".
QString described(const LoadPhases::Step &step)
{
    switch (step.action) {
    case LoadPhases::Step::RequestAgain:
        return QStringLiteral("again %1").arg(step.phase);
    case LoadPhases::Step::NextPhase:
        return QStringLiteral("next %1").arg(step.phase);
    case LoadPhases::Step::EndOfLoad:
        return QStringLiteral("loaded");
    }
    return QString();
}

// Runs events on the phases: "ask n" a request of data type n, "k channel", "k mix", "k band" or
// "k none" k replies the decoder counted so, "end n" the device's end of phase n. Gives the steps
// of the ends.
QStringList run(LoadPhases &phases, const QStringList &events)
{
    const QHash<QString, DecodedReply::Counted> kinds{{QStringLiteral("channel"), DecodedReply::ChannelBlock},
                                                      {QStringLiteral("mix"), DecodedReply::MixBlock},
                                                      {QStringLiteral("band"), DecodedReply::Band},
                                                      {QStringLiteral("none"), DecodedReply::NotCounted}};
    QStringList steps;
    for (const QString &event : events) {
        const QString word = event.section(QLatin1Char(' '), 0, 0);
        const QString rest = event.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("ask")) {
            phases.requested(rest.toInt());
        } else if (word == QLatin1String("end")) {
            steps << described(phases.phaseEnded(rest.toInt()));
        } else {
            // Any word other than ask and end is read as a number of replies, so "17 channel"
            // calls count() 17 times with ChannelBlock.
            for (int i = 0; i < word.toInt(); ++i)
                phases.count(kinds.value(rest));
        }
    }
    return steps;
}

// The same events `times` times over.
QStringList times(int times, const QStringList &events)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << events;
    return all;
}

// The log lines of repeats: the text of each phase asked for again and the count before it.
QStringList repeats(int phase, int from, int to)
{
    QStringList lines;
    for (int count = from; count <= to; ++count)
        lines << QStringLiteral("%1 %2").arg(Texts.at(phase - 1)).arg(count);
    return lines;
}

} // namespace

class tst_LoadPhases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void eachPhaseEndsByItsCount_data();
    void eachPhaseEndsByItsCount();
    void anAbandonedLoadLeavesTheNextRepeatsAtZero();

private:
    // Lives from initTestCase() to cleanupTestCase(), so one capture serves all rows and is
    // released explicitly before the test object goes.
    std::unique_ptr<LogCapture> m_log;
};

void tst_LoadPhases::initTestCase()
{
    m_log = std::make_unique<LogCapture>();
}

void tst_LoadPhases::init()
{
    m_log->clear();
}

void tst_LoadPhases::cleanupTestCase()
{
    m_log.reset();
}

void tst_LoadPhases::eachPhaseEndsByItsCount_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("logged"); // the repeats' lines, each up to its end
    QTest::addColumn<QVector<int>>("left");  // channel, mix and band replies still expected; the repeats

    // Phase 1 expects 17 channel replies, so 16 leave it one short.
    const QStringList oneChannelShort{"ask 1", "16 channel", "end 1"};
    QTest::newRow("a whole load") << QStringList{"ask 1", "17 channel", "end 1", "ask 2", "33 mix", "end 2", "ask 3",
                                                 "496 band", "end 3"}
                                  << QStringList{"next 2", "next 3", "loaded"} << QStringList() << QVector<int>{0, 0, 0, 0};
    QTest::newRow("a channel block short, then all")
        << oneChannelShort + QStringList{"ask 1", "17 channel", "end 1"} << QStringList{"again 1", "next 2"}
        << repeats(1, 0, 0) << QVector<int>{0, 0, 0, 0};
    // Seven short rounds give six repeats, logged with counts 0 to 5. The seventh end moves on
    // although one reply is still missing, and the repeat count returns to 0.
    QTest::newRow("channel blocks short six times over")
        << times(7, oneChannelShort) << times(6, {"again 1"}) + QStringList{"next 2"} << repeats(1, 0, 5)
        << QVector<int>{1, 0, 0, 0};
    QTest::newRow("mixer blocks short six times over")
        << times(7, {"ask 2", "32 mix", "end 2"}) << times(6, {"again 2"}) + QStringList{"next 3"} << repeats(2, 0, 5)
        << QVector<int>{0, 1, 0, 0};
    // The band phase gives up sooner: three repeats with counts 0 to 2, then the fourth end closes
    // the load with one band still expected.
    QTest::newRow("bands short three times over")
        << times(4, {"ask 3", "495 band", "end 3"}) << times(3, {"again 3"}) + QStringList{"loaded"} << repeats(3, 0, 2)
        << QVector<int>{0, 0, 1, 0};
    // A new request starts from 17 again, so 16 replies after it leave 1. Were the ten earlier
    // replies kept, 26 would have completed the phase.
    QTest::newRow("a request counts from the whole number again")
        << QStringList{"ask 1", "10 channel", "ask 1", "16 channel", "end 1"} << QStringList{"again 1"}
        << repeats(1, 0, 0) << QVector<int>{1, 0, 0, 1};
    // 40 replies against 33 expected must stop at 0; a negative remainder would show in the last
    // column.
    QTest::newRow("replies beyond the count count nothing")
        << QStringList{"ask 2", "40 mix", "end 2"} << QStringList{"next 3"} << QStringList() << QVector<int>{0, 0, 0, 0};
    QTest::newRow("each phase counts its own replies")
        << QStringList{"ask 1", "ask 2", "ask 3", "17 channel", "496 band", "end 2"} << QStringList{"again 2"}
        << repeats(2, 0, 0) << QVector<int>{0, 33, 0, 1};
    // Requests of types 0 and 4 set no expectation, and "none" replies lower none. Phase 1
    // therefore has nothing outstanding and its end moves on.
    QTest::newRow("replies of no phase and other data types count nothing")
        << QStringList{"ask 0", "ask 4", "5 none", "end 1"} << QStringList{"next 2"} << QStringList()
        << QVector<int>{0, 0, 0, 0};
    QTest::newRow("an end no request asked for goes on")
        << QStringList{"end 3"} << QStringList{"loaded"} << QStringList() << QVector<int>{0, 0, 0, 0};
    // The repeats are counted over the load: a band phase after two channel repeats has one left.
    QTest::newRow("repeats count over the phases until one ends")
        << QStringList{"ask 1", "end 1", "ask 1", "end 1", "ask 3", "end 3", "end 3"}
        << QStringList{"again 1", "again 1", "again 3", "loaded"} << repeats(1, 0, 1) + repeats(3, 2, 2)
        << QVector<int>{17, 0, 496, 0};
}

void tst_LoadPhases::eachPhaseEndsByItsCount()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, logged);
    QFETCH(QVector<int>, left);
    LoadPhases phases;

    QCOMPARE(run(phases, events), steps);

    const QStringList lines = m_log->lines();
    // The sizes are compared first because the loop below indexes both lists by the length of one.
    QCOMPARE(lines.size(), logged.size());
    // Only the end of the line is compared, which leaves whatever stands before the text out of
    // the check.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(logged.at(i)), qPrintable(lines.at(i)));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QVector<int>{phases.expectedChannelReplies(), phases.expectedMixReplies(), phases.expectedEqReplies(),
                           phases.reRequestCount()}),
             left);
}

void tst_LoadPhases::anAbandonedLoadLeavesTheNextRepeatsAtZero()
{
    LoadPhases phases;
    QCOMPARE(run(phases, {"ask 1", "16 channel", "end 1", "ask 1", "end 1"}), (QStringList{"again 1", "again 1"}));
    QCOMPARE(phases.reRequestCount(), 2);

    // Without this call the two repeats so far would carry over: the next load would log 2 first
    // and have fewer repeats left.
    phases.abandon();

    QCOMPARE(phases.reRequestCount(), 0);
    // The two earlier repeat lines must go, so the single line counted below belongs to the new
    // load.
    m_log->clear();
    QCOMPARE(run(phases, {"ask 1", "end 1"}), QStringList{"again 1"});
    QCOMPARE(m_log->lines().size(), 1);
    QVERIFY(m_log->lines().first().endsWith(repeats(1, 0, 0).first()));
}

MIROVA_TEST_MAIN(QCoreApplication, tst_LoadPhases)
#include "tst_loadphases.moc"
