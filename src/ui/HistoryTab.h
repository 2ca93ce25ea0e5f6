#pragma once

#include "history/HistorySample.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <vector>

class HistoryStore;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPointF;
class QPushButton;

// The "Historia" tab: charts of the account's history for the last 24 h, 7 days, 30 days or year,
// a read-out of the point under the mouse, and the shown range exported as CSV. Where nothing was
// polled the lines break instead of joining across the gap.
class HistoryTab : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryTab(HistoryStore& store, QWidget* parent = nullptr);
    ~HistoryTab() override;

    // Reads the shown range again (the tab is shown, the range changed, new samples came).
    void refresh();
    // The range shown, ending now.
    QDateTime rangeStartUtc() const;
    QDateTime rangeEndUtc() const;

    // One metric of the charts, for tests: how many separate line pieces it is drawn with.
    int pieces(const QString& metric) const;
    // Where the drawn time axis begins.
    QDateTime drawnFromUtc() const { return m_drawnFrom; }

signals:
    void exported(qint64 rows, const QString& path, const QString& error);
    void refreshed();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Metric;
    void retranslate();
    void draw(const std::vector<HistorySample>& samples, qint64 bucketSeconds);
    void exportRange();
    void showReadout(const QPointF& point, const QString& label, const QString& unit);

    HistoryStore& m_store;
    QLabel* m_rangeLabel = nullptr;
    QComboBox* m_range = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_empty = nullptr;
    std::vector<QChartView*> m_views;
    std::vector<Metric> m_metrics;
    QElapsedTimer m_sinceRefresh;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    QDateTime m_drawnFrom;
};
