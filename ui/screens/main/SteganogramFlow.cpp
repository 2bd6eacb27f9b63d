// The main screen's steganogram flows: making a steganogram of the plain text, reading one back.

#include "ui/screens/main/SteganogramFlow.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/FileNames.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/sheet/Toast.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/NativeHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::screens {

using dialogs::CommonHelpers;
using dialogs::OvercardButtonAlignment;
using dialogs::OvercardTransitionStyle;
using platform::localized;

namespace {

// What a save to the album adds to the typed name at most: the counter of a taken name (up to
// 99,999) and the extension.
const QString longestSteganogramEnding = QStringLiteral(" (99999).JPG");

// The name the next album-bound steganogram may take in dir without replacing a file kept there
// (a save to the album that failed leaves its file): base.JPG, else "base (1).JPG", "base (2).JPG"...
// Whatever has a name takes it: a link that leads nowhere, a pipe, a folder. Only the names are
// looked at; nothing there is opened.
QString nextFreeName(const QString& dir, const QString& base)
{
    // Only the names are checked, starting with base.JPG. For example, if "Trip.JPG" and "Trip
    // (1).JPG" are taken, the loop returns "Trip (2).JPG".
    const QDir d(dir);
    QString name = base + QStringLiteral(".JPG");
    for (int n = 1; platform::FileReader::nameTaken(d.filePath(name)); ++n) {
        name = QStringLiteral("%1 (%2).JPG").arg(base).arg(n);
    }
    return name;
}

// maxPixels is divided as an integer, so the message gives whole millions with any remainder
// dropped.
QString outputTooLargeText()
{
    return localized(QStringLiteral("steganography_error_outputTooLarge"))
        .replace(QLatin1String("<1>"), QString::number(SteganogramPipeline::maxPixels / 1'000'000));
}

}  // namespace

// ---- opening ----------------------------------------------------------------------------------

void SteganogramFlow::openSteganography()
{
    // A positive counter means the note was accepted before, so the sheet opens directly.
    if (steganographyNoteCounter > 0) {
        openSteganogramActionSheet();
        return;
    }
    auto* note = new dialogs::ImageAlertDialog(
        localized(QStringLiteral("steganography_importantNote_Title")),
        localized(QStringLiteral("steganography_importantNote_message")),
        platform::namedImage(QStringLiteral("Info-Red-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    note->setObjectName(QStringLiteral("steganographyNote"));
    // The button may fire after this flow is gone; the QPointer makes the callback do nothing in
    // that case.
    QPointer<SteganogramFlow> self(this);
    note->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                      new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, [self] {
                          if (!self) {
                              return;
                          }
                          // The counter is set in memory and also written to the defaults, then
                          // synchronized at once, so both this object and the stored value skip
                          // the note from now on. Cancel changes nothing, so the note comes back
                          // next time.
                          self->steganographyNoteCounter = 1;
                          platform::UserDefaults& defaults = platform::UserDefaults::standard();
                          defaults.setInteger(counterKeys::steganographyNote, 1);
                          defaults.synchronize();
                          self->openSteganogramActionSheet();
                      })});
    MainScreenMessages::presentOnTop(note, true);
}

void SteganogramFlow::openSteganogramActionSheet()
{
    // The sheet's own margin to its cards, and the room they keep from the frames beneath.
    constexpr int sheetMargin = 10;
    constexpr int sheetClearance = 8;
    // In section 0, row 0 loads a steganogram and row 1 makes one; actionSheet matches these rows.
    auto* tools = KvActionSheetSection::sectionWithTitleAndImage(
        localized(QStringLiteral("steganography_title")),
        QStringLiteral("(%1)").arg(localized(QStringLiteral("common_text_useHelpForDetails"))),
        {localized(QStringLiteral("steganography_loadSteganogram")),
         localized(QStringLiteral("steganography_makeSteganogram"))},
        {QStringLiteral("SteganogramImport.png"), QStringLiteral("SteganogramExport.png")}, 0);
    // The single Cancel entry is section 1, which actionSheet ignores after closing the sheet.
    auto* cancel = KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt,
                                                          {localized(QStringLiteral("common_text_cancel"))}, 1);
    KvActionSheet* sheet = KvActionSheet::actionSheetWithSections({tools, cancel});
    sheet->setObjectName(QStringLiteral("steganographySheet"));
    sheet->setDelegate(p.menuDelegate);
    // The cards end above the status line and the tool bar: half covered by a card, their words
    // would read as part of the sheet.
    sheet->insets.bottom = std::max(0, view()->height() - p.messages.statusLineView()->mapTo(view(), QPoint(0, 0)).y());
    if (!KvActionSheet::usesTabletForms(view())) {
        // The cards stand well inside the text areas' frames: an edge a pixel or two beside a
        // frame's line reads as a hairline drawn round the card.
        const int frame = p.texts.encryptedArea()->textView->mapTo(view(), QPoint(0, 0)).x();
        // Both side insets come from the encrypted area's left edge. For example, an edge at x 20
        // gives 20 + 8 − 10 = 18.
        sheet->insets.left = sheet->insets.right = std::max(0, frame + sheetClearance - sheetMargin);
    }
    sheet->cancelIndexPath = IndexPath{0, 1};
    sheet->showInView(view(), true);
}

void SteganogramFlow::actionSheet(KvActionSheet* sheet, IndexPath indexPath)
{
    // The sheet closes for every choice, Cancel included, before anything else is done.
    sheet->dismissAnimated(true);
    if (indexPath.section != 0) {
        return;
    }
    // Picker results arrive later; the guard drops them if this flow has been destroyed by then.
    QPointer<SteganogramFlow> self(this);
    if (indexPath.row == 0) {
        p.messages.showInfoToast(localized(QStringLiteral("steganography_selectSteganogram")), 2.0f);
        platform::ImagePicker::shared().pick(view(), [self](const QList<platform::PickedAsset>& picked) {
            if (self) {
                self->readFromPhotoLibrary(picked);
            }
        });
    } else if (indexPath.row == 1) {
        // With no plain text, the check reports it and the picker never opens.
        if (!p.texts.checkUnencryptedField()) {
            return;
        }
        p.messages.showInfoToast(localized(QStringLiteral("steganography_selectCarrierImage")), 2.0f);
        platform::ImagePicker::shared().pick(view(), [self](const QList<platform::PickedAsset>& picked) {
            if (self) {
                self->makeFromPhotoLibrary(picked);
            }
        });
    }
}

// ---- the photo library ---------------------------------------------------------------------------

void SteganogramFlow::readFromPhotoLibrary(const QList<platform::PickedAsset>& picked)
{
    // When nothing was picked, nothing happens; when several were picked, only the first is used.
    if (picked.isEmpty()) {
        return;
    }
    const platform::PickedAsset& asset = picked.first();
    const QString ext = Tools::fileExtension(asset.originalFileName);
    if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") &&
        asset.originalFileName != QLatin1String("???")) {
        p.messages.reportFailure(Failure::SteganogramFailed,
                      localized(QStringLiteral("steganography_error_incorrectFileExtension"))
                          .replace(QLatin1String("<1>"), CommonHelpers::htmlEscaped(ext)));
        return;
    }
    // The temporary copy goes in the root folder, so that folder must exist before the job starts.
    if (!p.messages.documentsFolderReady(p.documents, p.documents.root())) {
        return;  // no room for the temporary copy
    }
    // The picked file is read by the job (a name typed into the picker may lead to a pipe or a
    // device), copied to temp.stg and read from there.
    beginSteganogramWork();
    // The job's result comes back through readFinished to steganogramRead, which closes the work
    // begun here.
    p.pipeline.readPicked(asset.filePath, QDir(p.documents.root()).filePath(Documents::temporaryCopyName()),
                        asset.originalFileName, p.session.encryptor());
}

void SteganogramFlow::makeFromPhotoLibrary(const QList<platform::PickedAsset>& picked)
{
    if (picked.isEmpty()) {
        return;
    }
    // Read and decoded by a job; the dialog opens when the picture is there.
    pickedCarrier = picked.first();
    beginSteganogramWork();
    p.pipeline.decodeCarrier(pickedCarrier->filePath);
}

void SteganogramFlow::carrierDecoded(const SteganogramPipeline::CarrierReport& report)
{
    // The asset is taken and cleared before the report, so a new pick starts with nothing left
    // over; a missing asset becomes an empty one.
    const platform::PickedAsset asset = pickedCarrier.value_or(platform::PickedAsset{});
    pickedCarrier.reset();
    // The checks run in order: file size, then pixel bound, then an image that did not decode.
    // Only a usable image opens the dialog.
    endSteganogramWork([this, report, asset] {
        if (report.tooLarge) {
            p.messages.reportFailure(Failure::PictureTooLarge);
            return;
        }
        if (report.overPixelBound) {
            p.messages.reportFailure(Failure::UnusableFile, SteganogramPipeline::tooManyPixelsText(*report.overPixelBound));
            return;
        }
        if (report.image.isNull()) {
            p.messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
            return;
        }
        auto* dialog = new dialogs::SteganogramDialog(report.image, OvercardButtonAlignment::SideBySide,
                                                      OvercardTransitionStyle::Fade, false);
        dialog->setObjectName(QStringLiteral("steganogramDialog"));
        // An empty path gives the dialog no URI; otherwise the dialog gets the file URL.
        dialog->setImageURI(asset.filePath.isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(QUrl::fromLocalFile(asset.filePath).toString()));
        dialog->setOriginalFileName(asset.originalFileName);
        dialog->setDelegate(p.steganogramDelegate);
        dialog->addButtons(
            {new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
             new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
        MainScreenMessages::presentOnTop(dialog, true);
    });
}

void SteganogramFlow::didRecieveSteganogramDataWithData(QVariantList data)
{
    // The carrier, scale and quality are stored here and used only after a name is entered.
    dialogs::SteganogramDialogData answer = dialogs::SteganogramDialogData::fromList(data);
    setCarrierImage(std::move(answer.photo), answer.scale, answer.quality);
    steganogramName.clear();
    // The name is prefilled only when the setting is on and the dialog carried an original name;
    // for example, "IMG_1.jpg" becomes "IMG_1".
    if (p.settings.prefillFileName && answer.originalFileName) {
        steganogramName = Tools::withoutExtension(*answer.originalFileName);
    }
    QPointer<SteganogramFlow> self(this);
    p.messages.openNameDialog(p.nameDelegate, QStringLiteral("steganogramNameDialog"), localized(QStringLiteral("steganography_title_parameters")),
                   steganogramNameDialogTag, steganogramName, longestSteganogramEnding, [self] {
                       if (self) {
                           // Cancel drops the carrier and the name, so a later make cannot pick up
                           // this image.
                           self->carrierImage.reset();
                           self->steganogramName.clear();
                       }
                   });
}

void SteganogramFlow::steganogramFileNameEntered(const QString& text)
{
    steganogramName = text;
    // If the folder cannot be made, the carrier is dropped as well, because no make follows.
    if (!p.messages.documentsFolderReady(p.documents, p.documents.root())) {
        carrierImage.reset();
        return;
    }
    // The name is trimmed before the free-name search; true sends the result to the album.
    const QString pendingFileName = nextFreeName(p.documents.root(), Tools::trimString(text));
    const QString path = QDir(p.documents.root()).filePath(pendingFileName);
    makeSteganogram(path, steganogramScale, steganogramQuality, true);
}

// ---- the file list ------------------------------------------------------------------------------

bool SteganogramFlow::pictureFileUsable(const QString& path, bool missingIsTheJobs)
{
    // At once, before any job: after following links a folder, a device or a pipe is no picture.
    const platform::FileReader::Refusal refusal =
        platform::FileReader::examine(path, platform::FileReader::maxPictureFileBytes).refusal;
    // With missingIsTheJobs set, a file that has vanished passes, so the job itself reports it as
    // missing.
    if (refusal == platform::FileReader::Refusal::None ||
        (missingIsTheJobs && refusal == platform::FileReader::Refusal::Missing)) {
        return true;
    }
    // Too large gets its own words; any other refusal reads as an invalid file.
    if (refusal == platform::FileReader::Refusal::TooLarge) {
        p.messages.reportFailure(Failure::PictureTooLarge);
    } else {
        p.messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
    }
    return false;
}

bool SteganogramFlow::readSteganogramFromFile(const QString& name)
{
    // This returns true only when the password is missing; every other path returns false, whether
    // or not a job started.
    if (!p.session.hasPassword()) {
        p.messages.reportFailure(Failure::PasswordNeeded, localized(QStringLiteral("warning_enterPassword")));
        return true;
    }
    const QString path = QDir(p.documents.encrypted()).filePath(name);
    // A file that has gone is the import's failure.
    if (!pictureFileUsable(path, true)) {
        return false;
    }
    decrypSteganogram(path, false, std::nullopt);
    return false;
}

bool SteganogramFlow::makeSteganogramFromFile(const QString& name)
{
    // True is returned only for an empty plain text or a missing password, as in the read path.
    if (!p.texts.checkUnencryptedField()) {
        return true;
    }
    if (!p.session.hasPassword()) {
        p.messages.reportFailure(Failure::PasswordNeeded, localized(QStringLiteral("warning_enterPassword")));
        return true;
    }
    const QString path = QDir(p.documents.unencrypted()).filePath(name);
    // The job reads and decodes the picture, and takes the scale that makes its longer side N.
    if (!pictureFileUsable(path, false)) {
        return false;
    }
    if (!p.messages.documentsFolderReady(p.documents, p.documents.encrypted())) {
        return false;
    }
    // The long side N and the JPEG quality both come from the encrypted text.
    const auto [n, quality] = SteganogramPipeline::steganogramParameters(p.texts.encryptedText());
    // Named as the JPEG it will be: a carrier x.f5.png gives x.f5.jpg, which the list reads back.
    const QString carrierName = Tools::withoutExtension(QFileInfo(path).fileName()) + QStringLiteral(".jpg");
    QString out;
    try {
        // The engine picks the output path inside the encrypted folder; if it throws, the file
        // reads as invalid and no job starts.
        out = QString::fromStdU16String(
            encengine::NativeHelpers::makeNewFileForSteganogram(p.documents.encrypted().toStdU16String(),
                                                                carrierName.toStdU16String())
                .u16string());
    } catch (const encengine::Exception&) {
        p.messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        return false;
    }
    // The final name is checked with no ending added, since the engine has already appended
    // everything.
    if (const std::optional<QString> tooLong = platform::FileNames::tooLongMessage(QFileInfo(out).fileName(), 0)) {
        p.messages.reportFailure(Failure::UnusableFile, *tooLong);  // a carrier's long name with ".f5(1).jpg"
        return false;
    }
    // This path hands the job a file, not a decoded image, so any image left from the album flow
    // is dropped here.
    carrierImage.reset();
    SteganogramPipeline::MakeRequest request;
    request.text = p.texts.plainText();
    request.carrierFile = path;
    request.longSide = n;
    request.quality = quality;
    request.path = QFileInfo(out).absoluteFilePath();
    request.session = p.session.encryptor();
    startMake(std::move(request));
    return false;
}

// ---- the jobs ----------------------------------------------------------------------------------

bool SteganogramFlow::outputWithinBound(double width, double height, double scale)
{
    // When the scaled output is within the bound, nothing is reported.
    if (SteganogramPipeline::withinBound(QSizeF(width, height), scale)) {
        return true;
    }
    p.messages.reportFailure(Failure::SteganogramFailed, outputTooLargeText());
    return false;
}

void SteganogramFlow::wipe()
{
    carrierImage.reset();
    pickedCarrier.reset();
}

void SteganogramFlow::setCarrierImage(QImage image, double scale, int quality)
{
    carrierImage = std::move(image);
    steganogramScale = scale;
    steganogramQuality = quality;
}

void SteganogramFlow::beginSteganogramWork()
{
    // The wait dialog opens only for the first concurrent job, and only if none is already on
    // screen.
    if (p.state.steganogramJobBegan() && !p.messages.waitDialog()) {
        p.messages.showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
    }
}

void SteganogramFlow::endSteganogramWork(std::function<void()> report)
{
    // A job that is not the last reports at once while the wait dialog stays up. The last one
    // reports only after the dialog has gone, then emits finished. A surplus end also counts as
    // the last, because the count check is <= 0.
    if (!p.state.steganogramJobEnded()) {
        report();
        return;
    }
    QPointer<SteganogramFlow> self(this);
    // When this flow is destroyed before the dismissal ends, neither the report nor finished runs.
    p.messages.dismissWaitDialog([self, report = std::move(report)] {
        if (self) {
            report();
            emit self->finished();
        }
    });
}

SteganogramFlow::SteganogramFlow(Parts parts, QObject* parent) : QObject(parent), p(parts)
{
    // All three job results come back through these signals; each one closes the work its request
    // began.
    connect(&p.pipeline, &SteganogramPipeline::made, this, &SteganogramFlow::steganogramMade);
    connect(&p.pipeline, &SteganogramPipeline::readFinished, this, &SteganogramFlow::steganogramRead);
    connect(&p.pipeline, &SteganogramPipeline::carrierDecoded, this, &SteganogramFlow::carrierDecoded);
}

void SteganogramFlow::makeSteganogram(const QString& path, double scale, int jpegQuality, bool moveToAlbum)
{
    // Every refusal below drops the carrier, so a failed make never leaves an image for a later
    // one.
    if (!p.session.hasPassword()) {
        carrierImage.reset();
        p.messages.reportFailure(Failure::PasswordNeeded, localized(QStringLiteral("warning_enterPassword")));
        return;
    }
    if (!carrierImage || carrierImage->isNull()) {
        p.messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        carrierImage.reset();
        return;
    }
    // The bound is checked on the carrier's size with the requested scale, before any job starts.
    if (!outputWithinBound(carrierImage->width(), carrierImage->height(), scale)) {
        carrierImage.reset();
        return;
    }
    SteganogramPipeline::MakeRequest request;
    request.text = p.texts.plainText();
    // The image is moved into the request, then the now-empty optional is reset.
    request.carrier = std::move(*carrierImage);
    carrierImage.reset();
    request.scale = scale;
    request.quality = jpegQuality;
    request.path = path;
    // An album is named only for album-bound saves; a file-list make leaves it unset.
    if (moveToAlbum) {
        request.album = p.settings.albumName;
    }
    request.session = p.session.encryptor();
    startMake(std::move(request));
}

void SteganogramFlow::startMake(SteganogramPipeline::MakeRequest request)
{
    beginSteganogramWork();
    p.pipeline.make(std::move(request));
}

void SteganogramFlow::steganogramMade(const SteganogramPipeline::MakeReport& report)
{
    // The low-memory toast shows at once, even while the wait dialog is still up.
    if (report.lowMemory) {
        std::unique_ptr<Toast> toast = Toast::toastWithMessage(localized(QStringLiteral("warning_lowMemory")));
        toast->setToastType(ToastType::Warning);
        toast->showOnView(view());
    }
    // "---" stands in the report when no album was involved.
    const QString album = report.album.value_or(QStringLiteral("---"));
    endSteganogramWork([this, report, album] {
        // The outcomes are tried in order: carrier size, carrier pixels, output size, success, a
        // file kept after the album refused it, a failure text, and finally insufficient capacity
        // as the fallback.
        if (report.carrierTooLarge) {
            p.messages.reportFailure(Failure::PictureTooLarge);
        } else if (report.carrierOverPixelBound) {
            p.messages.reportFailure(Failure::SteganogramFailed,
                                     SteganogramPipeline::tooManyPixelsText(*report.carrierOverPixelBound));
        } else if (report.outputTooLarge) {
            p.messages.reportFailure(Failure::SteganogramFailed, outputTooLargeText());
        } else if (report.succeeded) {
            // Every value placed in the rich-text report is HTML-escaped; the status line below
            // gets them unescaped.
            const QString message =
                localized(QStringLiteral("common_text_algorithm")) + QStringLiteral(": <b>") +
                CommonHelpers::htmlEscaped(report.algorithmComment) + QStringLiteral(" + F5</b><br/><br/>") +
                localized(QStringLiteral("common_text_outputFile")) + QStringLiteral(": <b>") +
                CommonHelpers::htmlEscaped(report.outputName) + QStringLiteral("</b><br/><br/>") +
                localized(QStringLiteral("common_text_album")) + QStringLiteral(": <b>") +
                CommonHelpers::htmlEscaped(album) + QStringLiteral("</b>");
            p.messages.showOKDialog(localized(QStringLiteral("common_text_encryptionReport")), message);
            p.messages.printStatusTextWithTime(localized(QStringLiteral("common_text_encryption")) + QStringLiteral(": ") +
                                    report.algorithmComment + QStringLiteral(" + F5 : ") + report.outputName +
                                    QStringLiteral(" : OK"));
        } else if (report.keptPath) {
            // The album name fills <1>, and the kept file's native path fills {0}.
            p.messages.reportFailure(Failure::SteganogramFailed,
                          CommonHelpers::fillPlaceholders(localized(QStringLiteral("steganography_error_albumRefused")),
                                           {{QStringLiteral("<1>"), CommonHelpers::htmlEscaped(album)},
                                            {QStringLiteral("{0}"),
                                             CommonHelpers::htmlEscaped(QDir::toNativeSeparators(*report.keptPath))}}));
        } else if (report.failureText) {
            p.messages.reportFailure(Failure::SteganogramFailed, CommonHelpers::htmlEscaped(*report.failureText));
        } else {
            p.messages.reportFailure(Failure::SteganogramFailed,
                          localized(QStringLiteral("steganography_error_insufficientCapacity")));
        }
    });
}

void SteganogramFlow::decrypSteganogram(const QString& path, bool deleteSource,
                                            const std::optional<QString>& originalFileName)
{
    // The result returns through readFinished to steganogramRead.
    beginSteganogramWork();
    p.pipeline.read(path, deleteSource, originalFileName, p.session.encryptor());
}

void SteganogramFlow::steganogramRead(const SteganogramPipeline::ReadReport& report)
{
    endSteganogramWork([this, report] {
        using ReadFailure = SteganogramPipeline::ReadReport::Failure;
        // Picture and copy failures are checked first; a missing text means the import itself
        // failed.
        if (report.failure == ReadFailure::PictureTooLarge) {
            p.messages.reportFailure(Failure::PictureTooLarge);
            return;
        }
        if (report.failure == ReadFailure::NoPictureData) {
            p.messages.reportFailure(Failure::SteganogramFailed,
                          localized(QStringLiteral("Unable to get full size image URL/data.")));
            return;
        }
        if (report.failure == ReadFailure::TemporaryCopyFailed) {
            p.messages.reportFailure(Failure::SteganogramFailed, localized(QStringLiteral("error_cannotCreateTempFile")));
            return;
        }
        if (!report.text) {
            p.messages.reportFailure(Failure::SteganogramFailed, localized(QStringLiteral("steganography_error_incorrectImport")));
            return;
        }
        // Text too long for the areas is refused whole, and neither area changes.
        if (!TextAreaPanel::fitsTextAreas(*report.text)) {
            p.messages.reportFailure(Failure::TextTooLarge);
            return;
        }
        // The decrypted text replaces the plain text and the encrypted text is cleared. The
        // counter shows the text's size in UTF-16 units.
        p.texts.plainArea()->textView->setText(*report.text);
        p.texts.encryptedArea()->textView->setText(QString());
        p.texts.plainArea()->counterLabel->setText(QString::number(report.text->size()));
        p.texts.encryptedArea()->counterLabel->setText(QStringLiteral("0"));
        p.messages.printStatusTextWithTime(localized(QStringLiteral("common_text_decryption")) + QStringLiteral(": ") +
                                report.algorithmComment + QStringLiteral(" + F5 : ") + report.name +
                                QStringLiteral(" : OK"));
    });
}

}  // namespace ui::screens
