#pragma once
// The main screen's steganogram flows: the plain text, encrypted with the session, hidden in a
// JPEG made from a photograph (picked from the albums, or a picture of the plain-text directory),
// and such a JPEG read back. The flow asks for the picture, its parameters and the file name, and
// shows the reports; the steganogram pipeline does the work on the screen's job queue, so the
// window stays live and jobs never overlap.

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/main/MainScreenMessages.h"
#include "ui/screens/main/MainScreenState.h"
#include "ui/screens/main/MainScreenTexts.h"
#include "ui/screens/services/Documents.h"
#include "ui/screens/services/MainSettings.h"
#include "ui/screens/services/SteganogramPipeline.h"
#include "ui/screens/services/TextSession.h"
#include "ui/screens/sheet/KvActionSheetDelegate.h"

#include <QImage>
#include <QObject>

#include <optional>

namespace ui::screens {

class SteganogramFlow : public QObject {
    Q_OBJECT
public:
    // The tag of the name dialog whose answer comes back through the delegate.
    static constexpr long long steganogramNameDialogTag = 10;

    // The services and the screen's parts the flow works with. screen shows the menu and the
    // pickers; the dialogs and the menu answer through the screen's delegates.
    struct Parts {
        MainScreenState& state;
        MainScreenMessages& messages;
        Documents& documents;
        const MainSettings& settings;
        MainScreenTexts& texts;
        TextSession& session;
        SteganogramPipeline& pipeline;
        platform::ViewController& screen;
        QObject* nameDelegate;
        QObject* steganogramDelegate;
        KvActionSheetDelegate* menuDelegate;
    };
    explicit SteganogramFlow(Parts parts, QObject* parent = nullptr);

    // --- the menu and the albums ------------------------------------------------------------------
    // The note the first time (until it is answered), then the menu.
    void openSteganography();
    void openSteganogramActionSheet();
    // The menu's choice: read a steganogram picked from the albums, or make one of a picked photo.
    void actionSheet(KvActionSheet* sheet, IndexPath indexPath);
    void readFromPhotoLibrary(const QList<platform::PickedAsset>& picked);
    void makeFromPhotoLibrary(const QList<platform::PickedAsset>& picked);
    // The steganogram dialog's picture and parameters; the name is asked for next.
    void didRecieveSteganogramDataWithData(QVariantList data);
    // The name typed: the steganogram is made under it and moved to the album.
    void steganogramFileNameEntered(const QString& text);

    // --- the file list ----------------------------------------------------------------------------
    // A carrier in the plain-text directory, a steganogram in the encrypted one. Each returns
    // whether it stopped the return early (no state check after it).
    bool makeSteganogramFromFile(const QString& name);
    bool readSteganogramFromFile(const QString& name);

    // --- the jobs ---------------------------------------------------------------------------------
    // Makes a steganogram of the plain text from the carrier image at path.
    void makeSteganogram(const QString& path, double scale, int jpegQuality, bool moveToAlbum);
    // Reads the steganogram at path into the plain text area.
    void decrypSteganogram(const QString& path, bool deleteSource, const std::optional<QString>& originalFileName);

    // The picture the next steganogram is made of, at that scale and JPEG quality (what the
    // steganogram dialog hands over before the name is asked for).
    void setCarrierImage(QImage image, double scale, int quality);
    bool hasCarrierImage() const { return carrierImage.has_value(); }
    // The name the next steganogram is offered under.
    const QString& steganogramFileName() const { return steganogramName; }
    // The times the note was answered (the stored counter): the menu opens at once after one.
    void setNoteCounter(int count) { steganographyNoteCounter = count; }
    // The carrier and the picked picture go (the program ends).
    void wipe();

signals:
    // A steganogram job ended and its report is on screen (or beneath a lock screen).
    void finished();

private:
    // Whether the picture at path can go to a job, by its status alone (the job reads it); says
    // why not when it cannot. A missing file is left to the job where missingIsTheJobs.
    bool pictureFileUsable(const QString& path, bool missingIsTheJobs);
    void carrierDecoded(const SteganogramPipeline::CarrierReport& report);
    void steganogramMade(const SteganogramPipeline::MakeReport& report);
    void steganogramRead(const SteganogramPipeline::ReadReport& report);
    // Starts a make job behind the wait dialog.
    void startMake(SteganogramPipeline::MakeRequest request);
    void beginSteganogramWork();
    // Ends one job: the wait dialog goes when it was the last, then report runs.
    void endSteganogramWork(std::function<void()> report);
    // Says when the output of that size at that scale would be too large.
    bool outputWithinBound(double width, double height, double scale);
    QWidget* view() const { return p.screen.view(); }

    Parts p;
    int steganographyNoteCounter = 0;
    QString steganogramName;
    // The next steganogram's carrier.
    std::optional<QImage> carrierImage;
    // The picture picked for a carrier while the job reads it.
    std::optional<platform::PickedAsset> pickedCarrier;
    double steganogramScale = 1.0;
    int steganogramQuality = 90;
};

}  // namespace ui::screens
