#include "app/Styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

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
};

QTEST_MAIN(TestStyles)
#include "tst_styles.moc"
