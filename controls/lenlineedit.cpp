#include "lenlineedit.h"

#include "share/debugpos.h"

namespace {

bool isIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

} // namespace

LenLineEdit::LenLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &LenLineEdit::slotFilter);
}

void LenLineEdit::setLenLimit(int limit)
{
    lenLimit = limit;
}

void LenLineEdit::slotFilter(const QString &text)
{
    DEBUG_POS << "输入" << text << text.size();
    int units = 0;
    int fitting = 0;
    while (fitting < text.size()) {
        const QChar c = text.at(fitting);
        if (isIdeograph(c)) {
            // Unsigned on purpose: a limit below 2 never cuts an ideograph.
            if (unsigned(units) >= unsigned(lenLimit - 2)) {
                DEBUG_POS << "中文";
                break;
            }
            units += 2;
            ++fitting;
            continue;
        }
        if (units >= lenLimit)
            break;
        ++units;
        // A surrogate pair is one character; never cut between its halves.
        fitting += c.isHighSurrogate() && fitting + 1 < text.size() && text.at(fitting + 1).isLowSurrogate() ? 2 : 1;
    }
    setText(text.left(fitting));
}
