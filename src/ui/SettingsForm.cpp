#include "ui/SettingsForm.h"
#include "ui_MainWindow.h"

#include "app/SessionState.h"
#include "cloud/NumberText.h"
#include "ui/InterfaceLanguage.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"

using namespace UnitSettingsFields;

namespace {

Bilingual withoutColon(Bilingual text)
{
    for (QString* t : {&text.pl, &text.en}) {
        *t = t->trimmed();
        if (t->endsWith(u':'))
            t->chop(1);
    }
    return text;
}

} // namespace

// An edit as the user sees it named: a fan level by its row's mode and its column, any other by its caption.
Bilingual SettingsForm::editName(const QString& object) const
{
    for (int m = 0; m < 8; ++m)
        for (bool supply : {true, false})
            if (object == fanObject(m, supply)) {
                const Bilingual mode = withoutColon(InterfaceLanguage::formText(control<QLabel>(QStringLiteral("LabelMode%1").arg(m + 1))));
                const Bilingual column = withoutColon(
                    InterfaceLanguage::formText(supply ? m_ui.LabelNawHead : m_ui.LabelWywHead));
                return mode + Bilingual{QStringLiteral(" / "), QStringLiteral(" / ")} + column;
            }
    const QString caption = SettingsForm::caption(object);
    return {caption, caption};
}

SettingsForm::SettingsForm(Ui::MainWindow& ui, QWidget& window, const SessionState& session, QObject* parent)
    : QObject(parent), m_ui(ui), m_window(window), m_session(session)
{
    // Each numeric edit keeps its range when it loses the focus, and says so when it replaced what
    // was typed (a silent change would go unnoticed until the unit does something else).
    for (QLineEdit* e : m_ui.TabItem2->findChildren<QLineEdit*>()) {
        // An edit without a range is left unconnected, so its text stays as typed.
        if (const auto range = Limits::rangeFor(e->objectName()))
            connect(e, &QLineEdit::editingFinished, this, [this, e, r = *range] {
                const QString typed = e->text();
                const QString kept = Limits::checked(typed, r);
                e->setText(kept);
                const auto number = NumberText::toInt(typed.trimmed());
                // Judged on what was typed, not by comparing the two texts, so a mere change of
                // spelling, such as dropped blanks, is not reported. With a range of 10 to 30, 30
                // passes silently, while 31 or "abc" emits the signal with the text that took its
                // place.
                if (!number || *number < r.min || *number > r.max) {
                    const Bilingual name = editName(e->objectName());
                    emit valueReplaced({QStringLiteral("%1: dozwolone %2–%3 — wpisano %4.").arg(name.pl).arg(r.min).arg(r.max).arg(kept),
                                        QStringLiteral("%1: allowed %2–%3 — set to %4.").arg(name.en).arg(r.min).arg(r.max).arg(kept)});
                }
            });
    }
    showRanges();
    for (const Dependents& d : dependents())
        connect(control<QCheckBox>(d.checkBox), &QCheckBox::toggled, this, &SettingsForm::updateDependents);
    // toggled reports changes only, so the edits are matched to the boxes' first state here.
    updateDependents();
}

// The index is mutable because const methods such as readSettingsTab() may be the first to need
// it. It holds plain pointers taken at that first call: a widget created later is not found, and
// one that is indexed must not be deleted while the form is in use.
template <typename T>
T* SettingsForm::control(const QString& name) const
{
    // Looked up once: the form reads and fills some 150 controls at every save and report.
    if (m_controls.isEmpty())
        for (QWidget* w : m_window.findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !m_controls.contains(w->objectName()))
                m_controls.insert(w->objectName(), w); // the first of a name, as findChild() finds it
    // A wrong name and a wrong type both give null here. Callers use the result unchecked, so a
    // control renamed in the window needs its name changed in the tables too.
    T* w = qobject_cast<T*>(m_controls.value(name));
    Q_ASSERT_X(w, "SettingsForm::control", qPrintable(name));
    return w;
}

void SettingsForm::selectClamped(QComboBox* list, int index)
{
    // A reported number outside the list selects its nearest item, marked: a list with no item
    // selected would be sent as "-1".
    const int chosen = qBound(0, index, list->count() - 1);
    const bool clamped = chosen != index;
    list->setCurrentIndex(chosen);
    // Only a change of the mark is painted: a style sheet set again re-polishes the list for nothing.
    if (list->property("clamped").toBool() == clamped && (clamped || list->styleSheet().isEmpty()))
        return;
    list->setProperty("clamped", clamped);
    InterfaceLanguage::setToolTip(list, clamped ? std::optional<Bilingual>{{QStringLiteral("Centrala zgłosiła wartość spoza listy (%1); pokazano najbliższą.").arg(index),
                                                                           QStringLiteral("The unit reported a value outside the list (%1); the nearest is shown.").arg(index)}}
                                                : std::nullopt);
    list->setStyleSheet(clamped ? QStringLiteral("color: #e0a030;") : QString());
}

void SettingsForm::showRanges()
{
    for (QLineEdit* e : m_ui.TabItem2->findChildren<QLineEdit*>())
        if (const auto r = Limits::rangeFor(e->objectName()))
            InterfaceLanguage::setToolTip(e, Bilingual{QStringLiteral("Dozwolone %1–%2 (poza zakresem: %3)").arg(r->min).arg(r->max).arg(r->replacement),
                                                       QStringLiteral("Allowed %1–%2 (outside: %3)").arg(r->min).arg(r->max).arg(r->replacement)});
}

QString SettingsForm::caption(const QString& objectName)
{
    for (const Text& t : texts())
        if (objectName == QLatin1String(t.object))
            return QString::fromUtf8(t.caption);
    return objectName;
}

// Goes over all the boxes, not just the one toggled, so the constructor and loadSettingsTab() can
// call it too.
void SettingsForm::updateDependents()
{
    for (const Dependents& d : dependents()) {
        const bool on = control<QCheckBox>(d.checkBox)->isChecked();
        for (const QString& edit : d.edits)
            control<QLineEdit>(edit)->setEnabled(on);
    }
}

void SettingsForm::loadSettingsTab(const UnitSettings& s)
{
    for (const Text& t : texts())
        control<QLineEdit>(t.object)->setText(s.*t.member);
    for (int m = 0; m < 8; ++m) {
        control<QLineEdit>(fanObject(m, true))->setText(s.fanSupply[static_cast<size_t>(m)]);
        control<QLineEdit>(fanObject(m, false))->setText(s.fanExtract[static_cast<size_t>(m)]);
    }
    for (const Flag& f : settingsFlags())
        control<QAbstractButton>(f.object)->setChecked(s.*f.member);
    if (!s.radioServer1)
        m_ui.RadioServer2->setChecked(true);
    for (const Index& i : settingsIndexes())
        selectClamped(control<QComboBox>(i.object), s.*i.member);
    for (int r = 0; r < 8; ++r) {
        const ScheduleRow& row = s.schedule[static_cast<size_t>(r)];
        control<QCheckBox>(scheduleCheckBox(r))->setChecked(row.active);
        selectClamped(control<QComboBox>(scheduleCombo(r, "ON")), row.onHour);
        selectClamped(control<QComboBox>(scheduleCombo(r, "OFF")), row.offHour);
        selectClamped(control<QComboBox>(scheduleCombo(r, "MODE")), row.mode);
        selectClamped(control<QComboBox>(scheduleCombo(r, "REL")), row.output);
    }
    InterfaceLanguage::setText(m_ui.LabelJesliwiecej, {ParamRecord::summerLabel(s.summerTemp, false), ParamRecord::summerLabel(s.summerTemp, true)});
    updateDependents();
}

// Nothing is validated here: texts are copied as they stand, and a list with no selection reads as
// -1. Reporting a bad field is left to ParamRecord::encode() when the settings are sent.
UnitSettings SettingsForm::readSettingsTab() const
{
    UnitSettings s;
    s.modeIndex = m_ui.ComboRekuMode->currentIndex();
    s.bypass = m_ui.SwitchBypass->isChecked();
    s.autoBypass = m_ui.CheckBoxAutoBypass->isChecked();
    s.ozone = m_ui.SwitchOZON->isChecked();
    s.relay1 = m_ui.SwitchREL1->isChecked();
    s.relay2 = m_ui.SwitchREL2->isChecked();
    s.ssr1 = m_ui.SwitchSSR1->isChecked();
    s.ssr2 = m_ui.SwitchSSR2->isChecked();
    for (const Text& t : texts())
        s.*t.member = control<QLineEdit>(t.object)->text();
    for (int m = 0; m < 8; ++m) {
        s.fanSupply[static_cast<size_t>(m)] = control<QLineEdit>(fanObject(m, true))->text();
        s.fanExtract[static_cast<size_t>(m)] = control<QLineEdit>(fanObject(m, false))->text();
    }
    for (const Flag& f : settingsFlags())
        s.*f.member = control<QAbstractButton>(f.object)->isChecked();
    for (const Index& i : settingsIndexes())
        s.*i.member = control<QComboBox>(i.object)->currentIndex();
    for (int r = 0; r < 8; ++r) {
        ScheduleRow& row = s.schedule[static_cast<size_t>(r)];
        row.active = control<QCheckBox>(scheduleCheckBox(r))->isChecked();
        row.onHour = control<QComboBox>(scheduleCombo(r, "ON"))->currentIndex();
        row.offHour = control<QComboBox>(scheduleCombo(r, "OFF"))->currentIndex();
        row.mode = control<QComboBox>(scheduleCombo(r, "MODE"))->currentIndex();
        row.output = control<QComboBox>(scheduleCombo(r, "REL"))->currentIndex();
    }
    return s;
}

// Writes the ticks alone, so the rest of the form keeps what the user entered.
void SettingsForm::showScheduleActive(const UnitSettings& s)
{
    for (int r = 0; r < 8; ++r)
        control<QCheckBox>(scheduleCheckBox(r))->setChecked(s.schedule[static_cast<size_t>(r)].active);
}
