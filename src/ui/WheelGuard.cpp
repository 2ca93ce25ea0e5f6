#include "ui/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

void WheelGuard::protect(QWidget* root)
{
    auto* guard = new WheelGuard(root);
    const auto guardOne = [guard](QWidget* w) {
        w->setFocusPolicy(Qt::StrongFocus); // no focus from the wheel itself
        w->installEventFilter(guard);
    };
    for (QComboBox* box : root->findChildren<QComboBox*>())
        guardOne(box);
    for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>())
        guardOne(box);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->hasFocus())
        return false;
    // Not focused: the wheel is the panel's. Hand it to the nearest scrolling ancestor.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QApplication::sendEvent(area->verticalScrollBar(), event);
            return true;
        }
    }
    return true; // nothing to scroll: the wheel changes nothing
}
