#include "support/AppFixture.h"
#include "ui/MessageBox.h"
#include "ui/UpdateWindow.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

// What Tab can reach in `window` now: enabled, shown, taking focus by Tab, in this window.
QList<QWidget*> reachable(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window) || w->focusProxy())
            continue;
        out << w;
    }
    return out;
}

QString nameOf(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// A name that says what the control is for: its own, its label's, or a button's caption. Not what
// a list or field holds (a screen reader falls back on that: "Airing" says nothing of a mode list).
bool isNamed(QWidget* w)
{
    if (!w->accessibleName().trimmed().isEmpty())
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return !button->text().trimmed().isEmpty();
    if (auto* bar = qobject_cast<QTabBar*>(w))
        return bar->count() > 0;
    const QList<QLabel*> labels = w->window()->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [w](QLabel* l) { return l->buddy() == w && !l->text().trimmed().isEmpty(); });
}

QString describe(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (QWidget* w : widgets)
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names.join(QStringLiteral(", "));
}

// Presses Tab from the first reachable control until focus comes back to it; what got focus, in order.
QList<QWidget*> walkTabOrder(QWidget* window)
{
    const QList<QWidget*> all = reachable(window);
    if (all.isEmpty())
        return {};
    QWidget* first = all.first();
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> seen;
    for (int i = 0; i < all.size() * 2 + 2; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now || (i > 0 && now == first))
            break;
        seen << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return seen;
}

struct Window
{
    const char* name;
    std::function<QWidget*(AppFixture&)> get;
};

const QList<Window> windows = {
    {"login", [](AppFixture& f) -> QWidget* { return f.loginWindow(); }},
    {"main", [](AppFixture& f) -> QWidget* { return f.mainWindow(); }},
    {"registration", [](AppFixture& f) -> QWidget* { return f.registrationWindow(); }},
    {"networks", [](AppFixture& f) -> QWidget* { return f.networksWindow(); }},
    {"update", [](AppFixture& f) -> QWidget* { return &f.app->updateWindow(); }},
};

// Each page of a window with tabs, one after the other; `check` runs on every one.
void forEachPage(QWidget* window, const std::function<void(const QString&)>& check)
{
    auto* tabs = window->findChild<QTabWidget*>();
    if (!tabs || tabs->window() != window) {
        check(QString());
        return;
    }
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        check(tabs->tabText(i));
    }
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    // A label beside a field that the form does not make its buddy is a fault of the form.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("is not its buddy in the form"))); }

    void initTestCase()
    {
        MessageBox::setRecording(true);
    }

    void keyboardAndNames_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("language");
        for (int i = 0; i < windows.size(); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Polish").arg(QLatin1String(windows.at(i).name)))) << i << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1, English").arg(QLatin1String(windows.at(i).name)))) << i << 1;
        }
    }

    // Tab reaches every enabled control of each window once, in reading order within each
    // group; every control a screen reader meets has a name, in the language shown.
    void keyboardAndNames()
    {
        QFETCH(int, window);
        QFETCH(int, language);
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton); // on without an account
        QTRY_VERIFY(f.mainWindow()->isVisible());
        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(language);
        QWidget* w = windows.at(window).get(f);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        forEachPage(w, [&](const QString& page) {
            const QList<QWidget*> all = reachable(w);
            const QList<QWidget*> walked = walkTabOrder(w);
            QSet<QWidget*> once(walked.begin(), walked.end());
            QVERIFY2(once.size() == walked.size(), qPrintable(page + QStringLiteral(": twice in ") + describe(walked)));
            QList<QWidget*> missed;
            for (QWidget* c : all) {
                // A group of radio buttons is one stop; the arrow keys move inside it.
                const auto inGroupReached = [&](QWidget* radio) {
                    return qobject_cast<QRadioButton*>(radio) && std::any_of(once.begin(), once.end(), [radio](QWidget* r) {
                               return qobject_cast<QRadioButton*>(r) && r->parentWidget() == radio->parentWidget();
                           });
                };
                if (!once.contains(c) && !inGroupReached(c))
                    missed << c;
            }
            QVERIFY2(missed.isEmpty(), qPrintable(page + QStringLiteral(": not reached: ") + describe(missed) + QStringLiteral(" in ") + describe(walked)));
            // Within one group, Tab never goes back up to a control wholly above the one before.
            for (int i = 1; i < walked.size(); ++i) {
                QWidget* a = walked.at(i - 1);
                QWidget* b = walked.at(i);
                if (a->parentWidget() != b->parentWidget())
                    continue;
                QVERIFY2(b->geometry().bottom() >= a->geometry().top(),
                         qPrintable(page + QStringLiteral(": back up from %1 to %2").arg(a->objectName(), b->objectName())));
            }
            if (qEnvironmentVariableIsSet("SHOW_NAMES"))
                for (QWidget* c : all)
                    qInfo("%s %s: %s [%s]", qPrintable(page), qPrintable(c->objectName()), qPrintable(nameOf(c)), qPrintable(c->accessibleName()));
            QList<QWidget*> unnamed;
            for (QWidget* c : all) {
                if (!isNamed(c) || nameOf(c).trimmed().isEmpty())
                    unnamed << c;
            }
            QVERIFY2(unnamed.isEmpty(), qPrintable(page + QStringLiteral(": no accessible name: ") + describe(unnamed)));
        });
    }

    // With a login remembered, the cursor starts in the password field and typing replaces the
    // remembered password: nothing typed is added to the login.
    void loginStartsAtThePassword()
    {
        AppFixture f;
        f.loginWindow()->hide();
        f.settings.set(Settings::Key::RLogin, QStringLiteral("owner"));
        f.secrets.write(Settings::name(Settings::Secret::RPassword), QStringLiteral("old"));
        f.loginWindow()->show();
        QApplication::setActiveWindow(f.loginWindow());
        QVERIFY(QTest::qWaitForWindowActive(f.loginWindow()));
        auto* password = f.login<QLineEdit>("EditUPassword");
        QTRY_COMPARE(password->text(), QStringLiteral("old"));
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
        QCOMPARE(password->text(), QStringLiteral("new"));
        QCOMPARE(f.login<QLineEdit>("EditULogin")->text(), QStringLiteral("owner"));

        // Nothing remembered: the login comes first.
        f.loginWindow()->hide();
        f.settings.set(Settings::Key::RLogin, QString());
        f.loginWindow()->show();
        QCOMPARE(f.loginWindow()->focusWidget(), f.login<QLineEdit>("EditULogin"));
    }

    // Escape closes what works as a dialog; Enter presses its default button when it can be
    // pressed; the main buttons have mnemonics, one letter each.
    void keys()
    {
        AppFixture f;
        for (QWidget* dialog : {static_cast<QWidget*>(f.networksWindow()), static_cast<QWidget*>(&f.app->updateWindow())}) {
            dialog->show();
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY2(!dialog->isVisible(), dialog->metaObject()->className());
        }
        // In the registration window Escape is Cancel: back to the login window, the program goes on.
        QTest::mouseClick(f.login<QPushButton>("Button4"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(f.registrationWindow()));
        QTest::keyClick(f.registrationWindow(), Qt::Key_Escape);
        QTRY_VERIFY(!f.registrationWindow()->isVisible());
        QVERIFY(f.loginWindow()->isVisible());

        RegistrationWindow* registration = f.registrationWindow();
        registration->show();
        QApplication::setActiveWindow(registration);
        QVERIFY(QTest::qWaitForWindowActive(registration));
        auto* registerButton = registration->findChild<QPushButton*>(QStringLiteral("ButtonRegister"));
        QSignalSpy pressed(registerButton, &QPushButton::clicked);
        auto* login = registration->findChild<QLineEdit*>(QStringLiteral("EditLogin"));
        login->setFocus();
        registerButton->setEnabled(false);
        QTest::keyClick(login, Qt::Key_Return);
        QCOMPARE(pressed.size(), 0); // not while it cannot be pressed
        registerButton->setEnabled(true);
        QTest::keyClick(login, Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);

        for (QWidget* window : {static_cast<QWidget*>(f.loginWindow()), static_cast<QWidget*>(f.mainWindow())}) {
            QSet<QChar> letters;
            int withMnemonic = 0;
            for (auto* b : window->findChildren<QPushButton*>()) {
                const qsizetype amp = b->text().indexOf(u'&');
                if (amp < 0 || amp + 1 >= b->text().size())
                    continue;
                ++withMnemonic;
                const QChar letter = b->text().at(amp + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(b->objectName()));
                letters.insert(letter);
            }
            QVERIFY(withMnemonic >= 2);
        }

        // What only a colour shows is said in words too: the connection light, the amber of a
        // choice the unit has not taken yet.
        f.mainWindow()->liveView().setConnected(false);
        QCOMPARE(f.main<QFrame>("RectCon")->accessibleDescription(), QStringLiteral("Nie Połaczono"));
        f.mainWindow()->liveView().setConnected(true);
        QCOMPARE(f.main<QFrame>("RectCon")->accessibleDescription(), QStringLiteral("Połaczono"));
        f.mainWindow()->liveView().holdUserChoice(true);
        QCOMPARE(f.main<QComboBox>("ComboRekuMode")->accessibleDescription(), QStringLiteral("Czeka na centralę"));
        f.mainWindow()->liveView().holdUserChoice(false);
        QVERIFY(f.main<QComboBox>("ComboRekuMode")->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
