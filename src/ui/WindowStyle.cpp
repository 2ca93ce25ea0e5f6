/*
 * Reads the saved style from the settings and puts a style sheet on a window. When the sheet
 * cannot be loaded, the reason goes to the log and a message box, and the window keeps its present
 * look.
 */
#include "ui/WindowStyle.h"

#include "app/Settings.h"
#include "app/Styles.h"
#include "ui/MessageBox.h"

#include <QLoggingCategory>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcStyle, "vantorel.style", QtWarningMsg)
}

WindowStyle WindowStyle::saved(Settings& settings, const QString& folder)
{
    WindowStyle style;
    style.folder = folder;
    const int index = settings.number(Settings::Key::EStyle);
    const QString name = settings.text(Settings::Key::EStyleName);
    // The index counts only with a saved name.
    if (!name.isEmpty()) {
        style.name = name;
        style.index = index;
    }
    return style;
}

void WindowStyle::apply(QWidget* window, const QString& styleName) const
{
    const Styles::Loaded style = Styles::load(folder, styleName);
    if (style.sheet)
        window->setStyleSheet(*style.sheet);
    else {
        qCWarning(lcStyle).noquote() << style.message;
        MessageBox::information(window, style.message);
    }
}
