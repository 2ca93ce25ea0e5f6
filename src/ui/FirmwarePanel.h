#pragma once

#include "firmware/FirmwareCache.h"
#include "firmware/ImageTransfer.h"

#include <QObject>

namespace Ui { class UpdateWindow; }
class SessionServices;
struct SessionState;

// The controller firmware area of the update window: the catalogue's three images, a file of the
// user's choice, the installation over the device link with its two progress bars, and the
// remote configuration mode.
class FirmwarePanel : public QObject
{
    Q_OBJECT
public:
    FirmwarePanel(Ui::UpdateWindow& ui, SessionState& session, SessionServices& services, const FirmwareCache::Data& fields,
                  QObject* parent = nullptr);

    // What each showing of the window starts from.
    void prepareForShow();
    // Fills the image list from the fields: row 1 always, rows 2 and 3 when their number has
    // more than one character.
    void fillImageList();
    void showImageDownload(const QString& file, qint64 received, qint64 total);
    // Reads the configuration-mode request from the command word and sets the two buttons.
    void showConfigMode();

signals:
    void exitRequested(); // after "Config Mode ON": the program ends

private:
    void selectImage(int row);     // a catalogue image to install
    void chooseFile();             // a file of the user's own instead
    void install();                // "YES": the chosen image to the unit
    void startTransfer(const QString& path);
    void showTransferStep(const ImageTransfer::Event& event);
    // An image older than the unit's firmware is asked about; any other end ends the installation.
    void transferFinished(ImageTransfer::Outcome outcome);
    void transferEnded();
    // Asks the unit, through the command word, to open (or leave) its configuration network.
    void switchConfigMode(bool on);
    void showSelected(const QString& what);
    QWidget* window() const;

    Ui::UpdateWindow& m_ui;
    SessionState& m_session;
    SessionServices& m_services;
    const FirmwareCache::Data& m_fields;
    int m_selectedRow = 5; // 0..2: a catalogue image; 5: a file of the user's choice, or none
    QString m_localFile;
    bool m_installing = false; // from "YES" until the transfer (or the checks before it) ended
    ImageTransfer::Event m_olderImage; // the versions of the last image found older than the unit's
};
