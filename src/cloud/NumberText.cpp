/*
 * Parses and formats numbers with integer arithmetic alone and keeps no state, so the functions
 * can be called in any order.
 */
#include "cloud/NumberText.h"

#include <cstdlib>
#include <limits>

namespace NumberText {

std::optional<int> toInt(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so value cannot overflow however long the text is.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

long long divRoundHalfEven(long long num, long long den)
{
    const bool negative = num < 0;
    const long long n = negative ? -num : num;
    long long q = n / den;
    // 25 / 10 gives q 2 and twiceRem 10, a tie, and stays 2; 35 / 10 ties on the odd 3 and becomes
    // 4.
    const long long twiceRem = (n % den) * 2;
    if (twiceRem > den || (twiceRem == den && (q % 2) != 0))
        ++q;
    return negative ? -q : q;
}

QString tenths(int tenthsValue)
{
    const int whole = std::abs(tenthsValue) / 10;
    const int frac = std::abs(tenthsValue) % 10;
    // The sign comes from the value because whole is 0 for -5, which must read "-0,5".
    const QString sign = tenthsValue < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + u',' + QString::number(frac);
}

} // namespace NumberText
