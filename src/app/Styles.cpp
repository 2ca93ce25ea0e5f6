/*
 * Finds style sheet files and reads them. list() gathers the names a folder offers, and load()
 * turns a folder and a name into the text of the sheet by way of fileFor(), or into a Polish
 * message when the file is missing or cannot be opened. The folder must end with a slash, because
 * the name is appended to it directly.
 */
#include "app/Styles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Styles {

QString defaultFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + QStringLiteral("/Styles/");
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/" VANTOREL_DATA_FROM_PROGRAM "/styles")) + u'/';
    // The folder beside the program is also the answer when neither exists, so the result is never
    // empty.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

Listing list(const QString& folder)
{
    Listing out;
    QDir dir(folder);
    out.folderExists = dir.exists();
    if (!out.folderExists)
        return out;
    // Any letter case of the extension counts.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.style")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    out.anyFiles = !files.isEmpty();
    for (const QFileInfo& f : files) {
        // Cuts only the last suffix: "My.Blue.style" gives "My.Blue". Two files that differ only
        // in the case of their extension give one entry.
        const QString name = f.completeBaseName();
        if (!builtIn.contains(name) && !out.extra.contains(name))
            out.extra << name;
    }
    return out;
}

QString fileFor(const QString& folder, const QString& name)
{
    for (const char* ext : {".Style", ".style"}) {
        const QString path = folder + name + QLatin1String(ext);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

Loaded load(const QString& folder, const QString& name)
{
    const QString path = fileFor(folder, name);
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("Nie znaleziono pliku stylu: ") + name};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {std::nullopt, QStringLiteral("Nie udało się załadować stylu: ") + QDir::toNativeSeparators(path)};
    return {QString::fromUtf8(f.readAll()), {}};
}

} // namespace Styles
