/*
 * Scans for Wi-Fi networks through the device link and hands the chosen one to the main window.
 * ButtonScanClick() posts the scan, and its result handler fills three one-column grids with name,
 * security and signal, so that one row number stands for one network in all three. Selecting a
 * name stores its row and puts the name in LabelNet; ButtonConnectClick() then reads the name from
 * that label and the security from the second grid.
 */
#include "ui/TFormNetworks.h"
#include "ui_TFormNetworks.h"

#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "ui/TDM.h"
#include "ui/TForm1.h"
#include "ui/TFormLogin.h"
#include "ui/VantorelApp.h"

#include <QHeaderView>
#include <QShowEvent>

namespace {

// Reuses the row's item if there is one and creates it otherwise, since a fresh table row has no
// items; the grid owns the items given to it.
void setCell(QTableWidget* grid, int row, const QString& text)
{
    auto* item = grid->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, 0, item);
    }
    item->setText(text);
}

} // namespace

TFormNetworks::TFormNetworks(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormNetworks>())
{
    m_ui->setupUi(this);
    const int widths[] = {279, 89, 47};
    QTableWidget* grids[] = {m_ui->StringGrid1, m_ui->StringGrid2, m_ui->StringGrid3};
    for (int i = 0; i < 3; ++i) {
        grids[i]->setColumnCount(1);
        grids[i]->setColumnWidth(0, widths[i]);
        grids[i]->setRowCount(0);
        grids[i]->horizontalHeader()->hide();
        grids[i]->verticalHeader()->hide();
    }
    connect(m_ui->ButtonScan, &QPushButton::clicked, this, &TFormNetworks::ButtonScanClick);
    connect(m_ui->ButtonConnect, &QPushButton::clicked, this, &TFormNetworks::ButtonConnectClick);
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_ui->StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Row -1 means no current cell, as after the reset at the start of a scan; there is no
        // name to take then.
        if (row < 0)
            return;
        StringGrid1SelectCell(row);
        m_ui->ButtonConnect->setEnabled(true);
    });
}

TFormNetworks::~TFormNetworks() = default;

void TFormNetworks::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_app.applyStyle(this, m_app.login->styleName());
}

void TFormNetworks::ButtonScanClick()
{
    const Language lang = m_app.language();
    // Dropping the current cell makes a later click on the same row count as a change; otherwise
    // currentCellChanged would stay silent and ButtonConnect disabled.
    m_ui->StringGrid1->setCurrentCell(-1, -1);
    m_ui->LabelNet->setText(Bilingual{QStringLiteral("Wyszukiwanie Sieci.. Prosze Czekac ....."),
                                      QStringLiteral("Searching For Networks..  Please Wait ....")}
                                .in(lang));
    m_ui->ButtonConnect->setEnabled(false);
    m_ui->ButtonScan->setEnabled(false);
    m_app.dm->Host_TCPClient().post(
        this, [](DeviceClient& c, const DeviceStatus& status) { return Exchanges::scanNetworks(c, status); },
        [this](Exchanges::Scan scan) {
            const Language lang = m_app.language();
            m_app.session.wifiConnected = scan.connected;
            // Enabled before the check for data, so a scan can be repeated after a failure too.
            m_ui->ButtonScan->setEnabled(true);
            if (!scan.headerArrived) {
                m_ui->LabelNet->setText(Bilingual{QStringLiteral("Brak Danych.. Prosze sprawdzic polaczenie."),
                                                  QStringLiteral("No Data.. Please check connection.")}
                                            .in(lang));
                return;
            }
            m_ui->StringGrid1->setRowCount(1);
            if (!scan.networks.isEmpty()) {
                // Five networks give each grid five rows, 0 to 4, and row 2 holds the third
                // network's name, security and signal.
                const int rows = static_cast<int>(scan.networks.size());
                for (QTableWidget* g : {m_ui->StringGrid1, m_ui->StringGrid2, m_ui->StringGrid3})
                    g->setRowCount(rows);
                for (int r = 0; r < rows; ++r) {
                    const Exchanges::Network& n = scan.networks.at(r);
                    setCell(m_ui->StringGrid1, r, n.name);
                    setCell(m_ui->StringGrid2, r, n.security);
                    setCell(m_ui->StringGrid3, r, n.signal);
                }
            }
            m_ui->LabelNet->setText(Bilingual{QStringLiteral("Wyszukiwanie Zakonczone."), QStringLiteral("Searching Done.")}.in(lang));
        });
}

void TFormNetworks::StringGrid1SelectCell(int row)
{
    m_selectedCell = row;
    if (auto* item = m_ui->StringGrid1->item(row, 0))
        m_ui->LabelNet->setText(item->text());
}

void TFormNetworks::ButtonConnectClick()
{
    // The item is null if the row has no security text; the network then counts as not open.
    const auto* security = m_ui->StringGrid2->item(m_selectedCell, 0);
    m_app.main->setWifiNetwork(m_ui->LabelNet->text(), security && security->text() == QLatin1String("OPEN"));
    hide();
}
