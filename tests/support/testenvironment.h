#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QTemporaryDir>
#include <QtTest>

// A fresh working folder and home for one test run: the program writes ./log/,
// ./translations/user.ini and its own settings store, none of which may touch the host;
// nor does it see the host's serial ports.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Tests that listed ports of their own go back to none with this.
    static void hideHostSerialPorts();

    QString path() const { return m_dir.path(); }
    QString originalWorkingDir() const { return m_originalDir; }

private:
    QTemporaryDir m_dir;
    QString m_originalDir;
};

// Like QTEST_MAIN, but inside a TestEnvironment; AppClass is the application type.
#define MIROVA_TEST_MAIN(AppClass, TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment environment;                                                                                   \
        AppClass app(argc, argv);                                                                                      \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#endif // TESTENVIRONMENT_H
