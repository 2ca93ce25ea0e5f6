#pragma once

#include <QObject>

namespace Ui { class MainWindow; }
class QWidget;
struct SessionState;
struct WindowStyle;

// The style list of the settings tab. The program's look is chosen once per run: the change made
// at start-up (to the saved style) applies silently; a change by the user is stored and, after a
// notice, ends the program so that every window starts in the new look.
class StylePicker : public QObject
{
    Q_OBJECT
public:
    StylePicker(Ui::MainWindow& ui, QWidget& window, const SessionState& session, const WindowStyle& style,
                QObject* parent = nullptr);

    // Selects the style the program started with.
    void selectSavedStyle();
    // The saved style on the window before it is first shown, while the program starts; the
    // selection that follows at the first showing then only keeps it.
    void applySavedStyleEarly();

signals:
    void storeRequested();
    void exitRequested();

private:
    void fillStyleList();
    void changeStyle(); // a style chosen from the list: kept, said, the program ends

    Ui::MainWindow& m_ui;
    QWidget& m_window;
    const SessionState& m_session;
    const WindowStyle& m_style;
    bool m_startupChangeDone = false;
    bool m_appliedEarly = false;
};
