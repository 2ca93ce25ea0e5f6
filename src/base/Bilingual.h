#pragma once

#include <QString>

// Language index of the settings tab: 0 = Polish, 1 = English.
enum class Language { Polish = 0, English = 1 };

inline Language languageFromIndex(int index)
{
    return index == 1 ? Language::English : Language::Polish;
}

// A text that exists in both languages; which one shows is decided when it is shown.
struct Bilingual
{
    QString pl;
    QString en;

    QString in(Language lang) const { return lang == Language::English ? en : pl; }
};

// Two texts one after the other, in each language.
inline Bilingual operator+(const Bilingual& a, const Bilingual& b)
{
    return {a.pl + b.pl, a.en + b.en};
}
