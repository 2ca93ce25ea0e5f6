#include "base/LogRing.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <deque>

namespace {

QMutex g_mutex; // messages come from every thread
// Each line with its place in the order written, so the two rings interleave as it happened.
struct Line
{
    quint64 order;
    QString text;
};
quint64 g_written = 0;
std::deque<Line> g_trace;  // debug
std::deque<Line> g_events; // info, warning, critical
QtMessageHandler g_previousHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// What the logging rules would let through of each of our categories, by level.
QHash<QString, std::array<bool, 4>> g_ruled;
bool g_installed = false;

bool isOurs(const char* category)
{
    return category && qstrncmp(category, "vantorel.", 9) == 0;
}

int levelIndex(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 0;
    case QtInfoMsg: return 1;
    case QtWarningMsg: return 2;
    default: return 3;
    }
}

// Runs when a category is made and whenever the rules change: the rules decide first, and what
// they decided is remembered for the terminal; then our categories are opened fully for the ring.
void filter(QLoggingCategory* category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (!isOurs(category->categoryName()))
        return;
    {
        QMutexLocker lock(&g_mutex);
        g_ruled.insert(QString::fromLatin1(category->categoryName()),
                       {category->isDebugEnabled(), category->isInfoEnabled(), category->isWarningEnabled(),
                        category->isCriticalEnabled()});
    }
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category->setEnabled(type, true);
}

const char* levelName(QtMsgType type)
{
    static const char* names[] = {"debug", "info", "warning", "critical"};
    return names[levelIndex(type)];
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    bool toTerminal = true;
    QtMessageHandler terminal = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        terminal = g_previousHandler;
        if (isOurs(context.category)) {
            const QString line = QStringLiteral("%1 %2 %3: %4")
                                     .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(levelName(type)),
                                          QLatin1String(context.category), message);
            std::deque<Line>& ring = type == QtDebugMsg ? g_trace : g_events;
            ring.push_back({g_written++, line});
            if (ring.size() > static_cast<size_t>(type == QtDebugMsg ? LogRing::traceCapacity : LogRing::eventCapacity))
                ring.pop_front();
            const auto ruled = g_ruled.constFind(QString::fromLatin1(context.category));
            toTerminal = type == QtFatalMsg || ruled == g_ruled.constEnd() || ruled->at(levelIndex(type));
        }
    }
    // Outside the lock: the terminal's handler may itself log.
    if (toTerminal && terminal)
        terminal(type, context, message);
}

} // namespace

namespace LogRing {

void install()
{
    if (std::exchange(g_installed, true))
        return;
    g_previousHandler = qInstallMessageHandler(handler);
    g_previousFilter = QLoggingCategory::installFilter(filter);
}

QStringList lines()
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    out.reserve(static_cast<qsizetype>(g_trace.size() + g_events.size()));
    auto t = g_trace.cbegin();
    auto e = g_events.cbegin();
    while (t != g_trace.cend() || e != g_events.cend()) {
        if (e == g_events.cend() || (t != g_trace.cend() && t->order < e->order))
            out << (t++)->text;
        else
            out << (e++)->text;
    }
    return out;
}

QtMessageHandler replaceTerminal(QtMessageHandler terminal)
{
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_previousHandler, terminal);
}

void clear()
{
    QMutexLocker lock(&g_mutex);
    g_trace.clear();
    g_events.clear();
}

} // namespace LogRing
