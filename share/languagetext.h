#ifndef LANGUAGETEXT_H
#define LANGUAGETEXT_H

#include "alldata.h"

#include <QString>
#include <array>

// One text in the three languages, in languageIndex's order.
using LanguageTexts = std::array<const char *, LanguageCount>;

// Texts in the language languageIndex names. A table holds one entry a language: a struct of the
// texts of a window or a message, or one text in the three languages. Any other languageIndex
// has no entry, and the window keeps the texts it has.
namespace LanguageText {

inline bool known()
{
    return languageIndex >= 0 && languageIndex < LanguageCount;
}

// The current language's entry of a table, or null.
template <typename Table>
auto entry(const Table &table) -> decltype(&table[0])
{
    static_assert(sizeof table / sizeof table[0] == LanguageCount, "one entry a language");
    return known() ? &table[languageIndex] : nullptr;
}

inline QString of(const LanguageTexts &texts)
{
    const char *const *text = entry(texts);
    return text ? QString::fromUtf8(*text) : QString();
}

} // namespace LanguageText

template <typename Texts>
const Texts *currentTexts(const Texts (&table)[LanguageCount])
{
    return LanguageText::entry(table);
}

// One text of the current language's entry; empty for any other languageIndex.
template <typename Texts>
QString currentText(const Texts (&table)[LanguageCount], const char *const Texts::*text)
{
    const Texts *texts = LanguageText::entry(table);
    return texts ? QString::fromUtf8(texts->*text) : QString();
}

#endif // LANGUAGETEXT_H
