/*
 * Looks up a dialog text by languageIndex, guarding the array access first.
 */
#include "languagetext.h"

bool LanguageText::known()
{
    return languageIndex >= 0 && languageIndex < LanguageCount;
}

QString LanguageText::of(const LanguageTexts &texts)
{
    return known() ? QString::fromUtf8(texts[languageIndex]) : QString();
}
