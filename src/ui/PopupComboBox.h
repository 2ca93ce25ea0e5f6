#pragma once

#include <QComboBox>

// A combo box that tells when its list opens and closes.
class PopupComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit popupOpened();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        emit popupClosed();
    }

signals:
    void popupOpened();
    void popupClosed();
};
