#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "support/AppFixture.h"
#include "support/UnitSimProcess.h"
#include "ui/MessageBox.h"
#include "ui/PopupComboBox.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"
#include "unit/ParameterSaver.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// A click on the box itself: a check box reacts only there, not across its whole width.
void clickBox(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

QString defaultRecord()
{
    UnitSettings s;
    Limits::applyOutputConflict(s);
    return ParamRecord::encode(s).record;
}

// An account, its simulated unit and the app logged in to it.
struct Online
{
    explicit Online(const QStringList& unitFaults = {})
    {
        login = TestDb::uniqueLogin(QStringLiteral("tab"));
        db.createLoginAccount(login, QStringLiteral("pw"));
        unit = std::make_unique<UnitSimProcess>(login, 500, QStringList{QStringLiteral("--ack-delay"), QStringLiteral("1500")} + unitFaults);
        unit->waitForReports(1);
    }
    QString column(const char* name)
    {
        return db.value(QStringLiteral("SELECT %1 FROM re_parameters WHERE R_login = :l").arg(QLatin1String(name)),
                        {{QStringLiteral(":l"), login}})
            .toString();
    }
    TestDb db;
    QString login;
    std::unique_ptr<UnitSimProcess> unit;
};

} // namespace

class TestSettingsTab : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::setRecording(true); }

    // Every control the records carry is on the form, at its default.
    void formHoldsEveryControlAtItsDefault()
    {
        AppFixture f;
        MainWindow& w = *f.mainWindow();
        const UnitSettings s = w.settingsForm().readSettingsTab();
        QVERIFY(s == UnitSettings{});
        UnitSettings copy = s;
        Limits::applyOutputConflict(copy);
        QCOMPARE(ParamRecord::encode(copy).record, defaultRecord());
        QCOMPARE(f.main<QComboBox>("ComboBoxH1Mode")->count(), 9);
        QCOMPARE(f.main<QComboBox>("ComboBoxH8REL")->count(), 6);
        QCOMPARE(f.main<QComboBox>("ComboBoxH3OFF")->itemText(23), QStringLiteral("23"));
        QCOMPARE(f.text("LabelTryb1"), QStringLiteral("Wietrzenie"));
    }

    void checkBoxesGovernTheirEdits()
    {
        AppFixture f;
        auto* gwc = f.main<QCheckBox>("CheckboxGWC");
        QVERIFY(f.main<QLineEdit>("EditGwcPraca")->isEnabled());
        gwc->setChecked(false);
        for (const char* e : {"EditGwcPraca", "EditGwcStop", "EditGwctempLato", "EditGwcTempZima"})
            QVERIFY(!f.main<QLineEdit>(e)->isEnabled());
        QVERIFY(f.main<QLineEdit>("EditCO2proc")->isEnabled());
        // Loading a record does the same.
        UnitSettings s = f.mainWindow()->settingsForm().readSettingsTab();
        s.co2 = false;
        s.gwc = true;
        f.mainWindow()->settingsForm().loadSettingsTab(s);
        QVERIFY(!f.main<QLineEdit>("EditCO2Wywiew")->isEnabled());
        QVERIFY(f.main<QLineEdit>("EditGwcStop")->isEnabled());
    }

    // The ranges are the field-limits' own; what changes is that they are visible (the edit's
    // tooltip) and that a replaced value is said on the status line.
    void editsKeepTheirRangeWhenLeft_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said"); // empty: nothing replaced, nothing said
        QTest::newRow("CO2 abc") << "EditCO2proc" << "abc" << "1" << "Jesli CO2 > %: dozwolone 1–100 — wpisano 1.";
        QTest::newRow("defrost -25") << "EditTempRozmrazania" << "-25" << "5" << "SAID";
        // A fan level named as the screen names it: its row's mode and its column.
        QTest::newRow("fan 7") << "EditMode2Wyw" << "7" << "10" << "Impreza / Wyw: dozwolone 10–100 — wpisano 10.";
        QTest::newRow("fan 150") << "EditMode1Naw" << "150" << "10" << "Wietrzenie / Naw: dozwolone 10–100 — wpisano 10.";
        QTest::newRow("fan 050") << "EditMode1Naw" << "050" << "50" << "";
        QTest::newRow("summer threshold unchecked") << "EditSummerTemp" << "abc" << "abc" << "";
    }
    void editsKeepTheirRangeWhenLeft()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        AppFixture f;
        auto* e = f.mainWindow()->findChild<QLineEdit*>(edit);
        const QString before = f.text("Info_Label");
        e->clear();
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), shown);
        if (said == QLatin1String("SAID"))
            QVERIFY2(f.text("Info_Label").endsWith(QStringLiteral("dozwolone -20–30 — wpisano 5.")), qPrintable(f.text("Info_Label")));
        else if (!said.isEmpty())
            QCOMPARE(f.text("Info_Label"), said);
        else if (typed == shown || typed == QLatin1String("050"))
            QCOMPARE(f.text("Info_Label"), before);
        if (edit != QLatin1String("EditSummerTemp"))
            QVERIFY2(e->toolTip().startsWith(QLatin1String("Dozwolone ")), qPrintable(e->toolTip()));
    }

    // The user's settings travel to the unit and come back at the next login.
    void saveStoresTheRecordAndTheUnitReportsIt()
    {
        Online o;
        {
            AppFixture f;
            QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
            QSignalSpy storing(&f.services().saver(), &ParameterSaver::storing);
            f.main<QLineEdit>("EditMode1Naw")->setText(QStringLiteral("55"));
            f.main<QCheckBox>("CheckBoxPon")->setChecked(true);
            f.main<QComboBox>("ComboBoxH1ON")->setCurrentIndex(22); // 22-02: crosses midnight
            f.main<QComboBox>("ComboBoxH1OFF")->setCurrentIndex(2);
            QTest::mouseClick(f.main<QPushButton>("Button4"), Qt::LeftButton);
            QCOMPARE(MessageBox::takeRecorded(),
                     QStringList{QStringLiteral("Poniedziałek: zdezaktywowałem harmonogram, bo OFF musi być większe od ON. "
                                                "Blok nie może przechodzić przez 00:00.")});
            QVERIFY(!f.main<QCheckBox>("CheckBoxPon")->isChecked());
            QVERIFY(f.text("Info_Label").startsWith(QStringLiteral("Prosze Czekac. Zapisywanie Parametrow....")));
            QVERIFY(!f.main<QWidget>("GroupBox1")->isEnabled());
            QVERIFY(f.services().poll().isEnabled());
            // The language switched during the save: the result shows in the new one.
            f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(1);
            // Stored first, then taken by the unit: each said when it is true.
            QTRY_VERIFY_WITH_TIMEOUT(f.text("Info_Label").startsWith(QStringLiteral("Done. Waiting for the unit…")), 12000);
            QVERIFY(f.main<QWidget>("GroupBox1")->isEnabled());
            QVERIFY(f.main<QWidget>("ComboRekuMode")->isEnabled());
            QVERIFY(f.main<QWidget>("ComboRekuMode")->property("pending").toBool());
            QTRY_VERIFY_WITH_TIMEOUT(f.text("Info_Label").startsWith(QStringLiteral("The unit has taken the settings.")), 8000);
            QVERIFY(!f.main<QWidget>("ComboRekuMode")->property("pending").toBool());
            QCOMPARE(storing.count(), 1);
            const QString stored = o.column("Write_Param");
            QCOMPARE(stored, storing.at(0).at(1).toString());
            QCOMPARE(stored.mid(40, 4), QStringLiteral("055_"));
            QCOMPARE(stored.mid(36, 1), QStringLiteral("0")); // built before the language changed
            QVERIFY(stored.endsWith(QStringLiteral("_HR0160200_") + QStringLiteral("0000100_").repeated(7)));
            QTRY_VERIFY_WITH_TIMEOUT(o.column("Dev_param").mid(27, 3) == QLatin1String("055"), 8000);
        }
        MessageBox::takeRecorded();
        AppFixture again;
        QVERIFY(again.logInAndWait(o.login, QStringLiteral("pw")));
        QTRY_COMPARE(again.main<QLineEdit>("EditMode1Naw")->text(), QStringLiteral("55"));
    }

    // A text that is not a number names the field and leaves everything usable.
    void notANumberLeavesTheWindowUsable()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        const QString status = f.text("Info_Label");
        f.main<QLineEdit>("EditGrzalkaTemp")->setText(QStringLiteral("x5"));
        QTest::mouseClick(f.main<QPushButton>("Button4"), Qt::LeftButton);
        const QStringList shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QLatin1String("EditGrzalkaTemp")) && shown[0].contains(QLatin1String("x5")), qPrintable(shown[0]));
        QCOMPARE(f.text("Info_Label"), status);
        QVERIFY(f.main<QWidget>("GroupBox1")->isEnabled());
        QVERIFY(f.main<QWidget>("ComboRekuMode")->isEnabled());
        QVERIFY(f.services().poll().isEnabled() || f.services().poll().isPolling());
        QTest::qWait(800);
        QCOMPARE(o.column("Write_Param"), QString());
        QCOMPARE(f.services().saver().savesInFlight(), 0);
    }

    void modeListSavesWhenClosed()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        QSignalSpy storing(&f.services().saver(), &ParameterSaver::storing);
        auto* mode = f.mainWindow()->findChild<PopupComboBox*>(QStringLiteral("ComboRekuMode"));
        QTRY_COMPARE(mode->currentIndex(), 4); // the unit reports "1 Osoba"
        mode->showPopup();
        QVERIFY(!f.services().poll().isEnabled());
        mode->hidePopup(); // closed without choosing: still one save
        QTRY_COMPARE(storing.count(), 1);
        QCOMPARE(storing.at(0).at(1).toString().left(2), QStringLiteral("5_"));

        mode->showPopup();
        mode->setCurrentIndex(8);
        mode->hidePopup();
        QTRY_COMPARE(storing.count(), 2);
        QCOMPARE(storing.at(1).at(1).toString().left(2), QStringLiteral("9_"));
        QCOMPARE(f.text("LabelTryb1"), QStringLiteral("WYL"));
        // The unit takes it and reports the new mode.
        QTRY_COMPARE_WITH_TIMEOUT(mode->currentText(), QStringLiteral("WYL"), 10000);
        QTest::qWait(300);
        QCOMPARE(storing.count(), 2);
    }

    void bypassAndOutputs()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        QSignalSpy storing(&f.services().saver(), &ParameterSaver::storing);
        auto* bypass = f.main<QCheckBox>("SwitchBypass");
        auto* autoBypass = f.main<QCheckBox>("CheckBoxAutoBypass");

        // A report that ticks the automatic bypass sends nothing; the bypass is the unit's then.
        QString record = o.db.value(QStringLiteral("SELECT R_data FROM re_data WHERE R_login = :l"), {{QStringLiteral(":l"), o.login}}).toString();
        record[60] = u'1';
        f.mainWindow()->liveView().showPollResult(PollResult{record, std::nullopt, true, {}, false, std::nullopt});
        QVERIFY(autoBypass->isChecked());
        QVERIFY(!bypass->isEnabled());
        QTest::qWait(700);
        QCOMPARE(storing.count(), 0);

        // Unticking it by hand sends token 3 "0_" and gives the bypass back to the user.
        f.mainWindow()->liveView().showPollResult(PollResult{record, std::nullopt, true, {}, false, std::nullopt}); // as the unit still reports it
        clickBox(autoBypass);
        QTRY_COMPARE(storing.count(), 1);
        QCOMPARE(storing.at(0).at(1).toString().mid(4, 2), QStringLiteral("0_"));
        QTRY_VERIFY_WITH_TIMEOUT(f.main<QWidget>("GroupBox1")->isEnabled(), 15000);
        QVERIFY(bypass->isEnabled());

        // The bypass switched by hand is sent; while the unit has not taken it, the poll does not
        // switch it back.
        QTRY_VERIFY_WITH_TIMEOUT(f.main<QWidget>("GroupBox1")->isEnabled(), 15000);
        const bool wasOn = bypass->isChecked();
        clickBox(bypass);
        QTRY_COMPARE(storing.count(), 2);
        QCOMPARE(storing.at(1).at(1).toString().mid(2, 2), wasOn ? QStringLiteral("0_") : QStringLiteral("1_"));
        QVERIFY(bypass->property("pending").toBool());
        QTest::qWait(1200); // polls come and go
        QCOMPARE(bypass->isChecked(), !wasOn);

        // Ticking the automatic bypass by hand disables the switch and sends token 3 "1_".
        QTRY_VERIFY_WITH_TIMEOUT(f.main<QWidget>("GroupBox1")->isEnabled(), 15000);
        clickBox(autoBypass);
        QTRY_COMPARE(storing.count(), 3);
        QCOMPARE(storing.at(2).at(1).toString().mid(4, 2), QStringLiteral("1_"));
        QVERIFY(!bypass->isEnabledTo(f.main<QWidget>("GroupBox1")));

        // A screen reader's toggle (no mouse, no key) is the user's change too, and is sent.
        QTRY_VERIFY_WITH_TIMEOUT(f.main<QWidget>("GroupBox1")->isEnabled(), 15000);
        auto* ssr1 = f.main<QCheckBox>("SwitchSSR1");
        const bool ssrWasOn = ssr1->isChecked();
        QAccessible::queryAccessibleInterface(ssr1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(storing.count(), 4);
        QCOMPARE(storing.at(3).at(1).toString().mid(16, 2), ssrWasOn ? QStringLiteral("0_") : QStringLiteral("1_"));
        QTest::qWait(1200); // polls come and go: not switched back while the unit has not taken it
        QCOMPARE(ssr1->isChecked(), !ssrWasOn);

        // A relay carries the settings-tab edit that was not saved yet.
        QTRY_VERIFY_WITH_TIMEOUT(f.main<QWidget>("GroupBox1")->isEnabled(), 15000);
        f.main<QLineEdit>("EditMode2Naw")->setText(QStringLiteral("66"));
        clickBox(f.main<QCheckBox>("SwitchREL2"));
        QTRY_COMPARE(storing.count(), 5);
        const QString r = storing.at(4).at(1).toString();
        QCOMPARE(r.mid(14, 2), QStringLiteral("1_"));
        QCOMPARE(r.mid(48, 4), QStringLiteral("066_"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text("Info_Label"), QStringLiteral("Centrala przyjęła ustawienia."), 15000);
    }

    void filterReset()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        o.db.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000002000000000' WHERE R_login = :l"), {{QStringLiteral(":l"), o.login}});
        // Asked first: "no" changes nothing.
        const QString before = f.text("Info_Label");
        MessageBox::setNextAnswer(false);
        QTest::mouseClick(f.main<QPushButton>("Button3"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 1);
        QTest::qWait(300);
        QCOMPARE(f.text("Info_Label"), before);
        QCOMPARE(o.column("R_command"), QStringLiteral("0000002000000000"));
        MessageBox::setNextAnswer(true);
        QTest::mouseClick(f.main<QPushButton>("Button3"), Qt::LeftButton);
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Resetowanie Filtrow ......."));
        QTest::qWait(500); // the quick reset's "working" text stays readable
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Resetowanie Filtrow ......."));
        // Stored, and said taken too when the read-back already finds the unit has reset it.
        QTRY_VERIFY_WITH_TIMEOUT(f.text("Info_Label") == QLatin1String("Wykonano.")
                                     || f.text("Info_Label") == QStringLiteral("Wykonano. Centrala wyzerowała licznik filtrów."),
                                 12000);
        QTRY_COMPARE_WITH_TIMEOUT(f.text("LabelFilters"), QStringLiteral("100 %"), 8000);
        QCOMPARE(o.column("R_command"), QStringLiteral("0000002000000000")); // the other answer is kept
        // The old filters' trend goes with them.
        QTRY_COMPARE(f.text("LabelFilterForecast"), QStringLiteral("(za mało danych)"));
    }

    // The output-conflict rule switching the secondary heater off is said, not silent.
    void anOutputSwitchedOffByTheRuleIsSaid()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        f.main<QCheckBox>("CheckBoxGdyTrybON")->setChecked(true);
        f.main<QComboBox>("ComboBoxGdyTrybON")->setCurrentIndex(0);
        f.main<QCheckBox>("CheckBoxNagrzewnicaW")->setChecked(true);
        QStringList seen; // every text the status line shows
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (seen.isEmpty() || seen.last() != f.text("Info_Label"))
                seen << f.text("Info_Label");
        });
        watch.start(10);
        QTest::mouseClick(f.main<QPushButton>("Button4"), Qt::LeftButton);
        QVERIFY(!f.main<QCheckBox>("CheckBoxNagrzewnicaW")->isChecked());
        // The switched-off heater stays said with the outcome, to the end.
        QTRY_VERIFY2_WITH_TIMEOUT(!seen.isEmpty() && seen.last() == QStringLiteral("Centrala przyjęła ustawienia. Nagrzewnica wtórna wyłączona: jej wyjście jest przypisane do trybu."),
                                  qPrintable(seen.join(u'|')), 15000);
        QCOMPARE(f.main<QCheckBox>("CheckBoxNagrzewnicaW")->toolTip(), QStringLiteral("Nagrzewnica wtórna wyłączona: jej wyjście jest przypisane do trybu."));
        const QStringList stored = seen.filter(QStringLiteral("Wykonano. Czekam na centralę…"));
        QVERIFY2(!stored.isEmpty() && stored.first().contains(QStringLiteral("Nagrzewnica wtórna wyłączona")), qPrintable(seen.join(u'|')));
    }

    // A value replaced as the focus leaves for "Zapisz" stays said through the save, with its
    // outcome, in the language of the moment.
    void aReplacedValueIsSaidWithTheSave()
    {
        Online o;
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (seen.isEmpty() || seen.last() != f.text("Info_Label"))
                seen << f.text("Info_Label");
        });
        watch.start(10);
        auto* fan = f.main<QLineEdit>("EditMode1Naw");
        fan->setFocus();
        fan->selectAll();
        QTest::keyClicks(fan, QStringLiteral("150"));
        auto* save = f.main<QPushButton>("Button4");
        save->setFocus(); // as a click takes it: the edit is left, then pressed
        QTest::mouseClick(save, Qt::LeftButton);
        const QString note = QStringLiteral("Wietrzenie / Naw: dozwolone 10–100 — wpisano 10.");
        QTRY_VERIFY2_WITH_TIMEOUT(!seen.isEmpty() && seen.last() == QStringLiteral("Centrala przyjęła ustawienia. — ") + note,
                                  qPrintable(seen.join(u'|')), 15000);
        QVERIFY2(seen.filter(QStringLiteral("Zapisywanie")).value(0).endsWith(note), qPrintable(seen.join(u'|')));
        // Said, it is news no longer: the next save says only its own outcome.
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.text("Info_Label").contains(note) && f.text("Info_Label").startsWith(QStringLiteral("Centrala")), 15000);
    }

    // A reported list number outside its list selects the nearest item, marked; what is then sent
    // is a record of valid items.
    void reportedListNumberOutsideItsListIsClamped()
    {
        AppFixture f;
        UnitSettings s = f.mainWindow()->settingsForm().readSettingsTab();
        s.screenSaver = 7;
        s.schedule[0].mode = -1;
        f.mainWindow()->settingsForm().loadSettingsTab(s);
        auto* saver = f.main<QComboBox>("ComboBoxScreenSaver");
        QCOMPARE(saver->currentIndex(), saver->count() - 1);
        QVERIFY(saver->property("clamped").toBool());
        QCOMPARE(f.main<QComboBox>("ComboBoxH1Mode")->currentIndex(), 0);
        UnitSettings read = f.mainWindow()->settingsForm().readSettingsTab();
        QVERIFY(ParamRecord::encode(read).ok());
    }

    // The wheel over a list that has no focus changes nothing: over the mode list no mode is sent,
    // over the advanced panel the panel scrolls and the list under the pointer keeps its item.
    void wheelChangesNothingUnlessTheListIsFocused()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        auto wheel = [](QWidget* w) {
            QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        };
        auto* mode = f.main<QComboBox>("ComboRekuMode");
        const int before = mode->currentIndex();
        wheel(mode);
        QCOMPARE(mode->currentIndex(), before);

        f.main<QTabWidget>("TabControl1")->setCurrentIndex(1);
        auto* row = f.main<QComboBox>("ComboBoxH1Mode");
        auto* area = f.main<QScrollArea>("ScrollBoxZaawansowane");
        QVERIFY(area);
        const int item = row->currentIndex();
        const int scrolled = area->verticalScrollBar()->value();
        wheel(row);
        QCOMPARE(row->currentIndex(), item);
        QVERIFY(area->verticalScrollBar()->value() > scrolled);
        // The alert thresholds at the end of the same panel are guarded alike.
        auto* threshold = f.main<QSpinBox>("SpinAlertFilter");
        const int limit = threshold->value();
        wheel(threshold);
        QCOMPARE(threshold->value(), limit);

        // Focused by the user, the list takes the wheel.
        row->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(row->hasFocus());
        wheel(row);
        QVERIFY(row->currentIndex() != item);
    }

    // A unit that reports a list number no item has: the list shows its nearest item, marked.
    void reportedListNumberFromTheUnitIsClamped()
    {
        Online o({QStringLiteral("--bad-list-index")});
        AppFixture f;
        QVERIFY(f.logInAndWait(o.login, QStringLiteral("pw")));
        auto* summer = f.main<QComboBox>("ComboBoxSummerMode");
        QTRY_VERIFY(summer->property("clamped").toBool());
        QCOMPARE(summer->currentIndex(), summer->count() - 1);
    }

    // Logged out of one account and into another: the settings tab shows the second's reported
    // record, not the first's nor the first's unsaved edit, and "Zapisz" waits for it; the live
    // values, current, are not greyed.
    void anotherAccountsSettingsAreItsOwn()
    {
        Online first;
        Online second;
        AppFixture f;
        auto* save = f.main<QPushButton>("Button4");
        QVERIFY(f.logInAndWait(first.login, QStringLiteral("pw")));
        QTRY_VERIFY(save->isEnabled());
        f.main<QLineEdit>("EditMode1Naw")->setText(QStringLiteral("77")); // an edit never saved
        // The first account's view greyed: a stale report, then logged out.
        f.mainWindow()->liveView().showPollResult(PollResult{{}, std::nullopt, false, QStringLiteral("away"), true, std::nullopt});
        QVERIFY(f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        QTest::mouseClick(f.main<QPushButton>("ButtonLogout"), Qt::LeftButton);
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(f.logInAndWait(second.login, QStringLiteral("pw")));
        QTRY_VERIFY(save->isEnabled());
        UnitSettings reported;
        QVERIFY(ParamRecord::load(second.column("Dev_param"), reported));
        // Everything but the first field, the mode, which the live view sets from the unit's report.
        UnitSettings shown = f.mainWindow()->settingsForm().readSettingsTab();
        QCOMPARE(ParamRecord::encode(shown).record.section(u'_', 1), ParamRecord::encode(reported).record.section(u'_', 1));
        QVERIFY(f.main<QLineEdit>("EditMode1Naw")->text() != QStringLiteral("77"));
        QTRY_VERIFY(f.main<QWidget>("RectCon")->property("connected").toBool());
        QVERIFY(!f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        QVERIFY(f.main<QLabel>("LabelCzerpnia")->styleSheet().isEmpty());
    }

    void offlineSaveAsksForALogin()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QTest::mouseClick(f.main<QPushButton>("Button4"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded(), QStringList{QStringLiteral("Zaloguj się, aby wysłać ustawienia do centrali.")});
        QVERIFY(f.main<QWidget>("GroupBox1")->isEnabled());
    }
};

QTEST_MAIN(TestSettingsTab)
#include "tst_settingstab.moc"
