#pragma once

#include "ui/WindowStyle.h"

#include <QWidget>

#include <memory>

namespace Ui { class NetworksWindow; }
class DeviceLink;
struct SessionState;

// The list of Wi-Fi networks the unit sees, read over the device link.
class NetworksWindow : public QWidget
{
    Q_OBJECT
public:
    NetworksWindow(SessionState& session, DeviceLink& device, const WindowStyle& style, QWidget* parent = nullptr);
    ~NetworksWindow() override;

    int selectedRow() const { return m_selectedRow; } // Selected_cell

signals:
    // "Wybierz": the chosen network, and whether it needs no password.
    void networkChosen(const QString& ssid, bool open);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scanNetworks();
    void chooseNetwork();
    void selectRow(int row);

    SessionState& m_session;
    DeviceLink& m_device;
    const WindowStyle& m_style;
    std::unique_ptr<Ui::NetworksWindow> m_ui;
    int m_selectedRow = 0;
};
