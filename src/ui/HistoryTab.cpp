/*
 * Draws the stored samples of a chosen period as three charts and writes the same period to a CSV
 * file. Data moves one way: refresh() asks the store for the range, the store's callback hands
 * samples and bucket size to draw(), and draw() rebuilds series and axes from the metric table.
 * Showing the tab, choosing another range, a language change and newly appended samples all lead
 * to refresh(), which lets one read run at a time. Text is set by retranslate() and again by
 * draw(), so the constructor leaves it out. The "metric" property on each series links it back to
 * its table row.
 */
#include "ui/HistoryTab.h"

#include "history/HistoryStore.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/FileDialog.h"
#include "ui/InterfaceLanguage.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <optional>

#include <cmath>

// One row of the table that drives the charts: draw() picks the rows of each chart, and everything
// about a line (place, side, colour, source field, text) comes from here. Rows that share a chart
// and a side also have to share a unit, because draw() keeps one unit and one percent flag for
// each axis.
struct HistoryTab::Metric
{
    // Also stored on every series as its "metric" property, so it has to be unique among the rows.
    QString key;
    int chart;
    bool rightAxis;
    QColor color;
    // A pointer to the sample's member, so one splitting routine serves all metrics. An empty
    // optional means the value was not reported.
    std::optional<double> HistorySample::*field;
    const char* label; // translated when shown
    const char* unit;
    // Counted afresh by each draw(); while drawing, a count above zero also tells that the metric
    // already has its legend entry.
    int pieces = 0;
};

namespace {

// The ranges of the list, in seconds.
constexpr qint64 rangeSeconds[] = {24 * 3600, 7 * 24 * 3600, 30 * 24 * 3600, 365 * 24 * 3600};
// Handed to the store with each range request as its point limit; the bucket size that comes back
// is what the gap rule is scaled by.
constexpr int maxPoints = 1500;

// Points further apart than this were not polled in between: the line breaks.
qint64 gapSeconds(qint64 bucket, bool hourly)
{
    // Three buckets, but at least five minutes: a 60 s bucket gives max(180, 300) = 300 s, a 600 s
    // bucket gives 1800 s.
    const qint64 polled = std::max<qint64>(3 * bucket, 300);
    // Hourly samples lie 3600 s apart, so the five-minute floor would break the line at each of
    // them. With 9000 s (two and a half hours) one missing hour still joins, two missing hours
    // break.
    return hourly ? std::max<qint64>(polled, 9000) : polled;
}

// The samples' values of one field as line pieces: a piece ends where the value is missing or
// where nothing was polled for longer than the gap.
std::vector<QList<QPointF>> splitIntoPieces(const std::vector<HistorySample>& samples, std::optional<double> HistorySample::*field,
                                   qint64 bucketSeconds)
{
    // Each inner list becomes a line series of its own in draw(). A list is created only when
    // there is a point to put in it, so no piece is ever empty, and samples without any value give
    // no pieces at all.
    std::vector<QList<QPointF>> out;
    bool open = false;
    qint64 previous = 0;
    bool previousHourly = false;
    for (const HistorySample& s : samples) {
        const std::optional<double>& value = s.*field;
        const qint64 t = s.timeUtc.toSecsSinceEpoch();
        if (!value) {
            open = false; // not reported: a gap, not a zero
            continue;
        }
        // The wider hourly limit applies if either neighbour is hourly, so the line does not break
        // where hourly samples meet finer ones. For example, with a 60 s bucket a step of 3600 s
        // joins next to an hourly sample but breaks between two others.
        if (!open || t - previous > gapSeconds(bucketSeconds, previousHourly || s.hourly)) {
            out.emplace_back();
            open = true;
        }
        // The chart's time axis counts in milliseconds, while the gap test above works in seconds.
        out.back().append(QPointF(double(s.timeUtc.toMSecsSinceEpoch()), *value));
        previous = t;
        previousHourly = s.hourly;
    }
    return out;
}

} // namespace

HistoryTab::HistoryTab(HistoryStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("TabHistory"));
    // The order of the rows is the order in which lines are drawn, listed in the legend and read
    // out in the accessible description. The labels are only marked for translation here; tr() is
    // applied when they are shown.
    m_metrics = {
        {QStringLiteral("intake"), 0, false, QColor(0x1f, 0x77, 0xb4), &HistorySample::intake, QT_TR_NOOP("Czerpnia"), "°C"},
        {QStringLiteral("supply"), 0, false, QColor(0x2c, 0xa0, 0x2c), &HistorySample::supply, QT_TR_NOOP("Nawiew"), "°C"},
        {QStringLiteral("extract"), 0, false, QColor(0xd6, 0x27, 0x28), &HistorySample::extract, QT_TR_NOOP("Wywiew"), "°C"},
        {QStringLiteral("exhaust"), 0, false, QColor(0x94, 0x67, 0xbd), &HistorySample::exhaust, QT_TR_NOOP("Wyrzutnia"), "°C"},
        {QStringLiteral("recovery"), 0, true, QColor(0xff, 0x7f, 0x0e), &HistorySample::recovery, QT_TR_NOOP("Odzysk"), "%"},
        {QStringLiteral("fanIn"), 1, false, QColor(0x17, 0xbe, 0xcf), &HistorySample::fanIn, QT_TR_NOOP("Wentylator nawiewu"), "%"},
        {QStringLiteral("fanOut"), 1, false, QColor(0x8c, 0x56, 0x4b), &HistorySample::fanOut, QT_TR_NOOP("Wentylator wywiewu"), "%"},
        {QStringLiteral("humidity"), 2, false, QColor(0x1f, 0x77, 0xb4), &HistorySample::humidity, QT_TR_NOOP("Wilgotność"), "%"},
        {QStringLiteral("pressure"), 2, true, QColor(0xe3, 0x77, 0xc2), &HistorySample::pressure, QT_TR_NOOP("Ciśnienie"), "hPa"},
    };

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("LabelHistoryRange"));
    m_range = new QComboBox(this);
    m_range->setObjectName(QStringLiteral("ComboHistoryRange"));
    m_rangeLabel->setBuddy(m_range);
    AccessibleInterfaces::setLabels(m_range, {m_rangeLabel}); // a list box is heard by its labels
    // Four empty entries, named by retranslate(). Their number and order have to match both the
    // names there and the entries of rangeSeconds, since the index is the only link between them.
    m_range->addItems({QString(), QString(), QString(), QString()});
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("ButtonHistoryExport"));
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("LabelHistoryReadout"));
    m_readout->setMinimumWidth(300);
    bar->addWidget(m_rangeLabel);
    bar->addWidget(m_range);
    bar->addWidget(m_readout, 1);
    bar->addWidget(m_export);
    layout->addLayout(bar);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("LabelHistoryEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    for (int i = 0; i < 3; ++i) {
        auto* view = new QChartView(new QChart, this);
        view->setObjectName(QStringLiteral("ChartHistory%1").arg(i + 1));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(150);
        view->chart()->setMargins(QMargins(4, 4, 4, 4));
        view->chart()->legend()->setAlignment(Qt::AlignTop);
        layout->addWidget(view, 1);
        m_views.push_back(view);
    }
    // Fills in all texts before the signals are connected. The tab is not visible yet, so this
    // does not start a read.
    retranslate();

    connect(m_range, &QComboBox::currentIndexChanged, this, &HistoryTab::refresh);
    connect(m_export, &QPushButton::clicked, this, &HistoryTab::exportRange);
    // New samples show within a few seconds while the tab is open, without redrawing on every poll.
    connect(&m_store, &HistoryStore::appended, this, [this] {
        // The timer is invalid until the first refresh, and that counts as due. A hidden tab
        // ignores new samples, because showEvent() reads the range again anyway.
        if (isVisible() && (!m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() > 10000))
            refresh();
    });
}

// Defined here because Metric is complete only in this source file, and destroying the vector of
// metrics needs the complete type.
HistoryTab::~HistoryTab() = default;

// Sets every text that does not depend on samples, then has the charts redrawn if they can be
// seen. It runs once from the constructor and again on each language change.
void HistoryTab::retranslate()
{
    // Renaming entries must not look like the user choosing another range, so the list's signals
    // are held back until this method returns.
    const QSignalBlocker block(m_range);
    m_range->setItemText(0, tr("Ostatnie 24 h"));
    m_range->setItemText(1, tr("Ostatnie 7 dni"));
    m_range->setItemText(2, tr("Ostatnie 30 dni"));
    m_range->setItemText(3, tr("Ostatni rok"));
    m_rangeLabel->setText(tr("Okres:"));
    m_export->setText(tr("Eksportuj CSV…"));
    m_empty->setText(tr("Brak historii w tym okresie: zapisuje się podczas pracy programu."));
    const QString titles[] = {tr("Temperatury i odzysk"), tr("Wentylatory"), tr("Wilgotność i ciśnienie")};
    for (size_t i = 0; i < m_views.size(); ++i) {
        m_views[i]->chart()->setTitle(titles[i]);
        m_views[i]->setAccessibleName(tr("Wykres: %1").arg(titles[i]));
    }
    // Series already drawn are renamed in place through their "metric" property. All pieces of a
    // broken line carry the same key, so each of them gets the new name.
    for (QChartView* view : m_views)
        for (QAbstractSeries* series : view->chart()->series())
            for (const Metric& m : m_metrics)
                if (series->property("metric").toString() == m.key)
                    series->setName(tr(m.label));
    m_readout->clear(); // said in the other language; the next hover says it again
    // A hidden tab can wait: showEvent() redraws it in the new language.
    if (isVisible())
        refresh(); // the charts' descriptions, in the new language
}

void HistoryTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HistoryTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

QDateTime HistoryTab::rangeEndUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

QDateTime HistoryTab::rangeStartUtc() const
{
    // An empty selection has index -1; it is clamped to 0 and means the last 24 hours, so the
    // array is never read out of bounds.
    const int index = std::clamp(m_range->currentIndex(), 0, 3);
    // The range is measured back from the present moment, so it moves forward with every call.
    // Callers that need one fixed range keep the result, as exportRange() does.
    return rangeEndUtc().addSecs(-rangeSeconds[index]);
}

// Starts a read unless one is still running. Any number of requests during a read are merged into
// one further read, so quick changes of the range do not pile up.
void HistoryTab::refresh()
{
    if (m_refreshing) {
        m_refreshAgain = true; // the range or the data changed meanwhile: read once more after this
        return;
    }
    m_refreshing = true;
    m_refreshAgain = false;
    // Counted from the request, not from the drawing, so the ten-second pause for new samples
    // includes the time the read takes.
    m_sinceRefresh.start();
    m_store.range(rangeStartUtc(), rangeEndUtc(), maxPoints, this, [this](const HistoryStore::Samples& samples, qint64 bucket) {
        m_refreshing = false;
        // These samples may belong to a range that is no longer selected, so they are dropped.
        // m_refreshing is already false here, otherwise the new call would only set the flag
        // again. refreshed() is emitted just for the read that gets drawn.
        if (m_refreshAgain) {
            refresh();
            return;
        }
        draw(samples, bucket);
        emit refreshed();
    });
}

// Gives 0 for a known metric that has not been drawn or has no values, and -1 for an unknown key.
int HistoryTab::pieces(const QString& metric) const
{
    for (const Metric& m : m_metrics)
        if (m.key == metric)
            return m.pieces;
    return -1;
}

// Rebuilds all three charts from nothing. For each one the old series and axes go first, then come
// the time axis and theme, the lines of its metrics, and last the value ranges, which need the
// lows and highs collected while the lines were added.
void HistoryTab::draw(const std::vector<HistorySample>& samples, qint64 bucketSeconds)
{
    m_empty->setVisible(samples.empty());
    const QDateTime from = rangeStartUtc();
    const QDateTime to = rangeEndUtc();
    m_drawnFrom = from;
    const bool shortRange = from.secsTo(to) <= 24 * 3600;
    for (size_t c = 0; c < m_views.size(); ++c) {
        QChart* chart = m_views[c]->chart();
        // The chart deletes its series here. The axes go afterwards, when no series is attached to
        // them any more.
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis); // the chart lets go of it: it is ours to delete
            delete axis;
        }
        auto* time = new QDateTimeAxis;
        time->setLabelsColor(palette().color(QPalette::WindowText));
        time->setFormat(shortRange ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM"));
        time->setRange(from.toLocalTime(), to.toLocalTime());
        chart->addAxis(time, Qt::AlignBottom);
        // The chart in the window's colours (a dark style gets a dark chart).
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        // Setting a theme replaces the chart's brushes and colours, so it comes before the
        // window's own brushes below and before the lines get their pens.
        chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        chart->setLocale(InterfaceLanguage::locale()); // "1010,5" in Polish
        chart->setLocalizeNumbers(true);
        chart->setBackgroundBrush(palette().brush(QPalette::Window));
        chart->setTitleBrush(palette().brush(QPalette::WindowText));
        chart->legend()->setLabelColor(palette().color(QPalette::WindowText));
        // Index 0 is the left axis and 1 the right. The right one is created only when a metric of
        // this chart asks for it, so it may stay null.
        QValueAxis* axes[2] = {new QValueAxis, nullptr};
        chart->addAxis(axes[0], Qt::AlignLeft);
        // Starting values that any real reading replaces. If low is still above high after the
        // loop, that side had no points.
        double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
        QStringList latest; // what a screen reader hears of the chart: each line's last value
        bool percent[2] = {false, false};
        QString units[2];
        for (Metric& m : m_metrics) {
            if (m.chart != int(c))
                continue;
            m.pieces = 0;
            std::optional<QPointF> last;
            const int side = m.rightAxis ? 1 : 0;
            percent[side] = qstrcmp(m.unit, "%") == 0;
            units[side] = QString::fromUtf8(m.unit);
            if (side == 1 && !axes[1]) {
                axes[1] = new QValueAxis;
                chart->addAxis(axes[1], Qt::AlignRight);
            }
            for (const QList<QPointF>& points : splitIntoPieces(samples, m.field, bucketSeconds)) {
                // Filled before it joins the chart: one redraw, not one a point.
                auto* piece = new QLineSeries;
                // The list is handed over whole, as milliseconds and values.
                piece->replace(points);
                piece->setProperty("metric", m.key);
                piece->setName(tr(m.label));
                // Thicker than the grid, in a colour of its own: no line reads as a grid line.
                QPen pen(m.color);
                pen.setWidthF(2.0);
                piece->setPen(pen);
                // The series has to be in the chart before it can be attached to the chart's axes.
                chart->addSeries(piece);
                piece->attachAxis(time);
                piece->attachAxis(axes[side]);
                // A metric broken into five pieces is five series and would fill five legend
                // entries; all but the first are hidden.
                if (m.pieces > 0)
                    for (QLegendMarker* marker : chart->legend()->markers(piece))
                        marker->setVisible(false); // one legend entry a metric
                // The label is captured untranslated and goes through tr() on each hover, so the
                // read-out follows the current language. The pointer stays valid because it points
                // to a string literal.
                connect(piece, &QLineSeries::hovered, this,
                        [this, label = m.label, unit = QString::fromUtf8(m.unit)](const QPointF& point, bool state) {
                            if (state)
                                showReadout(point, tr(label), unit);
                        });
                ++m.pieces;
                // Overwritten by each piece in turn, so after the loop it holds the final point of
                // the final piece.
                if (!points.isEmpty())
                    last = points.constLast();
                for (const QPointF& p : points) {
                    low[side] = std::min(low[side], p.y());
                    high[side] = std::max(high[side], p.y());
                }
            }
            if (last)
                latest << tr("%1: ostatnio %2 %3 (%4)")
                              .arg(tr(m.label), InterfaceLanguage::locale().toString(last->y(), 'f', 1), QString::fromUtf8(m.unit),
                                   InterfaceLanguage::locale().toString(QDateTime::fromMSecsSinceEpoch(qint64(last->x())),
                                                                        QStringLiteral("d MMM HH:mm")));
        }
        if (latest.isEmpty())
            latest << tr("brak danych w tym okresie");
        m_views[c]->setAccessibleDescription(latest.join(QStringLiteral("; ")));
        for (int side = 0; side < 2; ++side) {
            if (!axes[side])
                continue;
            axes[side]->setTitleText(units[side]); // what the numbers are: °C, %, hPa
            axes[side]->setLabelsColor(palette().color(QPalette::WindowText));
            axes[side]->setTitleBrush(palette().brush(QPalette::WindowText));
            // Percent axes ignore the collected lows and highs.
            if (percent[side]) { // a share reads true only on its whole scale
                axes[side]->setRange(0, 100);
                axes[side]->setLabelFormat(QStringLiteral("%g"));
                continue;
            }
            // No points on this side: 0 to 1 stands in, which the padding below widens to -1 to 2,
            // instead of an upside-down range.
            if (low[side] > high[side]) {
                low[side] = 0;
                high[side] = 1;
            }
            // A tenth of the spread on each side, but at least 1, so a flat line still gets a
            // range with some height. Values from 18 to 24 give max(1, 0.6) = 1 and a range of 17
            // to 25, before it is rounded to nice numbers.
            const double pad = std::max(1.0, (high[side] - low[side]) * 0.1);
            axes[side]->setRange(std::floor(low[side] - pad), std::ceil(high[side] + pad));
            axes[side]->applyNiceNumbers();
            axes[side]->setLabelFormat(QStringLiteral("%g"));
        }
        // One grid: the right scale's ticks fall on the left one's lines, and draw none of their own.
        if (axes[1]) {
            axes[1]->setGridLineVisible(false);
            axes[1]->setMinorGridLineVisible(false);
            // Equal tick counts are what make the ticks line up, so this has to follow the left
            // axis's final range and nice numbers.
            axes[1]->setTickCount(axes[0]->tickCount());
            // Its ticks fall where the left one's do, between whole numbers when its range is short.
            const double step = (axes[1]->max() - axes[1]->min()) / std::max(1, axes[1]->tickCount() - 1);
            // Decimals follow the tick distance, so that neighbouring labels differ: a range of 2
            // over 5 ticks has steps of 0.5 and shows one decimal. A percent scale keeps its
            // general format.
            if (!percent[1])
                axes[1]->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : step >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.2f"));
        }
    }
}

// Takes a point in chart coordinates: x is milliseconds since the epoch, shown in local time, and
// y is the value, shown with one decimal. The text stays after the mouse leaves the line, until
// the next hover, export or language change.
void HistoryTab::showReadout(const QPointF& point, const QString& label, const QString& unit)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(point.x()));
    m_readout->setText(InterfaceLanguage::locale().toString(at, QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" — ") + label + QStringLiteral(": ")
                       + InterfaceLanguage::locale().toString(point.y(), 'f', 1) + u' ' + unit);
}

void HistoryTab::exportRange()
{
    // Both ends are fixed before the dialog opens, so the time spent choosing a file does not
    // shift the exported range.
    const QDateTime from = rangeStartUtc();
    const QDateTime to = rangeEndUtc();
    const QString suggested = QDir::home().filePath(QStringLiteral("vantorel-history-%1.csv").arg(to.toString(QStringLiteral("yyyyMMdd"))));
    const QString path = FileDialog::saveFile(this, tr("Eksport historii"), suggested, tr("Pliki CSV (*.csv)"));
    // The dialog was cancelled: nothing is written and exported() is not emitted.
    if (path.isEmpty())
        return;
    m_store.exportCsv(from, to, path, this, [this, path](qint64 rows, const QString& error) {
        // A negative row count means the export failed; zero is a success with no rows. The
        // outcome appears in the same label as the hover read-out.
        if (rows < 0)
            m_readout->setText(tr("Nie zapisano %1: %2").arg(QDir::toNativeSeparators(path), error));
        else
            m_readout->setText(tr("Zapisano wierszy: %n (plik %1)", nullptr, int(rows)).arg(QDir::toNativeSeparators(path)));
        // The error text is passed on only with a failure, so listeners get an empty string on
        // success.
        emit exported(rows, path, rows < 0 ? error : QString());
    });
}
