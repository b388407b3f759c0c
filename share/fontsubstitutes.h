#ifndef FONTSUBSTITUTES_H
#define FONTSUBSTITUTES_H

#include <QString>

// The forms and style sheets name a Windows CJK face; map it to one that is installed.
class FontSubstitutes
{
public:
    static void install();
    // The installed family the Windows face now resolves to, empty when none is installed.
    static QString chosenFamily();
};

#endif // FONTSUBSTITUTES_H
