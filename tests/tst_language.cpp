#include "support/AppFixture.h"
#include "ui/InterfaceLanguage.h"
#include "ui/UpdateWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Every text a user can see in a window and its parts.
QStringList visibleTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->objectName() == QLatin1String("Info_Label"))
            continue; // the status line: messages keep their own two languages
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && w->objectName() != QLatin1String("ComboBoxLanguage"))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
    }
    return texts;
}

// Words only the Polish interface uses, and only the English one.
const QRegularExpression polish(QStringLiteral(
    "[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]|\\b(Filtry|Zapisz|Wentylator\\w*|Wilgotnosc|Cisnienie|Harmonogram|Ustawienia|USTAWIENIA|Zaawansowane|"
    "Tryb|Nawiew|Wywiew|Czerpnia|Wyrzut\\w*|Haslo|Wybierz|Skanuj|Konfiguruj|Rejestr\\w*|Anuluj|Wyloguj|Historia|Osob[ay]|Impreza|"
    "Wietrzenie|Kominek|Pusty|Okno|Przekaznik|Jezyk|Podswietlenie|Wygaszacz|Lato|Zima|Pon|Wto|Sro|Czw|Pia|Sob|Odzysk|Temperatury|"
    "Ostatnie|Powiadomienia|REKUPERACJA|WEJSCIA|Ukryj|Pokaz|Jesli|Aktualizacja|Nie Połaczono|Sygnał|Okres|Obrazy)\\b"));
const QRegularExpression english(QStringLiteral(
    "\\b(Filters|Save|Fans|Humidity|Pressure|Settings|SETTINGS|Advanced|Schedule|Supply|Extract|Intake|Exhaust|Recovery|History|"
    "Log out|Notifications|Party|Airing|Fireplace|Choose|Configure|Empty House|Relay|Language|Backlight|Summer|Winter|"
    "Mon|Tue|Wed|Thu|Fri|Sat|HEAT RECOVERY|INPUTS|Hide|If More Than|Not Connected|Period|Wi-Fi signal|images)\\b"));

QStringList offending(AppFixture& f, const QRegularExpression& words)
{
    QStringList found;
    for (QWidget* window : {static_cast<QWidget*>(f.loginWindow()), static_cast<QWidget*>(f.mainWindow()),
                            static_cast<QWidget*>(f.registrationWindow()), static_cast<QWidget*>(f.networksWindow()),
                            static_cast<QWidget*>(&f.app->updateWindow())})
        for (const QString& text : visibleTexts(window))
            if (text.contains(words))
                found << window->objectName() + QStringLiteral(": ") + text;
    return found;
}

// The change of language is told by events; the names made of several labels follow a turn later.
void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, even a failed one, so a test that stops while English is on doesn't
    // hand it to the next.
    void cleanup() { InterfaceLanguage::apply(Language::Polish); }

    // Choosing English changes every text of every window at once, and back again; values and
    // choices stay as they were.
    void wholeInterfaceSwitches()
    {
        AppFixture f;
        QVERIFY(!offending(f, polish).isEmpty()); // the check can see Polish
        QVERIFY2(offending(f, english).isEmpty(), qPrintable(offending(f, english).join(u'\n')));
        auto* mode = f.main<QComboBox>("ComboRekuMode");
        mode->setCurrentIndex(2);
        // Texts the program writes, not the form: they follow too.
        QTest::mouseClick(f.main<QPushButton>("Button13"), Qt::LeftButton); // the Wi-Fi fields shown: "Ukryj"
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);  // on without logging in: "Nie Połaczono"

        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(1);
        settle(); // the widgets built in code hear of it as an event
        QVERIFY2(offending(f, polish).isEmpty(), qPrintable(offending(f, polish).join(u'\n')));
        QVERIFY(!offending(f, english).isEmpty());
        QCOMPARE(mode->currentIndex(), 2);
        QCOMPARE(f.text("LabelTryb1"), mode->currentText()); // the mode's name in the new language
        QCOMPARE(f.main<QTabWidget>("TabControl1")->tabText(1), QStringLiteral("SETTINGS"));
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            f.mainWindow()->grab().save(dir + QStringLiteral("/main-english.png"));

        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(0);
        settle();
        QVERIFY2(offending(f, english).isEmpty(), qPrintable(offending(f, english).join(u'\n')));
        QCOMPARE(f.main<QTabWidget>("TabControl1")->tabText(1), QStringLiteral("USTAWIENIA"));
        QCOMPARE(f.main<QPushButton>("Button13")->text().remove(u'&'), QStringLiteral("Ukryj"));
    }

    // Qt's own texts (a question's buttons, the file dialog) and the numbers and dates speak the
    // interface's language, whatever the system's.
    void qtTextsAndNumbersFollow()
    {
        QLocale::setDefault(QLocale::c());
        InterfaceLanguage::apply(Language::Polish);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Tak"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Szukaj w:"));
        QCOMPARE(QLocale().toString(40.8, 'f', 1), QStringLiteral("40,8"));
        QCOMPARE(QLocale().toString(QDate(2027, 1, 3), QStringLiteral("d MMMM")), QStringLiteral("3 stycznia"));
        InterfaceLanguage::apply(Language::English);
        QMessageBox english;
        english.setStandardButtons(QMessageBox::Yes);
        QCOMPARE(english.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
        QCOMPARE(QLocale().toString(40.8, 'f', 1), QStringLiteral("40.8"));
    }

    // The choice is kept: the next start opens in English, before anything is shown.
    void choiceIsRemembered()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        {
            AppFixture f;
            f.settings.store().setValue(QStringLiteral("InterfaceLanguage"), 1);
            f.settings.store().sync();
            QFile::copy(f.dir.filePath(QStringLiteral("settings.ini")), ini);
        }
        InterfaceLanguage::apply(Language::Polish);
        AppFixture again(TestDb::config(), QStringLiteral(VANTOREL_STYLES_DIR "/"), ini);
        QCOMPARE(again.session().language, Language::English);
        settle();
        QVERIFY2(offending(again, polish).isEmpty(), qPrintable(offending(again, polish).join(u'\n')));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
