#pragma once
// What the main screen says: the status line (grey, red, or with the time of day), the toasts,
// the error and report dialogs, the question before a step goes on, and the wait dialog while a
// job runs. A failure goes out through the channels its kind has (channelsOf). The screen's flows
// speak through the same object.

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/main/Failure.h"
#include "ui/screens/shared/StatusLine.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ui::screens {

class Documents;

class MainScreenMessages {
public:
    // The status line is the screen's; it is there once the view has loaded.
    void setStatusLine(StatusLine* line) { statusLine = line; }

    // --- the status line --------------------------------------------------------------------------
    void printStatusText(const QString& text);
    void printStatusTextRed(const QString& text);
    void printStatusTextWithTime(const QString& text);

    // Tells a failure of that kind through its channels: text, or for a text over the areas'
    // bounds or a picture file over FileReader::maxPictureFileBytes their own words.
    void reportFailure(Failure kind, const QString& text = QString());

    // --- toasts and dialogs -----------------------------------------------------------------------
    void showErrorToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showOkToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showInfoToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showErrorDialog(const QString& message);
    void showOKDialog(const QString& title, const QString& message);
    // Asks whether to go on (the message under that key); onContinue runs when the answer is yes.
    void showConfirmation(const QString& messageKey, std::function<void()> onContinue);
    // The dialog that asks for a file name (its field refuses what no file name holds),
    // prefilled when given; its answer comes back to delegate under tag.
    // `ending` is what a save adds to the typed name (an extension, a counter): a name that the file
    // system could not take with it is refused in the dialog, with the bound.
    void openNameDialog(QObject* delegate, const QString& objectName, const QString& title,
                        long long tag, const std::optional<QString>& prefill, const QString& ending,
                        std::function<void()> onCancel);
    // Presented from the screen on top; beneath a lock screen or cover when one is up.
    static void presentOnTop(platform::ViewController* controller, bool animated);

    // --- the wait dialog --------------------------------------------------------------------------
    void showWaitDialog(const std::optional<QString>& message = std::nullopt);
    // Dismisses the wait dialog without animation and turns the idle timer back on; then runs
    // after it has gone (at once without one).
    void dismissWaitDialog(std::function<void()> then = {});
    // The wait dialog on screen, or none.
    platform::Alert* waitDialog() const { return waitAlert.data(); }
    // The status line (the steganography menu's cards end above it).
    StatusLine* statusLineView() const { return statusLine; }

    // Makes folder of documents when it is missing; when it cannot be made, says which folder in
    // an error toast and in the status line, and is false.
    bool documentsFolderReady(Documents& documents, const QString& folder);

private:
    StatusLine* statusLine = nullptr;
    QPointer<platform::Alert> waitAlert;
};

}  // namespace ui::screens
