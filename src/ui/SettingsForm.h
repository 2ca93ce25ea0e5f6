#pragma once

#include "base/Bilingual.h"
#include "unit/UnitSettings.h"

#include <QHash>
#include <QObject>

namespace Ui { class MainWindow; }
class QComboBox;
class QWidget;
struct SessionState;

// The controls that hold the unit's settings, bound to the plain settings structure: each
// numeric edit keeps its range, each check box enables its edits. The settings tab holds most
// of them; the mode list and the switches of the first tab belong to it as well.
class SettingsForm : public QObject
{
    Q_OBJECT
public:
    SettingsForm(Ui::MainWindow& ui, QWidget& window, const SessionState& session, QObject* parent = nullptr);

    void loadSettingsTab(const UnitSettings& s);
    UnitSettings readSettingsTab() const;
    // Ticks each schedule row as the schedule check left it.
    void showScheduleActive(const UnitSettings& s);

    // The caption of an edit for messages ("Temp. Nagrzewnicy"), else its object name.
    static QString caption(const QString& objectName);
    // Each checked edit's range in its tooltip, in the language of the moment.
    void showRanges();
    Bilingual editName(const QString& object) const;

signals:
    // A value the user typed was outside its edit's range (or no number) and was replaced.
    void valueReplaced(const Bilingual& said);

private:
    void updateDependents();
    void selectClamped(QComboBox* list, int index);
    template <typename T>
    T* control(const QString& name) const;
    template <typename T>
    T* control(const char* name) const { return control<T>(QString::fromLatin1(name)); }
    mutable QHash<QString, QWidget*> m_controls; // by object name

    Ui::MainWindow& m_ui;
    QWidget& m_window;
    const SessionState& m_session;
};
