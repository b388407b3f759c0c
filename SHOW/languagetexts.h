#ifndef LANGUAGETEXTS_H
#define LANGUAGETEXTS_H

#include "share/alldata.h"

#include <QDialog>
#include <QLabel>
#include <array>

// A dialog's own texts: a table of one entry a language. Any other languageIndex gives
// none, and the dialog keeps the texts it has.
template <typename Texts>
const Texts *currentTexts(const Texts (&table)[LanguageCount])
{
    if (languageIndex < 0 || languageIndex >= LanguageCount)
        return nullptr;
    return &table[languageIndex];
}

// One text of the current language's entry, for a message; empty for any other languageIndex.
template <typename Texts>
QString currentText(const Texts (&table)[LanguageCount], const char *const Texts::*text)
{
    const Texts *texts = currentTexts(table);
    return texts ? QString::fromUtf8(texts->*text) : QString();
}

// A framed dialog shows its title twice: to the system and in its own title bar.
inline void showTitle(QDialog *dialog, QLabel *titleText, const char *title)
{
    const QString text = QString::fromUtf8(title);
    dialog->setWindowTitle(text);
    titleText->setText(text);
}

// One text in the three languages, in languageIndex's order.
using LanguageTexts = std::array<const char *, LanguageCount>;

namespace LanguageText {

// Whether languageIndex names one of the three languages.
inline bool known()
{
    return languageIndex >= 0 && languageIndex < LanguageCount;
}

// The text of the current language; empty for any other languageIndex.
inline QString of(const LanguageTexts &texts)
{
    return known() ? QString::fromUtf8(texts[languageIndex]) : QString();
}

} // namespace LanguageText

#endif // LANGUAGETEXTS_H
