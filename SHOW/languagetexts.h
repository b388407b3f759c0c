#ifndef LANGUAGETEXTS_H
#define LANGUAGETEXTS_H

#include "share/alldata.h"

#include <QDialog>
#include <QLabel>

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

#endif // LANGUAGETEXTS_H
