// The program's own pictures stand out from the looks they are shown on. Each picture is drawn
// at its own size over its background, the widget that shows it grabbed without it and brought
// to that size; every opaque pixel must keep WCAG's contrast ratio for graphical objects, 3:1,
// against the background under it.
#include "mainwindowprobe.h"
#include "testenvironment.h"

#include "SHOW/aboutwindows.h"
#include "SHOW/channelwindows.h"
#include "SHOW/remixedview.h"
#include "SHOW/remixedwindows.h"
#include "share/alldata.h"
#include "share/imageresources.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

constexpr double MinimumContrast = 3.0;
// Antialiased edges blend into the background; the picture's ink is what it covers whole.
constexpr int OpaqueAlpha = 250;

double channelLuminance(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channelLuminance(qRed(colour)) + 0.7152 * channelLuminance(qGreen(colour))
           + 0.0722 * channelLuminance(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The widget as it looks without its picture, at the picture's size.
QImage backgroundFor(QWidget *widget, const QSize &size)
{
    return widget->grab().toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A button without its icon would show its text instead.
QImage withoutIcon(QAbstractButton *button, const QSize &size)
{
    const QIcon icon = button->icon();
    const QString text = button->text();
    button->setIcon(QIcon());
    button->setText(QString());
    const QImage background = backgroundFor(button, size);
    button->setIcon(icon);
    button->setText(text);
    return background;
}

// A label's picture sits on its parent's look, which the label leaves through.
QImage withoutPixmap(QLabel *label, const QSize &size)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    label->clear();
    const QImage background =
        label->parentWidget()->grab(label->geometry()).toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(pixmap);
    return background;
}

template <typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

} // namespace

class tst_PictureContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureStandsOutFromItsLook_data();
    void pictureStandsOutFromItsLook();

private:
    QImage background(const QString &look, const QSize &size);

    std::unique_ptr<ProbedWindow> w;
};

void tst_PictureContrast::initTestCase()
{
    ImageResources::init();
    languageIndex = 2;
    AllData::setLanguageTexts();
    w = std::make_unique<ProbedWindow>();
    w->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w->window));
    w->probe.aboutWindows()->show();
    w->probe.remixedWindows()->TextInit();
    w->probe.remixedWindows()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->probe.remixedWindows()));
}

void tst_PictureContrast::cleanupTestCase()
{
    w->probe.aboutWindows()->hide();
    w->probe.remixedWindows()->hide();
    w.reset();
}

QImage tst_PictureContrast::background(const QString &look, const QSize &size)
{
    Ui::MainWindow &ui = w->probe.ui();
    QWidget *strip = w->probe.getCHnumWidObj(0);
    auto *stripMute = child<QToolButton>(strip, "toolButton_Mute");
    QWidget *about = w->probe.aboutWindows();
    RemixedView *view = w->probe.remixedWindows()->getViewObj(0);
    // A click toggles a mute; the picture is grabbed in the look the click gives.
    const auto muted = [size](QAbstractButton *button) {
        QTest::mouseClick(button, Qt::LeftButton);
        const QImage image = withoutIcon(button, size);
        QTest::mouseClick(button, Qt::LeftButton);
        return image;
    };
    const auto toggle = [view, size](int level) {
        view->SetLevelStyle(0, level);
        return withoutIcon(view->getButtonObj(0), size);
    };
    if (look == "main title bar")
        return withoutPixmap(ui.label_Logo, size);
    if (look == "dialog title bar")
        return withoutPixmap(child<QLabel>(about, "label_T"), size);
    if (look == "dialog close button")
        return withoutIcon(child<QToolButton>(about, "toolButton_Close"), size);
    if (look == "strip mute button")
        return withoutIcon(stripMute, size);
    if (look == "strip muted button")
        return muted(stripMute);
    if (look == "master mute button")
        return withoutIcon(ui.toolButton_Mute, size);
    if (look == "master muted button")
        return muted(ui.toolButton_Mute);
    if (look == "lit mixer toggle")
        return toggle(50);
    if (look == "plain mixer toggle")
        return toggle(0);
    return QImage();
}

void tst_PictureContrast::pictureStandsOutFromItsLook_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("look");
    const QStringList rows[] = {
        {"Logo.png", "main title bar"},         {"Logo_T.png", "dialog title bar"},
        {"Close_1.png", "dialog close button"}, {"mute_OFF.png", "strip mute button"},
        {"mute_ON.png", "strip muted button"},  {"mute_OFF.png", "master mute button"},
        {"mute_ON.png", "master muted button"}, {"Power_ON.png", "lit mixer toggle"},
        {"Power_ON.png", "plain mixer toggle"},
    };
    for (const QStringList &row : rows)
        QTest::newRow(qPrintable(row.at(0) + " on the " + row.at(1))) << row.at(0) << row.at(1);
}

void tst_PictureContrast::pictureStandsOutFromItsLook()
{
    QFETCH(QString, picture);
    QFETCH(QString, look);
    const QImage image = QImage(ImageResources::path(picture)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    const QImage under = background(look, image.size()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(under.size(), image.size());

    int ink = 0;
    double lowest = 21.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < OpaqueAlpha)
                continue;
            ++ink;
            lowest = qMin(lowest, contrast(pixel, under.pixel(x, y)));
        }
    }
    // A picture that is mostly edge would pass on its few pixels: its ink must be a symbol's.
    QVERIFY2(ink * 20 >= image.width() * image.height(), qPrintable(QString::number(ink)));
    QVERIFY2(lowest >= MinimumContrast, qPrintable(QStringLiteral("lowest contrast %1").arg(lowest, 0, 'f', 2)));
}

MIROVA_TEST_MAIN(QApplication, tst_PictureContrast)
#include "tst_picturecontrast.moc"
