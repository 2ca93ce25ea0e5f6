#include "ui/FirmwarePanel.h"
#include "ui_UpdateWindow.h"

#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "device/WifiSsid.h"
#include "firmware/FirmwareInstaller.h"
#include "firmware/UpdateService.h"
#include "ui/FileDialog.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageBox.h"
#include "ui/WifiHelp.h"
#include "unit/CommandWord.h"

#include <QFileInfo>

#include <algorithm>
#include <QHeaderView>

namespace {

// Creates the item the first time, when the grid takes ownership of it, and later only changes its
// text.
void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    auto* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

// Empty for a cell that was never filled and for a row outside the grid, so callers need no range
// check.
QString cellText(const QTableWidget* grid, int row, int column)
{
    const auto* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

FirmwarePanel::FirmwarePanel(Ui::UpdateWindow& ui, SessionState& session, SessionServices& services,
                             const FirmwareCache::Data& fields, QObject* parent)
    : QObject(parent), m_ui(ui), m_session(session), m_services(services), m_fields(fields)
{
    QTableWidget* grid = m_ui.StringGrid1;
    grid->setRowCount(3);
    grid->setColumnCount(3);
    grid->horizontalHeader()->hide(); // the columns need no captions, and an empty header row looks like a missing row
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(1, 150);
    grid->horizontalHeader()->setStretchLastSection(true);
    m_ui.ProgressBarFirmware2->setRange(0, 100);

    connect(grid, &QTableWidget::cellClicked, this, [this](int row) { selectImage(row); });
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            selectImage(row);
    });
    connect(m_ui.Button3, &QPushButton::clicked, this, &FirmwarePanel::chooseFile);
    connect(m_ui.ButtonDF, &QPushButton::clicked, this, &FirmwarePanel::install);
    connect(m_ui.Button_ConfigON, &QPushButton::clicked, this, [this] { switchConfigMode(true); });
    connect(m_ui.Button_ConfigOFF, &QPushButton::clicked, this, [this] { switchConfigMode(false); });
    FirmwareInstaller& installer = m_services.firmwareInstaller();
    connect(&installer, &FirmwareInstaller::step, this, &FirmwarePanel::showTransferStep);
    connect(&installer, &FirmwareInstaller::finished, this, &FirmwarePanel::transferFinished);
}

QWidget* FirmwarePanel::window() const
{
    return m_ui.GroupBox2->window();
}

void FirmwarePanel::prepareForShow()
{
    m_ui.Button_ConfigON->setVisible(m_session.isLoginOk);
    m_ui.Button_ConfigOFF->setVisible(m_session.isLoginOk);
    // Neither is offered until the unit's flag has been read: either could be the wrong one.
    m_ui.Button_ConfigON->setEnabled(false);
    m_ui.Button_ConfigOFF->setEnabled(false);
    m_selectedRow = 5;
}

// Copies the catalogue into the grid by index, so that grid row r is always m_fields.firmware[r];
// install relies on this, and it is why empty rows are hidden and not removed.
void FirmwarePanel::fillImageList()
{
    for (int r = 0; r < 3; ++r) {
        const Catalogue::FirmwareRow& row = m_fields.firmware[static_cast<size_t>(r)];
        // The first row is exempt: it is written even when its number is not shown.
        if (r > 0 && !row.shown())
            continue; // a second or third row without a number keeps what it showed
        setCell(m_ui.StringGrid1, r, 0, Catalogue::formatFirmwareNumber(row.number));
        setCell(m_ui.StringGrid1, r, 1, row.file);
    }
    // A row with nothing in it is not shown (its index stays the catalogue row's).
    for (int r = 0; r < 3; ++r)
        m_ui.StringGrid1->setRowHidden(r, cellText(m_ui.StringGrid1, r, 0).size() <= 1);
}

void FirmwarePanel::showImageDownload(const QString& file, qint64 received, qint64 total)
{
    // The bar and both labels by it say the same thing: the figure beside the bar is the bar's.
    if (total <= 0) {
        // A server that does not say the size: a busy bar and the kibibytes so far, not a 0 % that never moves.
        const QString kib = QString::number(received / 1024);
        InterfaceLanguage::setText(m_ui.LabelFirmware, Bilingual{QStringLiteral("Pobieranie %1: %2 KiB").arg(file, kib),
                                                                 QStringLiteral("Downloading %1: %2 KiB").arg(file, kib)});
        InterfaceLanguage::setText(m_ui.Labelproc, Bilingual{QStringLiteral("Pobrano: %1 KiB").arg(kib), QStringLiteral("Downloaded: %1 KiB").arg(kib)});
        m_ui.ProgressBarFirmware->setRange(0, 0);
        return;
    }
    const int percent = static_cast<int>(std::clamp<qint64>(received * 100 / total, 0, 100));
    InterfaceLanguage::setText(m_ui.LabelFirmware, Bilingual{QStringLiteral("Pobieranie %1: %2 %").arg(file).arg(percent),
                                                             QStringLiteral("Downloading %1: %2 %").arg(file).arg(percent)});
    InterfaceLanguage::setText(m_ui.Labelproc, Bilingual{QStringLiteral("Pobrano: %1%").arg(percent), QStringLiteral("Downloaded: %1%").arg(percent)});
    m_ui.ProgressBarFirmware->setRange(0, 100);
    m_ui.ProgressBarFirmware->setValue(percent);
}

void FirmwarePanel::showSelected(const QString& what)
{
    InterfaceLanguage::setText(m_ui.LabelFirmware, Bilingual{QStringLiteral("Wybrano ") + what + QStringLiteral(" Czy napewno pobrac i wgrac Firmware ?"),
                                                             QStringLiteral("Selected ") + what
                                                                 + QStringLiteral(" Are you sure you want to download and install the firmware?")});
}

// Remembers a list row for install. The length test is the one by which fillImageList hides a row,
// so a row without a version cannot be selected. While an installation runs nothing changes, since
// its messages still look at m_selectedRow.
void FirmwarePanel::selectImage(int row)
{
    const QString version = cellText(m_ui.StringGrid1, row, 0);
    if (version.size() <= 1 || m_installing)
        return;
    m_ui.ButtonDF->setEnabled(true);
    m_selectedRow = row;
    showSelected(version);
}

void FirmwarePanel::chooseFile()
{
    const QString path = FileDialog::openFile(window(), QStringLiteral("Wybierz plik firmware (.hex)"),
                                              QStringLiteral("HEX files (*.hex);;All files (*.*)"));
    // Cancelled: the earlier selection stays.
    if (path.isEmpty())
        return;
    showSelected(QFileInfo(path).fileName());
    // m_installing is read after the dialog has closed, because its event loop may have let a
    // transfer end in the meantime.
    m_ui.ButtonDF->setEnabled(!m_installing);
    if (m_installing)
        return; // the file of the transfer under way stays the one being sent
    m_localFile = path;
    // Makes install use m_localFile; a list row left selected would replace the path there.
    m_selectedRow = 5;
}

// Resolves the selection to a path and has the installer check the file; the answer comes by
// signal and leads to startTransfer. Each exit on the way must call transferEnded, or m_installing
// would stay set and block further presses.
void FirmwarePanel::install()
{
    // One installation at a time, from "YES" until it has ended, whatever is selected meanwhile.
    if (m_installing)
        return;
    m_installing = true;
    m_ui.ButtonDF->setEnabled(false);
    // A list row replaces any file chosen by hand. An empty path here means that the catalogue's
    // name cannot be used as a file name.
    if (m_selectedRow >= 0 && m_selectedRow < 3)
        m_localFile = m_services.updates().imagePath(m_fields.firmware[static_cast<size_t>(m_selectedRow)].file);
    const QString path = m_localFile;
    // With nothing selected and no file chosen the press ends without a message; only a list row
    // has a name to report.
    if (path.isEmpty()) {
        if (m_selectedRow >= 0 && m_selectedRow < 3) // a name from the catalogue that cannot be a file here
            MessageBox::information(window(), Catalogue::unusableName(m_fields.firmware[static_cast<size_t>(m_selectedRow)].file)
                                                  .in(m_session.language));
        transferEnded();
        return;
    }
    auto* installer = &m_services.firmwareInstaller();
    // The file first (a vanished file starts nothing and leaves the button off), then the network.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(installer, &FirmwareInstaller::checked, this, [this, path, connection](const QString& checked, bool exists) {
        // The signal carries the path it answers for. An answer about another file is ignored and
        // the connection goes on waiting.
        if (checked != path)
            return;
        // Makes the connection serve once; left in place, it would start a second transfer when
        // the same path is checked again. The handle is shared with the lambda because it has no
        // value until connect has returned.
        disconnect(*connection);
        if (exists) {
            startTransfer(path);
            return;
        }
        // A row of the list whose image did not arrive, or a file that has gone since it was chosen.
        const QString name = QFileInfo(path).fileName();
        // selectImage and chooseFile leave m_selectedRow alone while m_installing is set, so it
        // still tells where the path came from and which message fits.
        const bool fromList = m_selectedRow >= 0 && m_selectedRow < 3;
        MessageBox::information(window(), (fromList ? Bilingual{QStringLiteral("Pliku %1 nie ma w folderze aktualizacji. Pobierz go "
                                                                               "ponownie: zaloguj się i otwórz aktualizacje.").arg(name),
                                                                QStringLiteral("The file %1 is not in the update folder. Download it "
                                                                               "again: log in and open the updates.").arg(name)}
                                                      : Bilingual{QStringLiteral("Pliku już nie ma: %1").arg(path),
                                                                  QStringLiteral("The file is not there any more: %1").arg(path)})
                                              .in(m_session.language));
        transferEnded();
    });
    // Called after the connection is made, so the answer cannot be missed even if it is sent
    // during the call.
    installer->checkExists(path);
}

void FirmwarePanel::startTransfer(const QString& path)
{
    m_services.currentSsid(this, [this, path](const QString& ssid) {
        if (ssid == WifiSsid::locationOff || ssid != WifiSsid::configNetwork) {
            if (ssid == WifiSsid::locationOff)
                WifiHelp::showLocationHelp(window(), m_session.language);
            else
                WifiHelp::showNoConfigNetwork(window(), m_session.language);
            transferEnded();
            return;
        }
        if (!m_services.firmwareInstaller().install(path, ImageTransfer::Running{m_session.firmwareData1Ver, false}))
            transferEnded(); // another transfer is under way (the program's own): nothing starts
    });
}

void FirmwarePanel::transferFinished(ImageTransfer::Outcome outcome)
{
    if (outcome != ImageTransfer::Outcome::OlderImage) {
        transferEnded();
        return;
    }
    // Nothing was sent; the image goes only when the user, told both versions, says so.
    const QString path = m_localFile;
    const Bilingual question = ReleaseSignature::olderImageQuestion(QFileInfo(path).fileName(), m_olderImage.imageVersion,
                                                                    m_olderImage.unitVersion);
    MessageBox::ask(window(), QStringLiteral("Firmware"), question.in(m_session.language), [this, path, running = m_olderImage.unitVersion](bool yes) {
        if (!yes || !m_services.firmwareInstaller().install(path, ImageTransfer::Running{running, true}))
            transferEnded();
    });
}

void FirmwarePanel::showTransferStep(const ImageTransfer::Event& e)
{
    using Kind = ImageTransfer::Event::Kind;
    switch (e.kind) {
    case Kind::Started:
        m_ui.ProgressBarFirmware2->setValue(0);
        InterfaceLanguage::setText(m_ui.Labelproc, Bilingual{QStringLiteral("Wysłano: 0%"), QStringLiteral("Upload: 0%")});
        InterfaceLanguage::setText(m_ui.Labelproc2, Bilingual{QStringLiteral("Programowanie: 0%"), QStringLiteral("Programming: 0%")});
        InterfaceLanguage::setText(m_ui.LabelFirmware, e.text);
        m_ui.ProgressBarFirmware->setRange(0, static_cast<int>(qMax<qint64>(e.total, 1)));
        m_ui.ProgressBarFirmware->setValue(0);
        break;
    case Kind::BlockSent:
        m_ui.ProgressBarFirmware->setValue(static_cast<int>(e.current));
        InterfaceLanguage::setText(m_ui.Labelproc, Bilingual{QStringLiteral("Wysłano: %1%").arg(e.percent), QStringLiteral("Upload: %1%").arg(e.percent)});
        break;
    case Kind::Programming:
        m_ui.ProgressBarFirmware2->setValue(e.percent);
        InterfaceLanguage::setText(m_ui.Labelproc2, Bilingual{QStringLiteral("Programowanie: %1%").arg(e.percent),
                                                              QStringLiteral("Programming: %1%").arg(e.percent)});
        break;
    case Kind::Message:
        // Not a blocking box: the steps still queued behind it must not run inside its loop.
        MessageBox::notify(window(), e.text.in(m_session.language), [] {});
        break;
    case Kind::Label:
        InterfaceLanguage::setText(m_ui.LabelFirmware, e.text);
        break;
    case Kind::OlderImage:
        m_olderImage = e; // asked about when the transfer has ended
        break;
    }
}

// Ends an installation, whether it was sent, failed or never started. m_localFile is kept, so
// pressing the button again without a new selection takes the same path.
void FirmwarePanel::transferEnded()
{
    m_installing = false;
    m_ui.ButtonDF->setEnabled(true);
    m_selectedRow = 5;
}

void FirmwarePanel::showConfigMode()
{
    // Copied, so the query works with the login of this moment even if the session changes before
    // it runs.
    const QString login = m_session.login;
    m_services.database().post(
        this, [login](DbSession& db) { return CommandWord::readExact(db, login); },
        [this](CommandWord::Read read) {
            const bool on = CommandWord::configModeRequested(read.word);
            // Only the button that would change the state is enabled: with the mode requested,
            // that is OFF.
            m_ui.Button_ConfigON->setEnabled(!on);
            m_ui.Button_ConfigOFF->setEnabled(on);
        });
}

void FirmwarePanel::switchConfigMode(bool on)
{
    // Switching it on sends the unit off the home network and ends this program: asked first.
    if (on && !MessageBox::question(window(), QStringLiteral("Config Mode ON"),
                                    Bilingual{QStringLiteral("Włączyć tryb konfiguracji? Centrala opuści sieć domową i otworzy sieć "
                                                             "Vantorel_Config, a program się zamknie."),
                                              QStringLiteral("Switch on configuration mode? The unit leaves the home network and opens "
                                                             "the Vantorel_Config network, and this program closes.")}
                                        .in(m_session.language)))
        return;
    m_ui.Button_ConfigON->setEnabled(false);
    m_ui.Button_ConfigOFF->setEnabled(false);
    const QString login = m_session.login;
    m_services.database().post(
        this,
        [login, on](DbSession& db) { return CommandWord::setPosition(db, login, CommandWord::configMode, on ? u'1' : u'0'); },
        [this, on](CommandWord::Written written) {
            const bool nowOn = written.ok ? on : !on;
            m_ui.Button_ConfigON->setEnabled(!nowOn);
            m_ui.Button_ConfigOFF->setEnabled(nowOn);
            if (!written.ok) {
                MessageBox::information(window(), (written.unknown ? Bilingual{QStringLiteral("Połączenie zerwało się w trakcie: nie wiadomo, "
                                                                                              "czy polecenie dotarło do centrali. Nie "
                                                                                              "wysłano go ponownie."),
                                                                               QStringLiteral("The connection broke meanwhile: it is not "
                                                                                              "known whether the request reached the unit. "
                                                                                              "It was not sent again.")}
                                                                   : Bilingual{QStringLiteral("Nie udało się zapisać polecenia dla centrali."),
                                                                               QStringLiteral("The request could not be stored for the unit.")})
                                                      .in(m_session.language));
                return;
            }
            if (!on)
                return;
            MessageBox::notify(window(),
                               Bilingual{QStringLiteral("Właczono zdalnie tryb konfiguracji. Nastąpi zamknięcie aplikacji. Uruchom aplikację "
                                                        "ponownie bez logowania na konto w celu aktualizacji firmware."),
                                         QStringLiteral("Remote configuration mode has been enabled. The application will now close. Please "
                                                        "restart the application without logging into your account to update the firmware.")}
                                   .in(m_session.language),
                               [guard = QPointer<FirmwarePanel>(this)] {
                                   if (guard)
                                       emit guard->exitRequested();
                               });
        });
}
