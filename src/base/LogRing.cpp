#include "base/LogRing.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <deque>

namespace {

QMutex g_mutex; // messages come from every thread
std::deque<QString> g_lines;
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
    if (isOurs(context.category)) {
        const QString line = QStringLiteral("%1 %2 %3: %4")
                                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(levelName(type)),
                                      QLatin1String(context.category), message);
        QMutexLocker lock(&g_mutex);
        g_lines.push_back(line);
        if (g_lines.size() > static_cast<size_t>(LogRing::capacity))
            g_lines.pop_front();
        const auto ruled = g_ruled.constFind(QString::fromLatin1(context.category));
        toTerminal = type == QtFatalMsg || ruled == g_ruled.constEnd() || ruled->at(levelIndex(type));
    }
    if (toTerminal && g_previousHandler)
        g_previousHandler(type, context, message);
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
    return QStringList(g_lines.begin(), g_lines.end());
}

} // namespace LogRing
