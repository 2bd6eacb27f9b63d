// The main screen's text files: saving both texts under a typed name (asking before a file is
// replaced) and loading the file the file list hands back, by its directory and extension. The
// files themselves are Documents' work; a text file is read off the window's thread, through
// FileReader, so only regular files are opened.

#include "ui/screens/main/FirstViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Clock.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/screens/services/SecretCopies.h"
#include "ui/screens/shared/Tools.h"

#include <QDir>
#include <QPointer>
#include <QTextDocument>

#include <memory>

namespace ui::screens {

using dialogs::CommonHelpers;
using dialogs::OvercardButtonAlignment;
using dialogs::OvercardTransitionStyle;
using platform::localized;

namespace {

// The characters a file name may not hold.
const QString forbiddenNameCharacters = QStringLiteral("?:\"*|/\\<>");
// The name dialogs close by their buttons only (a drag or a click beside them would lose the
// typed name); their field refuses the characters it is given rather than taking only those.
constexpr bool dismissedByGesture = false;
constexpr bool withTextField = true;
constexpr bool onlyTheseCharacters = false;

}  // namespace

void FirstViewController::saveDecryptedToFileButton()
{
    if (!checkUnencryptedField() || !documentsFolderReady(unencryptedDirectory())) {
        return;
    }
    openFileNameDialog(localized(QStringLiteral("Save Unencrypted Text to File")), saveUnencryptedDialogTag);
}

void FirstViewController::saveEncryptedToFileButton()
{
    if (!checkEncryptedField() || !documentsFolderReady(encryptedDirectory())) {
        return;
    }
    std::vector<std::u16string> scratch(2);
    const bool changed =
        stateComparator->checkChange(EngineText(plainText()), encryptedText().toStdU16String(), scratch);
    if (changed && !CommonHelpers::hasZeroTrimmedLength(plainText())) {
        QPointer<FirstViewController> self(this);
        showConfirmation(QStringLiteral("warning_redTextSave"), [self] {
            if (self) {
                self->saveEncryptedToFileButtonExe();
            }
        });
        return;
    }
    saveEncryptedToFileButtonExe();
}

void FirstViewController::saveEncryptedToFileButtonExe()
{
    openFileNameDialog(localized(QStringLiteral("Save Encrypted Text to File")), saveEncryptedDialogTag);
}

void FirstViewController::openFileNameDialog(const QString& title, long long tag) {
    std::optional<QString> prefill;
    if (!lastTextFileName.isEmpty() && current.prefillFileName) {
        prefill = lastTextFileName;
    }
    openNameDialog(QStringLiteral("fileNameDialog"), title, tag, prefill, {});
}

void FirstViewController::openNameDialog(const QString& objectName, const QString& title, long long tag,
                                         const std::optional<QString>& prefill, std::function<void()> onCancel)
{
    auto* dialog = new dialogs::ImageAlertDialog(
        title, localized(QStringLiteral("common_text_enterFilename")), QImage(), OvercardButtonAlignment::SideBySide,
        OvercardTransitionStyle::Fade, dismissedByGesture, withTextField);
    dialog->setObjectName(objectName);
    if (prefill) {
        dialog->setTextFieldText(*prefill);
    }
    dialog->setTextFieldFilterWithChars(forbiddenNameCharacters, onlyTheseCharacters);
    dialog->setDelegate(this);
    dialog->setTag(tag);
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0,
                                                  std::move(onCancel)),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    presentOnTop(dialog, true);
}

void FirstViewController::didRecieveDataFromDialogWithDialog(dialogs::ImageAlertDialog*, QVariantList data)
{
    const dialogs::ImageAlertDialogData answer = dialogs::ImageAlertDialogData::fromList(data);
    if (answer.tag == steganogramNameDialogTag) {
        steganogramFileNameEntered(answer.text);
        return;
    }
    if (answer.tag != saveUnencryptedDialogTag && answer.tag != saveEncryptedDialogTag) {
        return;
    }
    const bool encrypted = answer.tag == saveEncryptedDialogTag;
    pendingFileName = Tools::trimString(answer.text) + QStringLiteral(".txt");
    const QString directory = encrypted ? encryptedDirectory() : unencryptedDirectory();
    const QString name = pendingFileName;
    // Made again should it have gone while the name was typed.
    if (!documentsFolderReady(directory)) {
        return;
    }
    QPointer<FirstViewController> self(this);
    auto save = [self, name, directory, encrypted] {
        if (!self) {
            return;
        }
        // The text on screen at this moment.
        const QString text = Tools::trimString(encrypted ? self->encryptedText() : self->plainText());
        self->lastTextFileName = Tools::withoutExtension(name);
        const bool saved = self->saveTextFile(name, directory, text);
        if (encrypted && saved) {
            // A text that did not reach its file is still fresh: flag and colour stay.
            self->state.encryptedTextUsed();
            if (!self->state.isEncryptedTextStale()) {
                self->setEncTextColorBlackOrBlue();
            }
        }
    };
    const Documents::SaveTarget target = Documents::saveTarget(QDir(directory).filePath(name));
    if (target == Documents::SaveTarget::NotAFile) {
        // A folder, a device or a named pipe of that name is never written over.
        reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        return;
    }
    if (target == Documents::SaveTarget::ExistingFile) {
        // The name goes into the dialog's HTML once, escaped.
        QString message = localized(QStringLiteral("warning_fileAlreadyExists"));
        message.replace(QLatin1String("{0}"), CommonHelpers::htmlEscaped(name));
        auto* dialog = new dialogs::ImageAlertDialog(
            localized(QStringLiteral("Replace File")), message,
            platform::namedImage(QStringLiteral("Question-Large.png")),
            OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
        dialog->setObjectName(QStringLiteral("replaceDialog"));
        dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                            new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1,
                                                       save)});
        presentOnTop(dialog, true);
        return;
    }
    save();
}

bool FirstViewController::saveTextFile(const QString& name, const QString& directory, const QString& text)
{
    QString reason;
    if (!Documents::writeTextFile(QDir(directory).filePath(name), text, &reason)) {
        reportFailure(Failure::FileNotSaved, reason);
        return false;
    }
    QString saved = localized(QStringLiteral("common_text_fileSaved"));
    saved.replace(QLatin1String("{0}"), name);
    showOkToast(saved);
    printStatusTextWithTime(localized(QStringLiteral("File saved: ")) + name);
    return true;
}

FirstViewController::TextFileContents FirstViewController::readTextFile(const QString& path)
{
    TextFileContents contents = Documents::readTextFile(path, maxTextFileBytes);
    if (contents.text && !fitsTextAreas(*contents.text)) {
        return {std::nullopt, true};  // a paragraph too long for the areas
    }
    return contents;
}

bool FirstViewController::fitsTextAreas(QStringView text)
{
    return text.size() <= maxTextLength && platform::TextView::longestParagraph(text) <= maxParagraphLength;
}

void FirstViewController::loadTextFileInto(const QString& name, const QString& directory, bool encrypted)
{
    lastTextFileName = Tools::withoutExtension(name);
    platform::TextView* area = encrypted ? encryptedPanel->textView : plainPanel->textView;
    const QString path = QDir(directory).filePath(name);
    // Its status alone (nothing is opened here): what is no regular file within the bound is
    // refused at once.
    const platform::FileReader::Refusal refusal = platform::FileReader::examine(path, maxTextFileBytes).refusal;
    if (refusal != platform::FileReader::Refusal::None) {
        if (refusal == platform::FileReader::Refusal::TooLarge) {
            reportFailure(Failure::TextTooLarge);
        } else {
            reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        }
        checkStateChange();
        return;
    }
    // While the file is read the texts stay as they are: the areas take no edits, and a change
    // made to the target from code meanwhile (Clean, Paste, a result) wins over the file.
    state.textFileLoadBegan();
    for (platform::TextView* view : {plainPanel->textView, encryptedPanel->textView}) {
        view->setReadOnly(true);
    }
    auto changed = std::make_shared<bool>(false);
    const QMetaObject::Connection watch =
        connect(area->document(), &QTextDocument::contentsChanged, this, [changed] { *changed = true; });
    // A read that takes a while shows the wait dialog; a short one shows nothing.
    auto waiting = std::make_shared<bool>(false);
    QPointer<platform::Timer> timer = platform::Timer::scheduled(0.5, false, this, [this, waiting](platform::Timer*) {
        if (state.isTextFileLoading() && !waitAlert) {
            *waiting = true;
            showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
        }
    });
    QPointer<platform::TextView> target = area;
    std::function<TextFileContents(const QString&)> reader = textFileReader;
    // On the process-wide queue rather than the screen's: a file is read while a steganogram job
    // runs, too. A read that fails in any way (out of memory, say) ends as an unreadable file.
    platform::runThenCallback(
        [reader, path] { return reader(path); }, this,
        [this, name, encrypted, target, changed, watch, waiting, timer](platform::JobResult<TextFileContents> result) {
            TextFileContents contents = result.succeeded() ? std::move(result.value()) : TextFileContents{};
            disconnect(watch);
            if (timer) {
                timer->invalidate();
            }
            state.textFileLoadEnded();
            for (platform::TextView* view : {plainPanel->textView, encryptedPanel->textView}) {
                view->setReadOnly(false);
            }
            QPointer<FirstViewController> self(this);
            auto land = [self, name, encrypted, target, changed, contents = std::move(contents)] {
                if (!self) {
                    return;
                }
                if (*changed || !target) {
                    // The area holds something newer than the file: it stays.
                } else if (contents.text) {
                    self->printStatusTextWithTime(localized(QStringLiteral("File loaded: ")) + name);
                    target->setText(*contents.text);
                    if (encrypted) {
                        self->state.encryptedTextUsed();
                    }
                } else if (contents.tooLarge) {
                    self->reportFailure(Failure::TextTooLarge);
                } else {
                    self->reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
                }
                self->checkStateChange();
                emit self->textFileLoadFinished();
            };
            if (*waiting) {
                dismissWaitDialog(std::move(land));
            } else {
                land();
            }
        });
}

void FirstViewController::addItemViewController(QObject*, const QStringList& message)
{
    const QString name = message.value(0);
    const QString marker = message.value(1);
    const QString extension = Tools::fileExtension(name);
    const bool encrypted = marker == QLatin1String("E");
    if (!encrypted && marker != QLatin1String("U")) {
        checkStateChange();
        return;
    }
    const QString directory = encrypted ? encryptedDirectory() : unencryptedDirectory();
    const bool text = extension == QLatin1String("txt");
    const bool picture = extension == QLatin1String("jpg") || (!encrypted && extension == QLatin1String("png"));
    if (!text && !picture) {
        reportFailure(Failure::UnusableFile, localized(QStringLiteral("Incorrect file type")));
        checkStateChange();
        return;
    }
    if (state.isTextFileLoading()) {
        return;  // one file at a time; the list cannot open meanwhile, so this comes from code
    }
    if (text) {
        // Unreadable as text: said for both directories.
        loadTextFileInto(name, directory, encrypted);
        return;
    }
    if (encrypted ? readSteganogramFromFile(name) : makeSteganogramFromFile(name)) {
        return;
    }
    checkStateChange();
}

}  // namespace ui::screens
