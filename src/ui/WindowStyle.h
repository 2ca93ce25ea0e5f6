#pragma once

#include <QString>

class QWidget;
class Settings;

// The look of the running program: the style saved when it started, taken by every window.
struct WindowStyle
{
    QString folder;                        // where the ".style" files are
    int index = 1;                         // its place in the style list
    QString name = QStringLiteral("Dark"); // the style used when none was saved yet

    static WindowStyle saved(Settings& settings, const QString& folder);

    void applyTo(QWidget* window) const { apply(window, name); }
    // Loads the named style into a window's look; a missing or unreadable file is said.
    void apply(QWidget* window, const QString& styleName) const;
};
