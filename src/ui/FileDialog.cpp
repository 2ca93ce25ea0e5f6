/*
 * Shows Qt's open and save dialogs, or returns an answer set in advance by setNextFileName, which
 * either of them uses up.
 */
#include "ui/FileDialog.h"

#include <QFileDialog>

#include <optional>

namespace {
// The optional tells "no answer set" from an empty answer, which stands for a cancelled dialog.
std::optional<QString>& nextAnswer()
{
    static std::optional<QString> answer;
    return answer;
}
} // namespace

QString FileDialog::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    if (auto& next = nextAnswer()) {
        const QString answer = *next;
        // Cleared before returning, so the answer serves one dialog.
        next.reset();
        return answer;
    }
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

void FileDialog::setNextFileName(const QString& path)
{
    nextAnswer() = path;
}

QString FileDialog::saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter)
{
    if (auto& next = nextAnswer()) {
        const QString answer = *next;
        next.reset();
        return answer;
    }
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}
