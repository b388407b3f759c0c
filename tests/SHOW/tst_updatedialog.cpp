/*
 * Checks how UpdateDialog turns a path into a firmware image and asks for its transfer. Changing
 * the text of the path edit makes the dialog read the file at once, fill it up with 0xFF to a
 * multiple of 256 bytes, cut it into 128-byte chunks and search it for the marker that enables the
 * update button. The image lands in the globals firmwareSize and firmwareChunks, where the tests
 * read it back, and captured log lines tell whether a file was read. Dialogs that block are
 * answered by steps queued in ModalSteps before the action that opens them.
 */
#include "SHOW/updatedialog.h"
#include "communication/communicationthread.h"
#include "dialogprobes.h"
#include "logcapture.h"
#include "modalsteps.h"
#include "share/alldata.h"
#include "testenvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The six bytes an image must contain for the update button to be enabled. Their position is free:
// the tests put them at the start, in the middle and at the very end.
const QByteArray Marker("KV-40M");

// 0 is simplified Chinese, 1 traditional Chinese and 2 English. setLanguageTexts takes no
// argument, so the index has to be set before the call.
void setLanguage(int index)
{
    languageIndex = index;
    AllData::setLanguageTexts();
}

// Lower-case letters never spell the marker.
QByteArray plainBytes(int size)
{
    QByteArray data(size, '\0');
    // The pattern repeats every 26 bytes, which does not divide 128, so neighbouring chunks
    // differ: the first starts with 'a', the second with 'y'. Swapped or doubled neighbours
    // therefore show up in joinedChunks.
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

// Overwrites in place, so the size stays the same as long as the bytes fit before the end. The
// data is taken by value, which lets several rows start from one plain array.
QByteArray withBytesAt(QByteArray data, int at, const QByteArray &bytes)
{
    data.replace(at, bytes.size(), bytes);
    return data;
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

QLineEdit *pathEdit(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_address"));
}

QString resultLine(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("label_Ver"))->text();
}

QByteArray joinedChunks()
{
    QByteArray all;
    for (const QByteArray &chunk : firmwareChunks)
        all += chunk;
    return all;
}

// Also true for an empty list, which the row with 0 bytes needs. The number of chunks is checked
// separately.
bool everyChunkIs128Bytes()
{
    return std::all_of(firmwareChunks.cbegin(), firmwareChunks.cend(),
                       [](const QByteArray &chunk) { return chunk.size() == 128; });
}

// Opens and closes the FIFO's writing end as soon as a reader waits on it, so that a
// check which opened the FIFO fails instead of blocking the test.
class FifoUnblocker
{
public:
    // The thread gets its own copy of the path, because the argument may be a temporary that is
    // gone by the time the thread uses it.
    explicit FifoUnblocker(const QByteArray &path)
        : m_thread([this, path] {
            while (!m_stop) {
                // With O_NONBLOCK, opening a FIFO for writing fails at once while nobody has it
                // open for reading, so success means that a reader is there. A path that does not
                // exist fails too and is not created, so the loop just runs on until it is
                // stopped.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // The flag ends the loop when no reader ever came, which is the expected case. The join is
    // required, since destroying a std::thread that is still joinable terminates the program.
    ~FifoUnblocker()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before the thread on purpose: members are initialised in this order, and the thread
    // reads the flag as soon as it starts. It is atomic because two threads use it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class tst_UpdateDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void metaObjectHoldsTheSignalsAndSlotsInOrder();
    void aFileIsFilledUpAndCutIntoChunks_data();
    void aFileIsFilledUpAndCutIntoChunks();
    void theTargetVersionIsTwelveBytesFromTheMarker_data();
    void theTargetVersionIsTwelveBytesFromTheMarker();
    void aWrongFileAfterAGoodOneDisablesTheUpdate();
    void refusedPathsKeepTheLastImage_data();
    void refusedPathsKeepTheLastImage();
    void theLargestAcceptedImageIsRead();
    void anEmptyPathClearsTheResultLineOnly();
    void startRefusalsShowTheirMessage_data();
    void startRefusalsShowTheirMessage();
    void startRetunesTheLinkThenAsksForTheTransfer();
    void theFileChooserAsksForBinFiles();
    void cancellingTheFileChooserChangesNothing();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void setTextUIKeepsTheChosenFileAndClearsHover();
    void endingTheDialog_data();
    void endingTheDialog();
    void showTimeSetsTheFonts();
    void theResultLineNeverRendersRichText();
    void theWaitDialogFollowsSigSetLoadAndStaysHidden();
    void theDialogsItOwnsGoWithIt();

private:
    QString writeImage(const QString &name, const QByteArray &data);

    // One folder serves all the tests and is removed along with the test object. Files from
    // earlier rows stay in it, so a name can already be taken.
    QTemporaryDir m_files;
};

// Gives the tests a common start: simplified Chinese texts and a connected device. Tests that need
// another language or no connection set it themselves afterwards.
void tst_UpdateDialog::init()
{
    resetDialogGlobals();
    setLanguage(0);
    communication::CommunicationThread::isConnected = true;
}

void tst_UpdateDialog::metaObjectHoldsTheSignalsAndSlotsInOrder()
{
    QCOMPARE(UpdateDialog::staticMetaObject.superClass(), &QDialog::staticMetaObject);
    QCOMPARE(ownMethods(UpdateDialog::staticMetaObject), (QStringList{
        "signal sigsetTime(int,int)",
        "signal UpDate_Start()",
        "signal sigSetLoad(int)",
        "slot on_file_select_clicked()",
        "slot on_PB_updata_clicked()",
        "slot on_PB_cancel_clicked()",
        "slot on_toolButton_Close_clicked()",
        "slot on_lineEdit_address_textChanged(QString)"}));
}

// A failed write stops the whole run with qFatal, because QVERIFY cannot be used in a function
// that returns a value. The file is closed, and so flushed, on return, before a caller hands the
// path to the dialog.
QString tst_UpdateDialog::writeImage(const QString &name, const QByteArray &data)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_UpdateDialog::aFileIsFilledUpAndCutIntoChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("filledSize");

    for (int size : {0, 1, 255, 256, 257, 300, 512, 1000}) {
        // Rounds up to the next multiple of 256: 0 stays 0, 1 gives 256, 256 stays 256 and 257
        // gives 512.
        const int filled = (size + 255) / 256 * 256;
        QTest::addRow("%d bytes", size) << size << false << filled;
        // The marked text is 13 bytes long and is put at offset 5, so it ends at 18. Smaller files
        // have no room for it.
        if (size >= 20)
            QTest::addRow("%d bytes with the marker", size) << size << true << filled;
    }
}

void tst_UpdateDialog::aFileIsFilledUpAndCutIntoChunks()
{
    QFETCH(int, size);
    QFETCH(bool, marked);
    QFETCH(int, filledSize);
    deviceVersion = QStringLiteral("V1.01");
    QByteArray data = plainBytes(size);
    if (marked)
        data = withBytesAt(data, 5, QByteArray("KV-40M V2.00\0", 13));
    const QString path = writeImage(QStringLiteral("image.bin"), data);
    UpdateDialog dialog;
    QVERIFY(!button(&dialog, "PB_updata")->isEnabled());

    // Capturing has to start before setText, since the file is read and logged inside that call.
    LogCapture log;
    pathEdit(&dialog)->setText(path);
    // A file of 300 bytes gets 212 bytes of 0xFF, which makes 512 bytes and 4 chunks. An empty
    // file gets none and gives no chunks.
    const QByteArray filled = data + QByteArray(filledSize - size, char(0xFF));
    QCOMPARE(firmwareSize, filledSize);
    QCOMPARE(firmwareChunks.size(), filledSize / 128);
    QVERIFY(everyChunkIs128Bytes());
    QCOMPARE(joinedChunks(), filled);

    const QStringList fills = log.linesWith(QStringLiteral("补充"));
    // A file that already fits logs no fill line. Otherwise there is exactly one, and it names the
    // number of added bytes.
    if (filledSize == size)
        QVERIFY(fills.isEmpty());
    else
        QVERIFY2(fills.size() == 1 && fills.first().endsWith(QStringLiteral("补充 %1 个0xff数据").arg(filledSize - size)),
                 qPrintable(fills.join('\n')));
    const QStringList dumps = log.linesWith(QStringLiteral("文件："));
    QCOMPARE(dumps.size(), 1);
    // The dump holds the image after filling, so the added bytes appear in it as ff.
    QVERIFY(dumps.first().endsWith(QStringLiteral("文件： ") + QString::fromLatin1(filled.toHex())));

    // Enabling depends on the marker alone. An unmarked file of any tested size is still read and
    // cut, but the button stays disabled.
    QCOMPARE(button(&dialog, "PB_updata")->isEnabled(), marked);
    QCOMPARE(resultLine(&dialog), marked ? QStringLiteral("V1.01更新至-->KV-40M V2.00")
                                         : QStringLiteral("更新文件型号不正确，无法更新！"));
}

void tst_UpdateDialog::theTargetVersionIsTwelveBytesFromTheMarker_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("result");

    const QByteArray plain = plainBytes(512);
    // The length is given because a QByteArray built from a plain literal would end at the first
    // zero byte. That zero is byte 13, just past the twelve that are taken, so V1.02 is complete.
    QTest::newRow("a zero byte right after V1.02, english")
        << 2 << withBytesAt(plain, 100, QByteArray("KV-40M V1.02\0xyz", 16)) << "V1.01Update to-->KV-40M V1.02";
    // The text is 14 bytes long and has no zero byte, so the limit of twelve, counted from the K,
    // drops the 34.
    QTest::newRow("twelve bytes even without a zero byte")
        << 0 << withBytesAt(plain, 100, QByteArray("KV-40M V1.0234")) << "V1.01更新至-->KV-40M V1.02";
    QTest::newRow("cut at the first zero byte, traditional")
        << 1 << withBytesAt(plain, 100, QByteArray("KV-40M V1\0.02", 13)) << "V1.01更新至-->KV-40M V1";
    QTest::newRow("the first of two markers") << 0
                                              << withBytesAt(withBytesAt(plain, 40, QByteArray("KV-40M-A\0", 9)),
                                                             300, QByteArray("KV-40M-B\0", 9))
                                              << "V1.01更新至-->KV-40M-A";
    // The marker ends exactly at 506 + 6 = 512, so nothing is filled up and there are only six
    // bytes to take. Reading must stop at the end of the image.
    QTest::newRow("at the end of an unpadded file") << 0 << withBytesAt(plain, 506, Marker)
                                                    << "V1.01更新至-->KV-40M";
    // 300 bytes are filled up to 512, so the twelve bytes from 294 on are the marker and six bytes
    // of 0xFF. None of those is valid UTF-8, and each turns into one U+FFFD.
    QTest::newRow("at the end of a padded file, the fill decodes as replacement characters")
        << 2 << withBytesAt(plainBytes(300), 294, Marker)
        << QStringLiteral("V1.01Update to-->KV-40M") + QString(6, QChar(0xFFFD));
    // The limit counts bytes and not characters: each é takes two, so these twelve bytes decode to
    // ten characters.
    QTest::newRow("UTF-8 in the version") << 2 << withBytesAt(plain, 0, QByteArray("KV-40M \xc3\xa9t\xc3\xa9"))
                                          << QStringLiteral("V1.01Update to-->KV-40M \u00e9t\u00e9");
}

void tst_UpdateDialog::theTargetVersionIsTwelveBytesFromTheMarker()
{
    QFETCH(int, language);
    QFETCH(QByteArray, data);
    QFETCH(QString, result);
    setLanguage(language);
    // Has to be set before the path, because the result line is put together while the file is
    // read.
    deviceVersion = QStringLiteral("V1.01");
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(writeImage(QStringLiteral("version.bin"), data));
    QCOMPARE(resultLine(&dialog), result);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
}

void tst_UpdateDialog::aWrongFileAfterAGoodOneDisablesTheUpdate()
{
    const QByteArray good = withBytesAt(plainBytes(300), 0, Marker);
    const QByteArray wrong = plainBytes(600);
    const QString goodPath = writeImage(QStringLiteral("good.bin"), good);
    const QString wrongPath = writeImage(QStringLiteral("wrong.bin"), wrong);
    UpdateDialog dialog;
    QLineEdit *edit = pathEdit(&dialog);

    edit->setText(goodPath);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
    edit->setText(wrongPath);
    QVERIFY(!button(&dialog, "PB_updata")->isEnabled());
    // A readable file without the marker does replace the image, with 600 bytes filled up to 768,
    // even though the update is disabled. Paths that cannot be read behave differently and keep
    // the old image.
    QCOMPARE(firmwareSize, 768);
    QCOMPARE(joinedChunks(), wrong + QByteArray(168, char(0xFF)));
    edit->setText(goodPath);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
    QCOMPARE(firmwareSize, 512);
    QCOMPARE(joinedChunks().left(300), good);
}

void tst_UpdateDialog::refusedPathsKeepTheLastImage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("result");
    QTest::newRow("missing") << "missing" << 0 << "打开文件失败!";
    QTest::newRow("directory") << "directory" << 1 << "打開文件失敗!";
    QTest::newRow("fifo") << "fifo" << 2 << "Failed to open the file!";
    QTest::newRow("one byte over the largest image") << "large" << 0 << "打开文件失败!";
    QTest::newRow("link to a fifo") << "link" << 0 << "打开文件失败!";
}

// Loads a good image first, then sets a path that must be refused. The message changes and the
// button is disabled, but the image in the globals stays as it was.
void tst_UpdateDialog::refusedPathsKeepTheLastImage()
{
    QFETCH(QString, kind);
    QFETCH(int, language);
    QFETCH(QString, result);
    setLanguage(language);
    const QByteArray good = withBytesAt(plainBytes(256), 0, Marker);
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(writeImage(QStringLiteral("good.bin"), good));
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());

    QString path = m_files.filePath(kind + QStringLiteral(".bin"));
    // Makes sure that the name is free, which is also all the "missing" row needs.
    QFile::remove(path);
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo") || kind == QLatin1String("link")) {
        const QString fifo = m_files.filePath(QStringLiteral("pipe"));
        // mkfifo fails if the name exists, and the "fifo" row leaves its pipe behind for the
        // "link" row.
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The link gets a harmless .bin name of its own, so a refusal shows that the dialog looks
        // at the target and not at the link.
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(fifo, path));
        else
            path = fifo;
    } else if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing any data, which is enough here because the size
        // alone has to lead to the refusal.
        QVERIFY(file.resize(UpdateDialog::MaxImageSize + 1));
    }

    LogCapture log;
    {
        // Runs for every kind of path; where there is no pipe, its attempts simply fail. The inner
        // block ends it, and waits for its thread, before the results are checked.
        FifoUnblocker unblocker(QFile::encodeName(m_files.filePath(QStringLiteral("pipe"))));
        pathEdit(&dialog)->setText(path);
    }
    QCOMPARE(resultLine(&dialog), result);
    QVERIFY(!button(&dialog, "PB_updata")->isEnabled());
    QCOMPARE(firmwareSize, 256);
    QCOMPARE(joinedChunks(), good);
    // No dump line means that the refused file never got as far as being cut into chunks.
    QVERIFY(log.linesWith(QStringLiteral("文件：")).isEmpty());
}

void tst_UpdateDialog::theLargestAcceptedImageIsRead()
{
    const QString path = m_files.filePath(QStringLiteral("largest.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(UpdateDialog::MaxImageSize));
    }
    // 65278 chunks of 128 bytes. It is also a multiple of 256, so nothing is filled up. The next
    // multiple would give 65280 chunks, and the high byte of that count would be 255.
    QCOMPARE(UpdateDialog::MaxImageSize, 8355584);
    UpdateDialog dialog;
    LogCapture log;
    pathEdit(&dialog)->setText(path);
    QCOMPARE(firmwareSize, 8355584);
    QCOMPARE(firmwareChunks.size(), 65278);
    // The chunk count as its two bytes, neither of them 255.
    QCOMPARE(firmwareSize / 32768, 254);
    QCOMPARE(firmwareSize / 128 % 256, 254);
    QVERIFY(log.linesWith(QStringLiteral("补充")).isEmpty());
    // A file grown by resizing reads as zero bytes, so there is no marker in it. It counts as read
    // but of the wrong model, which is a different message from the one for a refused path.
    QCOMPARE(resultLine(&dialog), QStringLiteral("更新文件型号不正确，无法更新！"));
}

void tst_UpdateDialog::anEmptyPathClearsTheResultLineOnly()
{
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(writeImage(QStringLiteral("good.bin"), withBytesAt(plainBytes(128), 0, Marker)));
    QVERIFY(!resultLine(&dialog).isEmpty());
    pathEdit(&dialog)->clear();
    QCOMPARE(resultLine(&dialog), QString());
    QVERIFY(!button(&dialog, "PB_updata")->isEnabled());
    // The 128 bytes were filled up to 256, and that image is still there after the path has been
    // cleared.
    QCOMPARE(firmwareSize, 256);
}

void tst_UpdateDialog::startRefusalsShowTheirMessage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");
    QTest::newRow("no file") << 0 << false << true << "请先选择更新文件!";
    // Here both reasons apply, and the message about the file wins, so the file is checked before
    // the connection.
    QTest::newRow("no file, traditional") << 1 << false << false << "請先選擇更新文件!";
    QTest::newRow("no file, english") << 2 << false << true << "Please select update file!";
    QTest::newRow("not connected") << 0 << true << false << "设备未连接!";
    QTest::newRow("not connected, traditional") << 1 << true << false << "設備未連接!";
    QTest::newRow("not connected, english") << 2 << true << false << "Device not connected!";
}

void tst_UpdateDialog::startRefusalsShowTheirMessage()
{
    QFETCH(int, language);
    QFETCH(bool, withFile);
    QFETCH(bool, connected);
    QFETCH(QString, text);
    setLanguage(language);
    communication::CommunicationThread::isConnected = connected;
    UpdateDialog dialog;
    if (withFile)
        pathEdit(&dialog)->setText(writeImage(QStringLiteral("good.bin"), withBytesAt(plainBytes(256), 0, Marker)));
    QSignalSpy times(&dialog, &UpdateDialog::sigsetTime);
    QSignalSpy starts(&dialog, &UpdateDialog::UpDate_Start);
    dialog.show();

    ShownMessage message;
    ModalSteps steps;
    // Queued before the click because the message blocks: the slot does not return until the
    // message is answered, and code after the click would come too late.
    steps.then("TipDialog", answerMessage(message));
    // Without a file the button is disabled; its slot only guards.
    if (withFile)
        QTest::mouseClick(button(&dialog, "PB_updata"), Qt::LeftButton);
    else
        QVERIFY(QMetaObject::invokeMethod(&dialog, "on_PB_updata_clicked"));
    QVERIFY(steps.allAnswered());
    QCOMPARE(message.text, text);
    QCOMPARE(message.title, textPrompt);
    QCOMPARE(message.visibleButtons, QStringList{textOK});
    QVERIFY(message.hasIcon);
    // A refusal must not emit either signal, or a transfer could be set up behind the message.
    QCOMPARE(times.count() + starts.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_UpdateDialog::startRetunesTheLinkThenAsksForTheTransfer()
{
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(writeImage(QStringLiteral("good.bin"), withBytesAt(plainBytes(300), 0, Marker)));
    // Both signals write into one list, which shows their order. Two separate spies would only
    // give a count for each.
    QStringList order;
    connect(&dialog, &UpdateDialog::sigsetTime, this,
            [&order](int readMs, int writeMs) { order << QStringLiteral("time %1 %2").arg(readMs).arg(writeMs); });
    connect(&dialog, &UpdateDialog::UpDate_Start, this, [&order] { order << QStringLiteral("start"); });
    dialog.show();

    QTest::mouseClick(button(&dialog, "PB_updata"), Qt::LeftButton);
    // The times have to arrive first, so that the link is already set when the transfer is asked
    // for.
    QCOMPARE(order, (QStringList{"time 1 1", "start"}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(firmwareChunks.size(), 4);
}

void tst_UpdateDialog::theFileChooserAsksForBinFiles()
{
    const QString path = writeImage(QStringLiteral("chosen.bin"), withBytesAt(plainBytes(200), 0, Marker));
    UpdateDialog dialog;
    dialog.show();
    QString caption;
    QStringList filters;
    QString folder;
    ModalSteps steps;
    // Kept in a variable because the second half of the test makes the same choice again. What the
    // chooser shows is copied out while it is open and compared after the click returns.
    auto choose = [&](QWidget *chooser) {
        caption = chooser->windowTitle();
        filters = qobject_cast<QFileDialog *>(chooser)->nameFilters();
        folder = qobject_cast<QFileDialog *>(chooser)->directory().absolutePath();
        // This is the object name inside Qt's own file dialog, so the step depends on that dialog
        // being used and not a native one of the platform.
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
    steps.then("QFileDialog", choose);
    QTest::mouseClick(button(&dialog, "file_select"), Qt::LeftButton);
    QVERIFY(steps.allAnswered());
    QCOMPARE(caption, QStringLiteral("打开数据"));
    QCOMPARE(filters, QStringList{"Mirova Files(*.bin)"});
    QCOMPARE(folder, QDir::currentPath());
    QCOMPARE(pathEdit(&dialog)->text(), path);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
    QCOMPARE(firmwareSize, 256);

    // The same choice again changes no text, so the file is not read again.
    LogCapture log;
    ModalSteps again;
    again.then("QFileDialog", choose);
    QTest::mouseClick(button(&dialog, "file_select"), Qt::LeftButton);
    QVERIFY(again.allAnswered());
    QVERIFY(log.linesWith(QStringLiteral("文件：")).isEmpty());
}

void tst_UpdateDialog::cancellingTheFileChooserChangesNothing()
{
    const QString path = writeImage(QStringLiteral("kept.bin"), withBytesAt(plainBytes(256), 0, Marker));
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(path);
    dialog.show();
    ModalSteps steps;
    // The path edit must keep its text here. If the empty result of a cancelled chooser were
    // written into it, the button would be disabled, as in anEmptyPathClearsTheResultLineOnly.
    steps.then("QFileDialog", [](QWidget *chooser) { qobject_cast<QDialog *>(chooser)->reject(); });
    QTest::mouseClick(button(&dialog, "file_select"), Qt::LeftButton);
    QVERIFY(steps.allAnswered());
    QCOMPARE(pathEdit(&dialog)->text(), path);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
}

void tst_UpdateDialog::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("simplified") << 0 << "V1.01"
                                << QStringList{"固件升级", "请选择固件文件", "选择文件", "更新", "取消"}
                                << "当前版本：V1.01";
    QTest::newRow("traditional") << 1 << "V1.01"
                                 << QStringList{"固件升級", "請選擇固件文件", "選擇文件", "更新", "取消"}
                                 << "當前版本：V1.01";
    QTest::newRow("english") << 2 << "V1.01"
                             << QStringList{"Firmware update", "Please select a firmware file", "select file",
                                            "Update", "Cancel"}
                             << "Current version:V1.01";
    // Without a device version the placeholder is empty as a whole, not the label text with
    // nothing after it.
    QTest::newRow("no device version") << 2 << ""
                                       << QStringList{"Firmware update", "Please select a firmware file",
                                                      "select file", "Update", "Cancel"}
                                       << "";
}

void tst_UpdateDialog::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, version);
    QFETCH(QStringList, texts);
    QFETCH(QString, placeholder);
    setLanguage(language);
    UpdateDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    // A leftover text makes the row without a version meaningful: the placeholder has to be
    // cleared, not just left unset.
    pathEdit(&dialog)->setPlaceholderText(QStringLiteral("stale"));
    // Changed after construction, so the test passes only if setTextUI reads the version when it
    // is called.
    deviceVersion = version;
    dialog.setTextUI();
    QCOMPARE(dialog.windowTitle(), texts.at(0));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_tip"))->text(), texts.at(0));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_text"))->text(), texts.at(1));
    QCOMPARE(button(&dialog, "file_select")->text(), texts.at(2));
    QCOMPARE(button(&dialog, "PB_updata")->text(), texts.at(3));
    QCOMPARE(button(&dialog, "PB_cancel")->text(), texts.at(4));
    QCOMPARE(pathEdit(&dialog)->placeholderText(), placeholder);
}

void tst_UpdateDialog::setTextUIKeepsTheChosenFileAndClearsHover()
{
    const QString path = writeImage(QStringLiteral("good.bin"), withBytesAt(plainBytes(256), 0, Marker));
    UpdateDialog dialog;
    pathEdit(&dialog)->setText(path);
    const QString result = resultLine(&dialog);
    for (const char *name : {"PB_updata", "PB_cancel"})
        button(&dialog, name)->setAttribute(Qt::WA_UnderMouse, true);
    LogCapture log;
    setLanguage(2);
    dialog.setTextUI();
    QCOMPARE(pathEdit(&dialog)->text(), path);
    // The result line keeps the language it was written in. Making it anew would mean reading the
    // file again, and the missing dump line below shows that this does not happen.
    QCOMPARE(resultLine(&dialog), result);
    QVERIFY(button(&dialog, "PB_updata")->isEnabled());
    QVERIFY(log.linesWith(QStringLiteral("文件：")).isEmpty());
    for (const char *name : {"PB_updata", "PB_cancel"})
        QVERIFY2(!button(&dialog, name)->testAttribute(Qt::WA_UnderMouse), name);
}

// The dialog's two own buttons give -1, while Escape and a close by the system give 0, which is
// QDialog::Rejected. TipDialog differs here and gives -1 for all of these.
void tst_UpdateDialog::endingTheDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("cancel") << "cancel" << -1;
    QTest::newRow("close button") << "close button" << -1;
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("closed by the system") << "system" << 0;
}

void tst_UpdateDialog::endingTheDialog()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    UpdateDialog dialog;
    ModalSteps steps;
    // exec does not return until the dialog has ended, so the step that ends it has to be queued
    // first.
    steps.then("UpdateDialog", [how](QWidget *update) {
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(button(update, "PB_cancel"), Qt::LeftButton);
        else if (how == QLatin1String("close button"))
            QTest::mouseClick(update->findChild<QAbstractButton *>(QStringLiteral("toolButton_Close")), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(update, Qt::Key_Escape);
        else
            QVERIFY(update->close());
    });
    QCOMPARE(dialog.exec(), result);
    QVERIFY(steps.allAnswered());
    QVERIFY(!dialog.isVisible());
}

void tst_UpdateDialog::showTimeSetsTheFonts()
{
    fontBaseHeight = 31;
    UpdateDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // The recorders are attached before show, because the fonts under test are set while the
    // dialog is being shown.
    auto *updateFonts = new FontChangeRecorder(button(&dialog, "PB_updata"));
    auto *cancelFonts = new FontChangeRecorder(button(&dialog, "PB_cancel"));
    auto *editFonts = new FontChangeRecorder(pathEdit(&dialog));
    const QFont before = button(&dialog, "file_select")->font();
    dialog.show();
    QCOMPARE(dialog.size(), QSize(340, 225));
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("widget_T"))->height(), 25);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_text"))->font().pixelSize(), 18);
    QCOMPARE(button(&dialog, "PB_cancel")->font().family(), QStringLiteral("Microsoft YaHei"));
    for (FontChangeRecorder *recorder : {updateFonts, cancelFonts, editFonts})
        QVERIFY(!recorder->heightsAndSizes.isEmpty());
    // Both buttons take half the height the cancel button had then.
    const QPair<int, int> cancel = cancelFonts->heightsAndSizes.last();
    QCOMPARE(cancel.second, cancel.first / 2);
    QCOMPARE(updateFonts->heightsAndSizes.last().second, cancel.first / 2);
    const QPair<int, int> edit = editFonts->heightsAndSizes.last();
    QCOMPARE(edit.second, edit.first / 2);
    // The button for choosing a file is left out of the resizing and keeps the font it had before.
    QCOMPARE(button(&dialog, "file_select")->font(), before);
}

void tst_UpdateDialog::theResultLineNeverRendersRichText()
{
    deviceVersion = QStringLiteral("<b>V1.01</b>");
    UpdateDialog dialog;
    // Twelve bytes from the marker end in the middle of the closing tag, so the expected text
    // stops at "</". The device version holds tags as well, so both halves of the line are
    // covered.
    const QByteArray image = withBytesAt(plainBytes(256), 0, "KV-40M<b>x</b>");
    pathEdit(&dialog)->setText(writeImage(QStringLiteral("rich.bin"), image));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_Ver"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>V1.01</b>更新至-->KV-40M<b>x</"));
}

void tst_UpdateDialog::theWaitDialogFollowsSigSetLoadAndStaysHidden()
{
    // The wait dialog is found by comparing the top-level widgets before and after construction.
    // Checking its class by name means that its header is not needed.
    const QWidgetList before = QApplication::topLevelWidgets();
    UpdateDialog dialog;
    QWidget *wait = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!before.contains(widget) && widget->inherits("WaitDialog"))
            wait = widget;
    }
    QVERIFY(wait);
    // Emitting the dialog's own signal reaches the progress bar without a worker. The wait dialog
    // must take the value without opening itself.
    emit dialog.sigSetLoad(40);
    QCOMPARE(wait->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 40);
    QVERIFY(!wait->isVisible());
}

void tst_UpdateDialog::theDialogsItOwnsGoWithIt()
{
    const int before = QApplication::topLevelWidgets().size();
    auto *dialog = new UpdateDialog;
    // The dialog itself and two more top-level widgets it creates. It is made with new so that the
    // count can be taken again right after its deletion, when all three must be gone.
    QCOMPARE(QApplication::topLevelWidgets().size(), before + 3);
    delete dialog;
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

// The class uses Q_OBJECT inside a .cpp, so the moc output must be included after it.
MIROVA_TEST_MAIN(QApplication, tst_UpdateDialog)
#include "tst_updatedialog.moc"
