/*
 * Declares the network list window, which keeps the selected row and refers to the program's
 * shared context.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui { class TFormNetworks; }
struct AppContext;

// The list of Wi-Fi networks the unit sees.
class TFormNetworks : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNetworks(AppContext& app, QWidget* parent = nullptr);
    ~TFormNetworks() override;

    int Selected_cell() const { return m_selectedCell; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ButtonScanClick();
    void ButtonConnectClick();
    void StringGrid1SelectCell(int row);

    AppContext& m_app;
    std::unique_ptr<Ui::TFormNetworks> m_ui;
    // Row last made current in StringGrid1; the same number finds its security text.
    int m_selectedCell = 0;
};
