/*
 * Carries everything the main screen tells the person: status line text in a plain or warning
 * tone, toasts, image alert dialogs and the wait dialog. reportFailure builds the words for a
 * failure kind, then sends them to each channel whose bit channelsOf(kind) sets, so one failure
 * can reach a toast, a dialog and the status line at once. Every dialog here goes up through
 * presentOnTop, from the presenter's top controller. showWaitDialog and dismissWaitDialog come in
 * pairs: the first turns the idle timer off and the second turns it back on. The wait alert is
 * held by a QPointer, so it reads as none once the alert is destroyed.
 */
#include "ui/screens/main/MainScreenMessages.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/Device.h"
#include "ui/platform/FileNames.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/IdleTimer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/screens/main/TextAreaPanel.h"
#include "ui/screens/services/Documents.h"

#include <QTime>

#include <utility>

namespace ui::screens {

using dialogs::OvercardButtonAlignment;
using dialogs::OvercardTransitionStyle;
using platform::localized;

void MainScreenMessages::printStatusText(const QString& text)
{
    // The tone is set on every call, so plain text that follows a red message does not stay red.
    statusLine->setTone(StatusLine::Tone::Plain);
    statusLine->setText(text);
}

void MainScreenMessages::printStatusTextRed(const QString& text)
{
    statusLine->setTone(StatusLine::Tone::Warning);
    statusLine->setText(text);
}

// For example, "Saved" shows as the current time, then " | ", then "Saved".
void MainScreenMessages::printStatusTextWithTime(const QString& text)
{
    // The time of day in the program's language, with seconds, without the time zone.
    printStatusText(StatusLine::timeText(QTime::currentTime(), platform::Localization::locale()) +
                    QStringLiteral(" | ") + text);
}

void MainScreenMessages::reportFailure(Failure kind, const QString& text)
{
    // `said` goes to the toast and the dialog, and `gist` to the status line; both are the
    // caller's text unless the kind below replaces them.
    QString said = text;
    QString gist = text;
    // For this kind the caller's text is ignored: <1> and <2> become the areas' length bounds in
    // localized numbers.
    if (kind == Failure::TextTooLarge) {
        // The toast stays as long as its explanation takes to read; the status line keeps the gist.
        said = localized(QStringLiteral("warning_textTooLarge"))
                   .replace(QLatin1String("<1>"), platform::Localization::number(TextAreaPanel::maxTextLength))
                   .replace(QLatin1String("<2>"), platform::Localization::number(TextAreaPanel::maxParagraphLength));
        gist = localized(QStringLiteral("warning_textTooLargeShort"));
    } else if (kind == Failure::PictureTooLarge) {
        // Only the toast and dialog words are replaced here; the status line still gets the passed
        // text. The byte bound is divided as an integer, so a bound of 2,500,000 would read as 2.
        said = localized(QStringLiteral("warning_pictureTooLarge"))
                   .replace(QLatin1String("<1>"),
                            platform::Localization::number(platform::FileReader::maxPictureFileBytes / 1'000'000));
    }
    // This is a bit mask: each set channel is served in turn, and a kind with no bits shows
    // nothing.
    const unsigned channels = channelsOf(kind);
    if (channels & ToastChannel) {
        showErrorToast(said);
    }
    if (channels & DialogChannel) {
        showErrorDialog(said);
    }
    if (channels & StatusLineChannel) {
        printStatusTextRed(gist);
    }
}

void MainScreenMessages::showErrorToast(const QString& text, std::optional<float> delay)
{
    // With a delay given, the helper gets it; without one, the helper's own default applies. The
    // two toast wrappers below work the same way.
    delay ? dialogs::CommonHelpers::showErrorToast(text, *delay) : dialogs::CommonHelpers::showErrorToast(text);
}

void MainScreenMessages::showOkToast(const QString& text, std::optional<float> delay)
{
    delay ? dialogs::CommonHelpers::showOKToast(text, *delay) : dialogs::CommonHelpers::showOKToast(text);
}

void MainScreenMessages::showInfoToast(const QString& text, std::optional<float> delay)
{
    delay ? dialogs::CommonHelpers::showInfoToast(text, *delay) : dialogs::CommonHelpers::showInfoToast(text);
}

void MainScreenMessages::showErrorDialog(const QString& message) {
    // The last false sits where openNameDialog passes dismissedByGesture, so the dialog closes
    // only by its button.
    auto* dialog = new dialogs::ImageAlertDialog(
        localized(QStringLiteral("Error")), message,
        platform::namedImage(QStringLiteral("Cancel-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    // This is the one button; it has no action of its own and only closes the dialog.
    dialog->addButton(new dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
    presentOnTop(dialog, true);
}

void MainScreenMessages::showOKDialog(const QString& title, const QString& message) {
    auto* dialog = new dialogs::ImageAlertDialog(
        title, message, platform::namedImage(QStringLiteral("OK-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    dialog->addButton(new dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
    presentOnTop(dialog, true);
}

void MainScreenMessages::showConfirmation(const QString& messageKey,
                                           std::function<void()> onContinue) {
    auto* dialog = new dialogs::ImageAlertDialog(
        localized(QStringLiteral("common_text_continue")), localized(messageKey),
        platform::namedImage(QStringLiteral("Question-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    // Cancel sits at index 0 with no action; Continue sits at index 1 and carries onContinue, so
    // the callback runs only on that answer.
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1,
                                                   std::move(onContinue))});
    presentOnTop(dialog, true);
}

void MainScreenMessages::presentOnTop(platform::ViewController* controller, bool animated)
{
    // Presented from the screen on top; beneath a lock screen or cover when one is up.
    platform::Presenter::shared().topController()->present(controller, animated);
}

void MainScreenMessages::showWaitDialog(const std::optional<QString>& message)
{
    const QString text = message.value_or(QStringLiteral("Please wait ..."));
    // The idle timer stays off for as long as the wait dialog is up; only dismissWaitDialog turns
    // it back on.
    platform::IdleTimer::shared().setDisabled(true);
    auto* alert = new platform::Alert(QString(), text, QString(), {});
    alert->setObjectName(QStringLiteral("waitDialog"));
    // The spinner is white in the dark style and grey otherwise.
    const auto style = platform::Device::isDarkStyle() ? platform::ActivityIndicator::Style::White
                                                      : platform::ActivityIndicator::Style::Gray;
    auto* spinner = new platform::ActivityIndicator(style);
    spinner->setObjectName(QStringLiteral("waitSpinner"));
    spinner->resize(40, 40);
    alert->setMessageIcon(spinner);
    spinner->setHidesWhenStopped(true);
    spinner->startAnimating();
    // The alert is stored before it shows, so waitDialog() already reports it during the show.
    waitAlert = alert;
    alert->show(true);
}

void MainScreenMessages::dismissWaitDialog(std::function<void()> then)
{
    // The timer is turned back on even when no wait dialog is left, so the pairing with
    // showWaitDialog holds.
    platform::IdleTimer::shared().setDisabled(false);
    // The member is cleared before dismissing. If `then` opens a new wait dialog, the new one is
    // stored and stays stored, and waitDialog() is already none while this one goes.
    QPointer<platform::Alert> dialog = waitAlert;
    waitAlert = nullptr;
    if (dialog) {
        // Only the wait dialog goes: a lock screen over it stays.
        dialog->dismiss(false, std::move(then));
    } else if (then) {
        // With no dialog left, `then` runs at once, synchronously; an empty function is not
        // called.
        then();
    }
}

bool MainScreenMessages::documentsFolderReady(Documents& documents, const QString& folder)
{
    // makeFolder gives nullopt on success; otherwise it gives the folder that failed, which fills
    // {0}.
    const std::optional<QString> failed = documents.makeFolder(folder);
    if (!failed) {
        return true;
    }
    // What failed and where, at once: not the system's words of a later write ("No such file or
    // directory"), which name neither.
    const QString message = localized(QStringLiteral("error_folderCannotBeCreated")).replace(QLatin1String("{0}"), *failed);
    reportFailure(Failure::FolderUnavailable, message);
    return false;
}

namespace {

// The name dialogs close by their buttons only (a drag or a click beside them would lose the
// typed name); their field refuses the characters it is given rather than taking only those.
constexpr bool dismissedByGesture = false;
constexpr bool withTextField = true;
constexpr bool onlyTheseCharacters = false;

}  // namespace

void MainScreenMessages::openNameDialog(QObject* delegate, const QString& objectName, const QString& title, long long tag,
                                         const std::optional<QString>& prefill, const QString& ending,
                                         std::function<void()> onCancel)
{
    auto* dialog = new dialogs::ImageAlertDialog(
        title, localized(QStringLiteral("common_text_enterFilename")), QImage(), OvercardButtonAlignment::SideBySide,
        OvercardTransitionStyle::Fade, dismissedByGesture, withTextField);
    dialog->setObjectName(objectName);
    if (prefill) {
        dialog->setTextFieldText(*prefill);
    }
    // Because onlyTheseCharacters is false, the characters in the list are refused, not the only
    // ones allowed.
    dialog->setTextFieldFilterWithChars(platform::FileNames::forbiddenCharacters(), onlyTheseCharacters);
    // The ending's bytes are counted in advance, so the check weighs the typed name plus the
    // ending. With " (99999).JPG" (12 bytes), a name passes only if it still fits with those 12
    // bytes added.
    const qsizetype added = platform::FileNames::bytesOf(ending);
    dialog->setTextFieldCheck(
        [added](const QString& text) { return platform::FileNames::tooLongMessage(text, added); });
    // Continue carries no action: the typed name reaches the delegate, tagged with tag, so one
    // delegate can tell its name dialogs apart.
    dialog->setDelegate(delegate);
    dialog->setTag(tag);
    // onCancel runs only on Cancel; Continue never calls it.
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0,
                                                  std::move(onCancel)),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    presentOnTop(dialog, true);
}

}  // namespace ui::screens
