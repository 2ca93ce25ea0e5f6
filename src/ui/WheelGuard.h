#pragma once

#include <QObject>

class QWidget;

// Lists and number boxes take the mouse wheel only when the user has focused them (by a click or
// the keyboard); otherwise the wheel scrolls what they sit in. Scrolling a panel never changes a
// setting that happens to pass under the pointer.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every combo box and spin box inside `root`.
    static void protect(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
