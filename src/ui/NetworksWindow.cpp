#include "ui/NetworksWindow.h"
#include "ui_NetworksWindow.h"

#include "ui/InterfaceLanguage.h"

#include "app/SessionState.h"
#include "device/DeviceLink.h"
#include "device/Exchanges.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QShowEvent>

namespace {

// Writes into the first column, creating the item on first use. The grid owns the item, and a
// later scan that keeps the row only replaces its text.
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

// Session, device link and style are kept as references, so they must outlive the window.
NetworksWindow::NetworksWindow(SessionState& session, DeviceLink& device, const WindowStyle& style, QWidget* parent)
    : QWidget(parent), m_session(session), m_device(device), m_style(style), m_ui(std::make_unique<Ui::NetworksWindow>())
{
    m_ui->setupUi(this);
    InterfaceLanguage::track(this, "NetworksWindow");
    // Three lists side by side read as one table: each column fills its list, a row selected in
    // the names is selected in all three.
    QTableWidget* grids[] = {m_ui->StringGrid1, m_ui->StringGrid2, m_ui->StringGrid3};
    for (QTableWidget* grid : grids) {
        grid->setColumnCount(1);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setRowCount(0);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setWordWrap(false);
    }
    // Room as the texts need it: names widest, then the security ("WPA_WPA2_PSK"), then the level.
    m_ui->layout8->setColumnStretch(0, 5);
    // Stretch factors of 5, 3 and 2 share the width in tenths: of 500 pixels, about 250, 150 and
    // 100, as far as the minimum sizes allow.
    m_ui->layout8->setColumnStretch(1, 3);
    m_ui->layout8->setColumnStretch(2, 2);
    for (QTableWidget* follower : {m_ui->StringGrid2, m_ui->StringGrid3}) {
        follower->setFocusPolicy(Qt::NoFocus);
        // The row is -1 when the names lose their current cell, and a follower may have fewer rows
        // than the names, so both ends are checked before selecting.
        connect(m_ui->StringGrid1, &QTableWidget::currentCellChanged, follower, [follower](int row) {
            if (row >= 0 && row < follower->rowCount())
                follower->selectRow(row);
        });
        // A click in a follower goes back through the names, so there is one path for every
        // selection. It cannot loop, since selectRow does not emit cellClicked.
        connect(follower, &QTableWidget::cellClicked, m_ui->StringGrid1, [this](int row) { m_ui->StringGrid1->setCurrentCell(row, 0); });
    }
    connect(m_ui->ButtonScan, &QPushButton::clicked, this, &NetworksWindow::scanNetworks);
    connect(m_ui->ButtonConnect, &QPushButton::clicked, this, &NetworksWindow::chooseNetwork);
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, &QWidget::hide);
    // Connecting becomes possible only through a selected row; the -1 sent when a scan clears the
    // current cell is ignored here.
    connect(m_ui->StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row < 0)
            return;
        selectRow(row);
        m_ui->ButtonConnect->setEnabled(true);
    });
}

// Defined here because the header only forward-declares Ui::NetworksWindow, and the unique_ptr
// needs the complete type to delete it.
NetworksWindow::~NetworksWindow() = default;

void NetworksWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; the style is applied only when the program shows the window.
    if (!event->spontaneous())
        m_style.applyTo(this);
}

void NetworksWindow::scanNetworks()
{
    m_ui->StringGrid1->setCurrentCell(-1, -1);
    InterfaceLanguage::setText(m_ui->LabelNet, Bilingual{QStringLiteral("Wyszukiwanie Sieci.. Prosze Czekac ....."),
                                                         QStringLiteral("Searching For Networks..  Please Wait ....")});
    m_ui->ButtonConnect->setEnabled(false);
    m_ui->ButtonScan->setEnabled(false);
    m_device.post(
        this, [](DeviceClient& c, const DeviceStatus& status) { return Exchanges::scanNetworks(c, status); },
        [this](Exchanges::Scan scan) {
            m_session.wifiConnected = scan.connected;
            m_ui->ButtonScan->setEnabled(true);
            if (!scan.headerArrived || !scan.headerValid || !scan.complete) {
                // A failed scan lists nothing: the previous scan's networks may not be there any more,
                // and a half list or a wrong name would be worse than none.
                for (QTableWidget* g : {m_ui->StringGrid1, m_ui->StringGrid2, m_ui->StringGrid3})
                    g->setRowCount(0);
                m_selectedRow = -1;
            }
            if (!scan.headerArrived) {
                InterfaceLanguage::setText(m_ui->LabelNet, Bilingual{QStringLiteral("Brak Danych.. Prosze sprawdzic polaczenie."),
                                                                     QStringLiteral("No Data.. Please check connection.")});
                return;
            }
            if (!scan.headerValid || !scan.complete) {
                InterfaceLanguage::setText(m_ui->LabelNet, Bilingual{QStringLiteral("Odpowiedź centrali jest uszkodzona. Spróbuj ponownie."),
                                                                     QStringLiteral("The unit's reply is damaged. Please try again.")});
                return;
            }
            m_ui->StringGrid1->setRowCount(1);
            if (!scan.networks.isEmpty()) {
                const int rows = static_cast<int>(scan.networks.size());
                for (QTableWidget* g : {m_ui->StringGrid1, m_ui->StringGrid2, m_ui->StringGrid3})
                    g->setRowCount(rows);
                for (int r = 0; r < rows; ++r) {
                    const Exchanges::Network& n = scan.networks.at(r);
                    setCell(m_ui->StringGrid1, r, n.name);
                    setCell(m_ui->StringGrid2, r, n.security);
                    // With its unit: the main window shows a percentage, this is the radio's level.
                    setCell(m_ui->StringGrid3, r, n.signal.isEmpty() ? QString() : n.signal + QStringLiteral(" dBm"));
                    // The row as a screen reader says it on the name, the one list that takes the focus.
                    QStringList row{n.name};
                    for (QTableWidget* g : {m_ui->StringGrid2, m_ui->StringGrid3})
                        if (const auto* item = g->item(r, 0); item && !item->text().isEmpty())
                            row << item->text();
                    m_ui->StringGrid1->item(r, 0)->setData(Qt::AccessibleTextRole, row.join(QStringLiteral(", ")));
                }
            }
            InterfaceLanguage::setText(m_ui->LabelNet, Bilingual{QStringLiteral("Wyszukiwanie Zakonczone."), QStringLiteral("Searching Done.")});
        });
}

// Remembers the row for chooseNetwork and shows its name; a row without an item leaves the label
// as it was.
void NetworksWindow::selectRow(int row)
{
    m_selectedRow = row;
    if (auto* item = m_ui->StringGrid1->item(row, 0))
        m_ui->LabelNet->setText(item->text());
}

void NetworksWindow::chooseNetwork()
{
    // The network of the selected row; never a text that a label happens to show.
    const auto* name = m_ui->StringGrid1->item(m_selectedRow, 0);
    if (!name || name->text().isEmpty())
        return;
    const auto* security = m_ui->StringGrid2->item(m_selectedRow, 0);
    // Open means exactly "OPEN": a row with that text emits true, while "WPA_WPA2_PSK" or a
    // missing security cell emits false, so a password is expected.
    emit networkChosen(name->text(), security && security->text() == QLatin1String("OPEN"));
    hide();
}
