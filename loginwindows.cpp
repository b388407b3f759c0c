#include "loginwindows.h"
#include "ui_loginwindows.h"

#include "mainwindow.h"
#include "share/alldata.h"
#include "share/languagetext.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>

namespace {

constexpr int FontPixels = 15;
// The dialog takes this fraction of the screen in each direction.
constexpr int ScreenShare = 5;

struct DialogTexts
{
    const char *title;
    const char *ok;
};

const DialogTexts dialogTexts[LanguageCount] = {
    {"型号选择", "确认"},
    {"型號選擇", "確認"},
    {"Model Selection", "OK"},
};

} // namespace

LoginWindows::LoginWindows(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginWindows)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(AllData::scaledSize(FontPixels));
    setFont(font);
    ui->comboBox_Mode->setFont(font);
    ui->pushButton_OK->setFont(font);

    mainWindow = new MainWindow;
    connect(mainWindow, &MainWindow::enterIDSelect, this, &LoginWindows::enterIDSelect);
    connect(mainWindow, &MainWindow::LogClose, this, &LoginWindows::close);
    mainWindow->hide();
    modelIndex = 0;
}

// The main window has no parent; this dialog made it, so it goes with the dialog.
LoginWindows::~LoginWindows()
{
    delete mainWindow;
    delete ui;
}

void LoginWindows::setTexts()
{
    const DialogTexts *texts = currentTexts(dialogTexts);
    if (!texts)
        return;
    setWindowTitle(QString::fromUtf8(texts->title));
    // setText makes the new text's mnemonic (none) the button's shortcut; the form's Ctrl+Shift+S stays.
    const QKeySequence shortcut = ui->pushButton_OK->shortcut();
    ui->pushButton_OK->setText(QString::fromUtf8(texts->ok));
    ui->pushButton_OK->setShortcut(shortcut);
}

void LoginWindows::enterIDSelect()
{
    setTexts();
    show();
}

void LoginWindows::on_pushButton_OK_clicked()
{
    hide();
    mainWindow->show();
    mainWindow->startShow();
}

void LoginWindows::on_comboBox_Mode_currentIndexChanged(int index)
{
    modelIndex = index;
}

void LoginWindows::initLanguage()
{
    languageIndex = AllData::readLanguageIndex();
    setTexts();
    AllData::setLanguageTexts();
}

void LoginWindows::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (isMaximized())
        return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    resize(screen.width() / ScreenShare, screen.height() / ScreenShare);
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

// Return and Enter choose; no other key reaches the dialog, so Escape cannot close it.
void LoginWindows::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_pushButton_OK_clicked();
}
