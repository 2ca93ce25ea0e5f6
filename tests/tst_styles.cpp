#include "app/Styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// The picture of a box in one state under a style sheet.
template <typename Box>
QImage render(const QString& sheet, bool checked, bool enabled)
{
    QWidget window;
    window.setStyleSheet(sheet);
    auto* layout = new QVBoxLayout(&window);
    auto* box = new Box(QStringLiteral("Przekaznik 1"), &window);
    layout->addWidget(box);
    box->setChecked(checked);
    box->setEnabled(enabled);
    window.resize(160, 40);
    window.ensurePolished();
    return window.grab().toImage();
}

// A push button's picture, enabled or not.
QImage renderButton(const QString& sheet, bool enabled)
{
    QWidget window;
    window.setStyleSheet(sheet);
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Zapisz"), &window);
    layout->addWidget(button);
    button->setEnabled(enabled);
    window.resize(160, 50);
    window.ensurePolished();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A control's picture with the keyboard focus on it or on a neighbour, in an active window.
template <typename Control>
QImage renderFocus(const QString& sheet, bool focused, const std::function<void(Control*)>& fill)
{
    QWidget window;
    window.setStyleSheet(sheet);
    auto* layout = new QVBoxLayout(&window);
    auto* control = new Control(&window);
    fill(control);
    auto* other = new QPushButton(QStringLiteral("Inny"), &window);
    layout->addWidget(control);
    layout->addWidget(other);
    window.resize(180, 90);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    // Reached by Tab, as the mark is drawn for the keyboard (a click shows none in some styles).
    QWidget* target = focused ? static_cast<QWidget*>(control) : other;
    (focused ? other : static_cast<QWidget*>(control))->setFocus();
    for (int press = 0; press < 3 && !target->hasFocus(); ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (!target->hasFocus())
        qWarning("the focus did not reach the control by Tab");
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How far apart two pictures of the same size are: the mean difference of a channel, 0..255.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

// Every shipped style shows a box's state: checked, unchecked and disabled each look different.
class TestStyles : public QObject
{
    Q_OBJECT
private slots:
    void statesAreDistinct_data()
    {
        QTest::addColumn<QString>("style");
        for (const QString& name : Styles::builtIn)
            QTest::newRow(qPrintable(name)) << name;
    }
    void statesAreDistinct()
    {
        QFETCH(QString, style);
        const Styles::Loaded loaded = Styles::load(QStringLiteral(VANTOREL_STYLES_DIR "/"), style);
        QVERIFY2(loaded.sheet, qPrintable(loaded.message));
        const QString sheet = *loaded.sheet;
        struct State
        {
            const char* name;
            bool checked;
            bool enabled;
        };
        const State states[] = {{"unchecked", false, true}, {"checked", true, true}, {"unchecked, disabled", false, false},
                                {"checked, disabled", true, false}};
        for (const auto& render : {&::render<QCheckBox>, &::render<QRadioButton>}) {
            QList<QImage> pictures;
            for (const State& s : states)
                pictures << render(sheet, s.checked, s.enabled);
            for (int a = 0; a < pictures.size(); ++a)
                for (int b = a + 1; b < pictures.size(); ++b)
                    QVERIFY2(pictures.at(a) != pictures.at(b),
                             qPrintable(QStringLiteral("%1 looks like %2").arg(QLatin1String(states[a].name), QLatin1String(states[b].name))));
        }
    }

    // The keyboard's place is seen in every style: a list, a button and a tab bar with the focus
    // differ from themselves without it as much as a button and its disabled self (an outline
    // of two pixels on a control of this size).
    void focusIsSeen_data() { statesAreDistinct_data(); }
    void focusIsSeen()
    {
        QFETCH(QString, style);
        const Styles::Loaded loaded = Styles::load(QStringLiteral(VANTOREL_STYLES_DIR "/"), style);
        QVERIFY2(loaded.sheet, qPrintable(loaded.message));
        const QString& sheet = *loaded.sheet;
        const auto list = [](QComboBox* c) { c->addItems({QStringLiteral("Wietrzenie"), QStringLiteral("Impreza")}); };
        const auto button = [](QPushButton* b) { b->setText(QStringLiteral("Wyloguj")); };
        const auto tabs = [](QTabBar* t) {
            t->addTab(QStringLiteral("REKUPERACJA"));
            t->addTab(QStringLiteral("USTAWIENIA"));
            t->setFocusPolicy(Qt::StrongFocus);
        };
        const std::pair<const char*, double> seen[] = {
            {"list", meanDifference(renderFocus<QComboBox>(sheet, true, list), renderFocus<QComboBox>(sheet, false, list))},
            {"button", meanDifference(renderFocus<QPushButton>(sheet, true, button), renderFocus<QPushButton>(sheet, false, button))},
            {"tab bar", meanDifference(renderFocus<QTabBar>(sheet, true, tabs), renderFocus<QTabBar>(sheet, false, tabs))},
        };
        for (const auto& [what, difference] : seen) {
            qInfo("%s: a %s with the focus differs by %.1f levels on average", qPrintable(style), what, difference);
            QVERIFY2(difference >= 4.0, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(difference)));
        }
    }

    // A button that cannot be pressed looks so, in every style: not a pixel of antialiasing apart,
    // a difference an eye sees (its face or its text fades).
    void disabledButtonsLookDisabled_data() { statesAreDistinct_data(); }
    void disabledButtonsLookDisabled()
    {
        QFETCH(QString, style);
        const Styles::Loaded loaded = Styles::load(QStringLiteral(VANTOREL_STYLES_DIR "/"), style);
        QVERIFY2(loaded.sheet, qPrintable(loaded.message));
        const double difference = meanDifference(renderButton(*loaded.sheet, true), renderButton(*loaded.sheet, false));
        qInfo("%s: enabled and disabled buttons differ by %.1f levels on average", qPrintable(style), difference);
        QVERIFY2(difference >= 4.0, qPrintable(QString::number(difference)));
    }
};

QTEST_MAIN(TestStyles)
#include "tst_styles.moc"
