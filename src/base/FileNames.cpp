#include "base/FileNames.h"

#include <QRegularExpression>

namespace FileNames {

bool isReservedOnWindows(const QString& name)
{
    // Windows ignores what follows the first dot, and trailing spaces, when it matches device names.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³]) *(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace FileNames
