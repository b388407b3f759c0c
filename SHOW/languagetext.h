#ifndef LANGUAGETEXT_H
#define LANGUAGETEXT_H

#include "share/alldata.h"

#include <QString>
#include <array>

// One user text in Simplified Chinese, Traditional Chinese and English, as languageIndex counts them.
using LanguageTexts = std::array<const char *, LanguageCount>;

// Picks a dialog's own texts for languageIndex.
class LanguageText
{
public:
    LanguageText() = delete;

    // Whether languageIndex names one of the three languages.
    static bool known();
    // The text of the current language; empty for an unknown index.
    static QString of(const LanguageTexts &texts);
};

#endif // LANGUAGETEXT_H
