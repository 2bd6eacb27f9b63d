// The main screen's text files: saving both texts under a typed name (asking before a file is
// replaced) and loading the file the file list hands back, by its directory and extension.

#include "ui/screens/FirstViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/screens/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace ui::screens {

using dialogs::CommonHelpers;
using platform::localized;

namespace {

// The name without its last extension ("notes.txt.txt" gives "notes.txt"; a leading dot is no
// extension).
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Unlike withoutExtension, a leading dot counts here: ".txt" gives "txt". The result is
// lowercased, so "Notes.TXT" gives "txt"; no dot gives an empty string.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1).toLower() : QString();
}

// The characters a file name may not hold.
const QString forbiddenNameCharacters = QStringLiteral("?:\"*|/\\<>");

}  // namespace

// Tag 1 tells didRecieveDataFromDialogWithDialog that the typed name is for the unencrypted text.
void FirstViewController::saveDecryptedToFileButton()
{
    if (!checkUnencryptedField()) {
        return;
    }
    openFileNameDialog(localized(QStringLiteral("Save Unencrypted Text to File")), 1);
}

void FirstViewController::saveEncryptedToFileButton()
{
    if (!checkEncryptedField()) {
        return;
    }
    // When stateComparator reports a change for the current pair of texts and the plain text is
    // not blank, a confirmation comes first. The save then runs only from its callback; otherwise
    // it runs at once.
    std::vector<std::u16string> scratch(2);
    const bool changed =
        stateComparator->checkChange(plainText().toStdU16String(), encryptedText().toStdU16String(), scratch);
    if (changed && !CommonHelpers::hasZeroTrimmedLength(plainText())) {
        // The confirmation may answer after the controller is gone; the QPointer then turns the
        // callback into a no-op.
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
    openFileNameDialog(localized(QStringLiteral("Save Encrypted Text to File")), 3);
}

// tag comes back as the first item of the dialog's data: 1 for the unencrypted text, 3 for the
// encrypted one. The field rejects forbiddenNameCharacters, and lastFileName is prefilled only
// when the setting allows it.
void FirstViewController::openFileNameDialog(const QString& title, long long tag)
{
    auto* dialog = new dialogs::ImageAlertDialog(title, localized(QStringLiteral("common_text_enterFilename")), QImage(),
                                                 0, 3, false, true);
    dialog->setObjectName(QStringLiteral("fileNameDialog"));
    if (!lastFileName.isEmpty() && settings.prefillFileName) {
        dialog->setTextFieldText(lastFileName);
    }
    dialog->setTextFieldFilterWithChars(forbiddenNameCharacters, false);
    dialog->setDelegate(this);
    dialog->setTag(tag);
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    presentOnTop(dialog, true);
}

void FirstViewController::didRecieveDataFromDialogWithDialog(dialogs::ImageAlertDialog*, QVariantList data)
{
    // QVariantList::value returns a default for a missing item, so a short list gives tag 0 and is
    // ignored below.
    const long long tag = data.value(0).toLongLong();
    const QString typed = data.value(1).toString();
    if (tag == 10) {
        steganogramFileNameEntered(typed);
        return;
    }
    if (tag != 1 && tag != 3) {
        return;
    }
    const bool encrypted = tag == 3;
    // ".txt" is always appended: "notes" becomes "notes.txt", and a typed "notes.txt" becomes
    // "notes.txt.txt".
    pendingFileName = Tools::trimString(typed) + QStringLiteral(".txt");
    const QString directory = encrypted ? encryptedDirectory : unencryptedDirectory;
    const QString name = pendingFileName;
    QPointer<FirstViewController> self(this);
    // Everything is captured by value so the lambda can also run later from the Replace dialog's
    // Continue button; Cancel there saves nothing.
    auto save = [self, name, directory, encrypted] {
        if (!self) {
            return;
        }
        // The text on screen at this moment.
        const QString text = Tools::trimString(encrypted ? self->encryptedText() : self->plainText());
        // Set before the write, so the name is remembered even when the save fails.
        self->lastFileName = withoutExtension(name);
        const bool saved = self->saveTextFile(name, directory, text);
        if (encrypted && saved) {
            // A text that did not reach its file is still fresh: flag and colour stay.
            self->encryptedTextIsFresh = false;
            if (!self->encryptedTextStale) {
                self->setEncTextColorBlackOrBlue();
            }
        }
    };
    if (QFileInfo::exists(QDir(directory).filePath(name))) {
        // The name goes into the dialog's HTML once, escaped.
        QString message = localized(QStringLiteral("warning_fileAlreadyExists"));
        message.replace(QLatin1String("{0}"), CommonHelpers::htmlEscaped(name));
        auto* dialog = new dialogs::ImageAlertDialog(localized(QStringLiteral("Replace File")), message,
                                                     platform::namedImage(QStringLiteral("Question-Large.png")), 0, 3,
                                                     false);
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
    // Written aside and moved in place only once complete: a failure leaves the old file whole.
    QSaveFile file(QDir(directory).filePath(name));
    const QByteArray bytes = text.toUtf8();
    // Short-circuits: nothing is written unless open succeeds, and commit runs only after every
    // byte was written. The text is stored as UTF-8 without a byte-order mark.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        // Read before cancelWriting, so the toast shows the error of the failed step.
        const QString reason = file.errorString();
        file.cancelWriting();
        showErrorToast(reason);
        return false;
    }
    QString saved = localized(QStringLiteral("common_text_fileSaved"));
    saved.replace(QLatin1String("{0}"), name);
    showOkToast(saved);
    printStatusTextWithTime(localized(QStringLiteral("File saved: ")) + name);
    return true;
}

std::optional<QString> FirstViewController::loadTextFile(const QString& name, const QString& directory)
{
    // Set before opening, so even a file that fails to load prefills the next save dialog.
    lastFileName = withoutExtension(name);
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    // Any invalid UTF-8 sequence makes hasError true and rejects the whole file instead of loading
    // a text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);  // a byte-order mark is no part of the text
    }
    printStatusTextWithTime(localized(QStringLiteral("File loaded: ")) + name);
    return convertWindowsBreaklines(text);
}

void FirstViewController::addItemViewController(QObject*, const QStringList& message)
{
    // message[0] is the file name; message[1] picks the side: "E" loads into the encrypted view
    // from encryptedDirectory, "U" into the decrypted view from unencryptedDirectory. Any other
    // marker loads nothing.
    const QString name = message.value(0);
    const QString marker = message.value(1);
    const QString extension = extensionOf(name);
    if (marker == QLatin1String("E")) {
        if (extension == QLatin1String("txt")) {
            if (const std::optional<QString> text = loadTextFile(name, encryptedDirectory)) {
                encryptedTextView->setText(*text);
                // Text loaded from a file is not a fresh encryption result.
                encryptedTextIsFresh = false;
            } else {
                showErrorToast(localized(QStringLiteral("Invalid file")));
            }
        } else if (extension == QLatin1String("jpg")) {
            // A handled steganogram returns here and skips checkStateChange. When the reader
            // returns false, control falls through to checkStateChange like the other cases.
            if (readSteganogramFromFile(name)) {
                return;
            }
        } else {
            showErrorToast(localized(QStringLiteral("Incorrect file type")));
        }
    } else if (marker == QLatin1String("U")) {
        if (extension == QLatin1String("txt")) {
            if (const std::optional<QString> text = loadTextFile(name, unencryptedDirectory)) {
                decryptedTextView->setText(*text);
            } else {
                // Unreadable as text: said, as for the encrypted directory.
                showErrorToast(localized(QStringLiteral("Invalid file")));
            }
        } else if (extension == QLatin1String("jpg") || extension == QLatin1String("png")) {
            if (makeSteganogramFromFile(name)) {
                return;
            }
        } else {
            showErrorToast(localized(QStringLiteral("Incorrect file type")));
        }
    }
    // Runs after a load, after an error toast, and for unknown markers alike.
    checkStateChange();
}

}  // namespace ui::screens
