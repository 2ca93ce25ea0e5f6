#include "base/FileNames.h"

#include <QRegularExpression>
#include <QUrl>

namespace FileNames {

bool isReservedOnWindows(const QString& name)
{
    // Windows ignores what follows the first dot, and trailing spaces, when it matches device names;
    // the console's and the clock's are devices too.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³]|CONIN\\$|CONOUT\\$|CLOCK\\$) *(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

QString accountFileNameBefore(const QString& login)
{
    // Letters, digits, '-' and '_' stay readable; '.' and '~' are encoded too.
    return QString::fromLatin1(QUrl::toPercentEncoding(login.toLower(), {}, QByteArrayLiteral(".~")));
}

QString accountFileName(const QString& login)
{
    QString name = accountFileNameBefore(login);
    if (isReservedOnWindows(name))
        name = QStringLiteral("%%1").arg(name.at(0).unicode(), 2, 16, QLatin1Char('0')).toUpper() + name.mid(1);
    return name;
}

} // namespace FileNames
