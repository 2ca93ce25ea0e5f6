#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Visual styles: ".style" files (Qt style sheets) in the "Styles" folder beside the program (a build
// tree, a Windows installation) or, installed under a prefix, in <prefix>/share/vantorel/styles.
namespace Styles {

inline const QStringList builtIn = {QStringLiteral("Air"), QStringLiteral("Dark"), QStringLiteral("Light")};

QString defaultFolder(); // "Styles" beside the program where it exists, else the installed folder

struct Listing
{
    bool folderExists = false;
    bool anyFiles = false;
    QStringList extra; // names of style files other than the built-in three, in folder order
};
Listing list(const QString& folder);

// "<folder><name>.Style", else "<folder><name>.style"; empty when neither exists.
QString fileFor(const QString& folder, const QString& name);

struct Loaded
{
    std::optional<QString> sheet; // the style sheet when it loaded
    QString message;              // what to tell the user otherwise
};
Loaded load(const QString& folder, const QString& name);

} // namespace Styles
