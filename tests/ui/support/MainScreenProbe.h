#pragma once
// What the tests, the scenes and the benchmarks reach of the main screen beyond its face. The
// widgets are found by their object names (each outlet's widget is named as its field), as a
// person finds them by what they show; the rest is the screen's state and the steps a test takes
// without a click (a dialog put up for a picture, a session set, a job waited for), through the
// friendship FirstViewController grants this class alone. Header-only, so that the benchmarks
// use it without the test support library.
//
//     probe(screen).decryptedTextView()->setText(...);
//     QTRY_VERIFY(!probe(screen).isTextOperationRunning());

#include "ui/platform/Alert.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/services/Documents.h"
#include "ui/screens/services/MainSettings.h"
#include "ui/screens/services/SteganogramPipeline.h"
#include "ui/screens/services/TextSession.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/StatusLine.h"

#include <QImage>
#include <QLatin1String>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ui::test {

class MainScreenProbe {
public:
    using Screen = screens::FirstViewController;

    explicit MainScreenProbe(Screen* screen) : s(*screen) {}
    explicit MainScreenProbe(Screen& screen) : s(screen) {}

    // --- the widgets, by their object names (the view loads on the first) ---------------------------
    platform::TextView* decryptedTextView() const { return widget<platform::TextView>("decryptedTextView"); }
    platform::TextView* encryptedTextView() const { return widget<platform::TextView>("encryptedTextView"); }
    screens::ScreenButton* encryptButton() const { return button("encryptButton"); }
    screens::ScreenButton* decryptButton() const { return button("decryptButton"); }
    screens::ScreenButton* passwordButton() const { return button("passwordButton"); }
    screens::ScreenButton* cleanButton() const { return button("cleanButton"); }
    screens::ScreenButton* moreButton() const { return button("moreButton"); }
    screens::ScreenButton* doneDecButton() const { return button("doneDecButton"); }
    screens::ScreenButton* doneEncButton() const { return button("doneEncButton"); }
    screens::ScreenButton* loadDecButton() const { return button("loadDecButton"); }
    screens::ScreenButton* saveDecButton() const { return button("saveDecButton"); }
    screens::ScreenButton* shareDecButton() const { return button("shareDecButton"); }
    screens::ScreenButton* pasteDecButton() const { return button("pasteDecButton"); }
    screens::ScreenButton* loadEncButton() const { return button("loadEncButton"); }
    screens::ScreenButton* saveEncButton() const { return button("saveEncButton"); }
    screens::ScreenButton* shareEncButton() const { return button("shareEncButton"); }
    screens::ScreenButton* pasteEncButton() const { return button("pasteEncButton"); }
    screens::StatusLine* bottomStatusBar() const { return widget<screens::StatusLine>("bottomStatusBar"); }
    screens::FitLabel* unencCounterLabel() const { return widget<screens::FitLabel>("unencCounterLabel"); }
    screens::FitLabel* encCounterLabel() const { return widget<screens::FitLabel>("encCounterLabel"); }
    screens::TabBar* bottomTabBar() const { return widget<screens::TabBar>("bottomTabBar"); }
    // The two texts as typed (exactly).
    QString plainText() const { return s.plainText(); }
    QString encryptedText() const { return s.encryptedText(); }

    // --- state ----------------------------------------------------------------------------------------
    // The first appearance without a session opens the password screen; a screen told to skip it
    // appears as it does later on (tests and benchmarks that look at the screen itself).
    void skipFirstAppearance() { s.state.firstAppearanceDone(); }
    bool isFirstAppearancePending() const { return s.state.isFirstAppearancePending(); }
    // Marks the steganography note seen (the menu then opens at once) or not; the stored count
    // decides again when the settings are read.
    void setSteganographyNoteSeen(bool seen) { s.steganographyNoteCounter = seen ? 1 : 0; }
    // The settings as last read, and reading them again.
    const screens::MainSettings& settings() const { return s.current; }
    void loadSettingsParameters() { s.loadSettingsParameters(); }
    // The encrypted text is the envelope of the last encryption (it shows blue until edited).
    bool isEncryptedTextFresh() const { return s.state.isEncryptedTextFresh(); }
    void setEncryptedTextFresh(bool fresh) { fresh ? s.state.encryptionLanded() : s.state.encryptedTextUsed(); }
    void setEncTextColorBlackOrBlue() { s.setEncTextColorBlackOrBlue(); }
    // Whether the encrypted area may be edited without the question first.
    void setEncryptedEditConfirmed(bool confirmed) { confirmed ? s.state.encryptedEditConfirmed() : s.state.editingBegan(); }
    // The counters and the colour follow the texts.
    void checkStateChange() { s.checkStateChange(); }
    // The documents directory and the plain-text and encrypted directories in it; another root.
    const QString& documentsDirectory() const { return s.documentsDirectory(); }
    const QString& unencryptedDirectory() const { return s.unencryptedDirectory(); }
    const QString& encryptedDirectory() const { return s.encryptedDirectory(); }
    void useDocumentsDirectory(const QString& root) { s.useDocumentsDirectory(root); }
    // The name of the last text file loaded or saved; the one the next steganogram is offered under.
    const QString& lastFileName() const { return s.lastTextFileName; }
    const QString& steganogramFileName() const { return s.steganogramName; }
    // The wait dialog on screen, or none.
    platform::Alert* waitDialog() const { return s.waitAlert.data(); }

    // --- the session, the jobs, the files ---------------------------------------------------------------
    screens::TextSession& textSession() { return s.session; }
    screens::SteganogramPipeline& steganograms() { return s.pipeline; }
    platform::JobQueue& jobs() { return s.jobQueue; }
    bool isTextOperationRunning() const { return s.session.isRunning(); }
    bool isSteganogramRunning() const { return s.state.isSteganogramRunning(); }
    bool isTextFileLoading() const { return s.state.isTextFileLoading(); }
    // What reads a chosen text file in place of the screen's own reader (readTextFile).
    void setTextFileReader(std::function<screens::Documents::TextFileContents(const QString&)> reader)
    {
        s.textFileReader = std::move(reader);
    }
    static screens::Documents::TextFileContents readTextFile(const QString& path) { return Screen::readTextFile(path); }
    bool saveTextFile(const QString& name, const QString& directory, const QString& text)
    {
        return s.saveTextFile(name, directory, text);
    }
    // The steganogram flows past their pickers and dialogs.
    void setCarrierImage(QImage image, double scale, int quality)
    {
        s.setCarrierImage(std::move(image), scale, quality);
    }
    bool hasCarrierImage() const { return s.carrierImage.has_value(); }
    void steganogramFileNameEntered(const QString& text) { s.steganogramFileNameEntered(text); }
    void decrypSteganogram(const QString& path, bool deleteSource, const std::optional<QString>& originalFileName)
    {
        s.decrypSteganogram(path, deleteSource, originalFileName);
    }

    // --- surfaces put up without the steps before them --------------------------------------------------
    void printStatusText(const QString& text) { s.printStatusText(text); }
    void printStatusTextRed(const QString& text) { s.printStatusTextRed(text); }
    void printStatusTextWithTime(const QString& text) { s.printStatusTextWithTime(text); }
    void reportFailure(screens::Failure kind, const QString& text = QString()) { s.reportFailure(kind, text); }
    void showErrorDialog(const QString& message) { s.showErrorDialog(message); }
    void showOKDialog(const QString& title, const QString& message) { s.showOKDialog(title, message); }
    void showWaitDialog(const std::optional<QString>& message = std::nullopt) { s.showWaitDialog(message); }
    void dismissWaitDialog(std::function<void()> then = {}) { s.dismissWaitDialog(std::move(then)); }
    void openFileNameDialog(const QString& title, long long tag) { s.openFileNameDialog(title, tag); }
    void openSteganography() { s.openSteganography(); }
    void openSteganogramActionSheet() { s.openSteganogramActionSheet(); }
    void showBottomToolbar() { s.showBottomToolbar(); }
    void hideBottomToolbar() { s.hideBottomToolbar(); }
    void didReceiveMemoryWarning() { s.didReceiveMemoryWarning(); }

private:
    template <class T>
    T* widget(const char* name) const
    {
        return s.view()->findChild<T*>(QLatin1String(name));
    }
    screens::ScreenButton* button(const char* name) const { return widget<screens::ScreenButton>(name); }

    Screen& s;
};

inline MainScreenProbe probe(screens::FirstViewController* screen)
{
    return MainScreenProbe(screen);
}
inline MainScreenProbe probe(screens::FirstViewController& screen)
{
    return MainScreenProbe(screen);
}

}  // namespace ui::test
