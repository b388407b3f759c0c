#include "alldata.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The source texts are the translations: no translator is installed.
QString offText()
{
    switch (languageIndex) {
    case 0:
        return QCoreApplication::translate("QLabel", "关闭");
    case 1:
        return QCoreApplication::translate("QLabel", "關閉");
    case 2:
        return QCoreApplication::translate("QLabel", "OFF");
    default:
        return QString();
    }
}

} // namespace

float AllData::gainToDB(int raw)
{
    // Negated below the centre so that -x dB and +x dB round alike.
    if (raw < 120)
        return -((120 - raw) / 10.0f);
    return (raw - 120) / 10.0f;
}

int AllData::dBToGain(float dB)
{
    // Nearest step: a typed tenth is rarely exact in single precision (-0.3 lies below -0.3).
    return int(std::lround(double(dB) * 10.0)) + 120;
}

int AllData::dBToGain600(float dB)
{
    if (dB == 0.0f)
        return 600;
    return int(double(dB) * 10.0 + 600.0);
}

QString AllData::gainText600(int level)
{
    if (level == 0)
        return offText();
    if (level < 600)
        return QLatin1Char('-') + QString::number((600 - level) / 10.0, 'f', 1) + QLatin1String("dB");
    if (level == 600)
        return QStringLiteral("0.0dB");
    return QLatin1Char('+') + QString::number((level - 600) / 10.0, 'f', 1) + QLatin1String("dB");
}

QString AllData::gainText60(int volume)
{
    if (volume == 0)
        return offText();
    if (volume < 60)
        return QLatin1Char('-') + QString::number(60 - volume) + QLatin1String("dB");
    if (volume == 60)
        return QStringLiteral(" 0dB");
    return QLatin1Char('+') + QString::number(volume - 60) + QLatin1String("dB");
}

QString AllData::attenuationText(int value)
{
    if (value == 0)
        return offText();
    return QLatin1Char('-') + QString::number(120 - value) + QLatin1String("dB");
}
