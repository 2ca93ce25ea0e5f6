#include "ui/StylePicker.h"
#include "ui_MainWindow.h"

#include "app/SessionState.h"
#include "app/Styles.h"
#include "ui/MessageBox.h"
#include "ui/WindowStyle.h"

#include <QPointer>
#include <QSignalBlocker>

#include <utility>

StylePicker::StylePicker(Ui::MainWindow& ui, QWidget& window, const SessionState& session, const WindowStyle& style,
                         QObject* parent)
    : QObject(parent), m_ui(ui), m_window(window), m_session(session), m_style(style)
{
    // Filled before the signal is connected: adding the first items to an empty list selects one,
    // which would otherwise run changeStyle().
    fillStyleList();
    connect(m_ui.ComboStyles, &QComboBox::currentIndexChanged, this, &StylePicker::changeStyle);
}

void StylePicker::selectSavedStyle()
{
    // This is the start-up change; selecting the index that is already selected changes nothing
    // by itself, so the style is applied here then.
    if (m_ui.ComboStyles->currentIndex() == m_style.index && !m_startupChangeDone)
        changeStyle();
    else
        m_ui.ComboStyles->setCurrentIndex(m_style.index);
}

void StylePicker::fillStyleList()
{
    m_ui.ComboStyles->addItems(Styles::builtIn);
    const Styles::Listing listing = Styles::list(m_style.folder);
    if (!listing.folderExists)
        return;
    if (!listing.anyFiles) {
        // No style files at all: the platform's own look.
        const QSignalBlocker block(m_ui.ComboStyles);
        m_ui.ComboStyles->addItem(QStringLiteral("Default"));
        m_ui.ComboStyles->setCurrentIndex(m_ui.ComboStyles->count() - 1);
        m_window.setStyleSheet(QString());
        return;
    }
    m_ui.ComboStyles->addItems(listing.extra);
}

void StylePicker::applySavedStyleEarly()
{
    if (m_style.index < 0 || m_style.index >= m_ui.ComboStyles->count())
        return; // a saved style the list does not hold: the first showing sorts it out
    {
        // Selected quietly: the selection at the first showing is the start-up change.
        const QSignalBlocker block(m_ui.ComboStyles);
        m_ui.ComboStyles->setCurrentIndex(m_style.index);
    }
    m_style.apply(&m_window, m_ui.ComboStyles->currentText());
    m_appliedEarly = true;
}

void StylePicker::changeStyle()
{
    if (!std::exchange(m_appliedEarly, false))
        m_style.apply(&m_window, m_ui.ComboStyles->currentText());
    if (!m_startupChangeDone) {
        m_startupChangeDone = true;
        return; // the saved style, selected again: nothing new to store
    }
    emit storeRequested();
    MessageBox::notify(&m_window,
                       m_session.language != Language::Polish
                           ? QStringLiteral("After changing the style, the application will close. Please restart the application.")
                           : QStringLiteral("Po zmianie stylu nastąpi zamknięcie aplikacji. Uruchom aplikację ponownie."),
                       [guard = QPointer<StylePicker>(this)] {
                           if (guard)
                               emit guard->exitRequested();
                       });
}
