// The main screen's text files: saving either text, loading the one the file list hands back.

#include "ui/screens/main/TextFileFlow.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Clock.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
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

TextFileFlow::TextFileFlow(MainScreenState& state, MainScreenMessages& messages, Documents& documents,
                           const MainSettings& settings, MainScreenTexts& texts,
                           QObject* delegate, QObject* parent)
    : QObject(parent), state(state), messages(messages), documents(documents), current(settings), texts(texts),
      delegate(delegate)
{
}

void TextFileFlow::saveDecryptedToFileButton()
{
    if (!texts.checkUnencryptedField() || !messages.documentsFolderReady(documents, documents.unencrypted())) {
        return;
    }
    openFileNameDialog(localized(QStringLiteral("Save Unencrypted Text to File")), saveUnencryptedDialogTag);
}

void TextFileFlow::saveEncryptedToFileButton()
{
    if (!texts.checkEncryptedField() || !messages.documentsFolderReady(documents, documents.encrypted())) {
        return;
    }
    if (texts.encryptedTextOutdated()) {
        QPointer<TextFileFlow> self(this);
        messages.showConfirmation(QStringLiteral("warning_redTextSave"), [self] {
            if (self) {
                self->saveEncryptedToFileButtonExe();
            }
        });
        return;
    }
    saveEncryptedToFileButtonExe();
}

void TextFileFlow::saveEncryptedToFileButtonExe()
{
    openFileNameDialog(localized(QStringLiteral("Save Encrypted Text to File")), saveEncryptedDialogTag);
}

void TextFileFlow::openFileNameDialog(const QString& title, long long tag) {
    std::optional<QString> prefill;
    if (!lastTextFileName.isEmpty() && current.prefillFileName) {
        prefill = lastTextFileName;
    }
    // A text file's name takes its extension.
    messages.openNameDialog(delegate, QStringLiteral("fileNameDialog"), title, tag, prefill, QStringLiteral(".txt"), {});
}

bool TextFileFlow::nameEntered(long long tag, const QString& text)
{
    if (tag != saveUnencryptedDialogTag && tag != saveEncryptedDialogTag) {
        return false;
    }
    const bool encrypted = tag == saveEncryptedDialogTag;
    const QString pendingFileName = Tools::trimString(text) + QStringLiteral(".txt");
    const QString directory = encrypted ? documents.encrypted() : documents.unencrypted();
    const QString name = pendingFileName;
    // Made again should it have gone while the name was typed.
    if (!messages.documentsFolderReady(documents, directory)) {
        return true;
    }
    QPointer<TextFileFlow> self(this);
    auto save = [self, name, directory, encrypted] {
        if (!self) {
            return;
        }
        // The text on screen at this moment.
        const QString text = Tools::trimString(encrypted ? self->texts.encryptedText() : self->texts.plainText());
        self->lastTextFileName = Tools::withoutExtension(name);
        const bool saved = self->saveTextFile(name, directory, text);
        if (encrypted && saved) {
            // A text that did not reach its file is still fresh: flag and colour stay.
            self->state.encryptedTextUsed();
            if (!self->state.isEncryptedTextStale()) {
                self->texts.setEncTextColorBlackOrBlue();
            }
        }
    };
    const QString path = QDir(directory).filePath(name);
    const Documents::SaveTarget target = Documents::saveTarget(path);
    if (target == Documents::SaveTarget::NotAFile) {
        // A folder, a device or a named pipe of that name is never written over.
        messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        return true;
    }
    if (target == Documents::SaveTarget::ExistingFile || target == Documents::SaveTarget::Link) {
        // The name (and where a link leads) goes into the dialog's HTML once, escaped.
        const bool link = target == Documents::SaveTarget::Link;
        const QString leadsTo = platform::LocalFiles::linkTarget(path).value_or(QString());
        const QString message = CommonHelpers::fillPlaceholders(
            localized(link ? QStringLiteral("warning_fileIsLink") : QStringLiteral("warning_fileAlreadyExists")),
            {{QStringLiteral("{0}"), CommonHelpers::htmlEscaped(name)},
             {QStringLiteral("{1}"), CommonHelpers::htmlEscaped(leadsTo)}});
        auto* dialog = new dialogs::ImageAlertDialog(
            localized(QStringLiteral("Replace File")), message,
            platform::namedImage(QStringLiteral("Question-Large.png")),
            OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
        dialog->setObjectName(QStringLiteral("replaceDialog"));
        dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                            new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1,
                                                       save)});
        MainScreenMessages::presentOnTop(dialog, true);
        return true;
    }
    save();
    return true;
}

bool TextFileFlow::saveTextFile(const QString& name, const QString& directory, const QString& text)
{
    QString reason;
    if (!Documents::writeTextFile(QDir(directory).filePath(name), text, &reason)) {
        messages.reportFailure(Failure::FileNotSaved, reason);
        return false;
    }
    QString saved = localized(QStringLiteral("common_text_fileSaved"));
    saved.replace(QLatin1String("{0}"), name);
    messages.showOkToast(saved);
    messages.printStatusTextWithTime(localized(QStringLiteral("File saved: ")) + name);
    return true;
}

TextFileFlow::TextFileContents TextFileFlow::readTextFile(const QString& path)
{
    TextFileContents contents = Documents::readTextFile(path, TextAreaPanel::maxTextFileBytes);
    if (contents.text && !TextAreaPanel::fitsTextAreas(*contents.text)) {
        return {std::nullopt, true};  // a paragraph too long for the areas
    }
    return contents;
}

void TextFileFlow::loadTextFileInto(const QString& name, const QString& directory, bool encrypted)
{
    lastTextFileName = Tools::withoutExtension(name);
    platform::TextView* area = encrypted ? texts.encryptedArea()->textView : texts.plainArea()->textView;
    const QString path = QDir(directory).filePath(name);
    // Its status alone (nothing is opened here): what is no regular file within the bound is
    // refused at once.
    const platform::FileReader::Refusal refusal = platform::FileReader::examine(path, TextAreaPanel::maxTextFileBytes).refusal;
    if (refusal != platform::FileReader::Refusal::None) {
        if (refusal == platform::FileReader::Refusal::TooLarge) {
            messages.reportFailure(Failure::TextTooLarge);
        } else {
            messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
        }
        texts.checkStateChange();
        return;
    }
    // While the file is read the texts stay as they are: the areas take no edits, and a change
    // made to the target from code meanwhile (Clean, Paste, a result) wins over the file.
    state.textFileLoadBegan();
    for (platform::TextView* view : {texts.plainArea()->textView, texts.encryptedArea()->textView}) {
        view->setReadOnly(true);
    }
    auto changed = std::make_shared<bool>(false);
    const QMetaObject::Connection watch =
        connect(area->document(), &QTextDocument::contentsChanged, this, [changed] { *changed = true; });
    // A read that takes a while shows the wait dialog; a short one shows nothing.
    auto waiting = std::make_shared<bool>(false);
    QPointer<platform::Timer> timer = platform::Timer::scheduled(0.5, false, this, [this, waiting](platform::Timer*) {
        if (state.isTextFileLoading() && !messages.waitDialog()) {
            *waiting = true;
            messages.showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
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
            for (platform::TextView* view : {texts.plainArea()->textView, texts.encryptedArea()->textView}) {
                view->setReadOnly(false);
            }
            QPointer<TextFileFlow> self(this);
            auto land = [self, name, encrypted, target, changed, contents = std::move(contents)] {
                if (!self) {
                    return;
                }
                if (*changed || !target) {
                    // The area holds something newer than the file: it stays.
                } else if (contents.text) {
                    self->messages.printStatusTextWithTime(localized(QStringLiteral("File loaded: ")) + name);
                    target->setText(*contents.text);
                    if (encrypted) {
                        self->state.encryptedTextUsed();
                    }
                } else if (contents.tooLarge) {
                    self->messages.reportFailure(Failure::TextTooLarge);
                } else {
                    self->messages.reportFailure(Failure::UnusableFile, localized(QStringLiteral("Invalid file")));
                }
                self->texts.checkStateChange();
                emit self->loadFinished();
            };
            if (*waiting) {
                messages.dismissWaitDialog(std::move(land));
            } else {
                land();
            }
        });
}

}  // namespace ui::screens
