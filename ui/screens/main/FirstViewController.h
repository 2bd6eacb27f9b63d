#pragma once
// The main screen: the plain text (upper area) and the encrypted text (lower area), a status
// line, two character counters and a tool bar. Through it the user sets the session password,
// encrypts and decrypts, copies, shares and pastes, cleans, and opens every other screen. It owns
// the session for the whole process, reads the settings, colours the encrypted text by its state,
// and guards the window with the lock screen or the privacy cover whenever the application stops
// being active.
//
// The screen keeps the outlets and the actions; the rest is handed on: what it remembers between
// steps to MainScreenState, what it says to MainScreenMessages, the text files to TextFileFlow,
// the steganograms to SteganogramFlow, the session and its Encrypt and Decrypt jobs to
// TextSession, the pictures and the steganogram jobs to SteganogramPipeline (both on the screen's
// one job queue), the folders to Documents. The two text areas with their rows are TextAreaPanels.

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/BusyCursor.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/TextView.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/main/ChildScreens.h"
#include "ui/screens/main/Failure.h"
#include "ui/screens/main/MainScreenMessages.h"
#include "ui/screens/main/MainScreenState.h"
#include "ui/screens/main/MainScreenTexts.h"
#include "ui/screens/main/SteganogramFlow.h"
#include "ui/screens/main/TextAreaPanel.h"
#include "ui/screens/main/TextFileFlow.h"
#include "ui/screens/sheet/KvActionSheetDelegate.h"
#include "ui/screens/services/Documents.h"
#include "ui/screens/services/MainSettings.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/StatusLine.h"
#include "ui/screens/services/SteganogramPipeline.h"
#include "ui/screens/services/TextSession.h"

#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/NativeStateComparator.h"
#include "encengine/foundation/Types.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ui::screens {

class FirstViewController : public platform::ViewController,
                            public platform::TextViewDelegate,
                            public dialogs::ImageAlertDialogDelegate,
                            public dialogs::SteganogramDialogDelegate,
                            public KvActionSheetDelegate,
                            public PasswordViewControllerDelegate,
                            public LoadFileViewControllerDelegate,
                            public MainScreenTexts {
    Q_OBJECT
public:
    explicit FirstViewController(QObject* parent = nullptr);
    // With the makers of the screens it opens (tests put stand-ins among them).
    explicit FirstViewController(ChildScreens children, QObject* parent = nullptr);
    ~FirstViewController() override;

    // The smallest title size of the row between the areas before it breaks into two lines.
    static constexpr double middleRowSmallestPoints = 13.0;
    // The tool bar's items, by their tags (tabBarDidSelectItem).
    enum TabItem : int { settingsTab = 1, steganographyTab = 2, helpTab = 3, aboutTab = 4, closeTab = 5 };

    // The longest text a text area takes and its longest paragraph, in characters (UTF-16
    // units), and the largest text file loaded, in bytes: beyond them the areas no longer take a
    // text, a key or a resize within 100 ms (bench/ui/textareas.cpp). A larger file is refused
    // before it is read, a longer paste before it is put in.
    static constexpr qsizetype maxTextLength = TextAreaPanel::maxTextLength;
    static constexpr qsizetype maxParagraphLength = TextAreaPanel::maxParagraphLength;
    static constexpr qint64 maxTextFileBytes = TextAreaPanel::maxTextFileBytes;

    // --- for the application delegate ----------------------------------------------------------
    // The session, whose record of decryptions the review request reads.
    const TextSession& textSession() const { return session; }
    TextSession& textSession() { return session; }
    // The application leaves: the lock screen (a session with the lock setting) or the privacy
    // cover goes over everything.
    void resolveOnLeave();
    // The application is back: the privacy cover goes (a lock screen waits for its password).
    void resolveOnComeBack();

    // --- delegate operations ----------------------------------------------------------------------
    // The password screen's answers.
    void sendPassword(QObject* sender, const QString& password) override;
    void sendRemovePassword(QObject* sender, bool flag) override;
    // The file list's choice: {file name, "U" or "E"}.
    void addItemViewController(QObject* sender, const QStringList& message) override;
    // A name dialog's answer.
    void didRecieveDataFromDialogWithDialog(dialogs::ImageAlertDialog* dialog, QVariantList data) override;
    // The steganogram dialog's picture and parameters.
    void didRecieveSteganogramDataWithData(QVariantList data) override
    {
        steganograms.didRecieveSteganogramDataWithData(std::move(data));
    }
    // The steganography menu's choice.
    void actionSheet(KvActionSheet* sheet, IndexPath indexPath) override { steganograms.actionSheet(sheet, indexPath); }
    bool textViewShouldBeginEditing(platform::TextView* view) override;
    void textViewDidBeginEditing(platform::TextView* view) override;
    void textViewDidEndEditing(platform::TextView* view) override;
    void textViewDidChange(platform::TextView* view) override;

    // --- the buttons' actions -------------------------------------------------------------------
    void encryptOnButtonPressed();
    void decryptOnButtonPressed();
    void cleanOnButtonPressed();
    void copyEncToSystemPasteboard();
    void copyDecToSystemPasteboard();
    void pasteEncFromSystemPasteboard();
    void pasteDecFromSystemPasteboard();
    void saveDecryptedToFileButton() { textFiles.saveDecryptedToFileButton(); }
    void saveEncryptedToFileButton() { textFiles.saveEncryptedToFileButton(); }
    void goToLoadFileView(QObject* sender);
    void goToPasswordView();
    void hideKeyboard();
    void showHideBottomToolbar();
    void tabBarDidSelectItem(int tag);
    void showBottomToolbar();
    void hideBottomToolbar();

    // --- the screen's parts beside its widgets (the widgets are found by their object names) -----
    MainScreenState& screenState() { return state; }
    const MainScreenState& screenState() const { return state; }
    MainScreenMessages& screenMessages() { return messages; }
    TextFileFlow& textFileFlow() { return textFiles; }
    SteganogramFlow& steganogramFlow() { return steganograms; }
    SteganogramPipeline& steganogramPipeline() { return pipeline; }
    platform::JobQueue& jobs() { return jobQueue; }
    // The documents directory and, inside it, the plain-text and the encrypted directories.
    const Documents& documentFolders() const { return documents; }
    // Puts the three directories under root (the documents directory itself), making the two
    // inside it when missing. The view's load does this with the user's documents directory. A
    // directory that cannot be made is said, with its path, when it is used.
    void useDocumentsDirectory(const QString& root);
    // The settings as last read, and reading them again (absent keys keep the values in memory).
    const MainSettings& settings() const { return current; }
    void loadSettingsParameters();
    // The counters and the encrypted text's colour follow the texts.
    void checkStateChange() override;
    void setEncTextColorBlackOrBlue() override;
    // The two texts as typed (exactly).
    QString plainText() const override;
    QString encryptedText() const override;
    void didReceiveMemoryWarning();

signals:
    // A text operation ended and its result is on screen (tests and benchmarks wait for it).
    void textOperationFinished();
    // A steganogram job ended and its report is on screen (or beneath a lock screen).
    void steganogramFinished();
    // A text file's load ended: its text is on screen, or its failure was said, or it was
    // dropped because the area changed meanwhile.
    void textFileLoadFinished();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool handleKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The file list's pictures: a carrier in the plain-text directory, a steganogram in the
    // encrypted one. Each returns whether it stopped the return early (no state check after it);
    // tests put recorders in their place.
    virtual bool makeSteganogramFromFile(const QString& name) { return steganograms.makeSteganogramFromFile(name); }
    virtual bool readSteganogramFromFile(const QString& name) { return steganograms.readSteganogramFromFile(name); }

private:
    static constexpr int editAlertTag = 101;
    enum LoadButtonTag : int { loadUnencryptedTag = 1, loadEncryptedTag = 2 };

    // --- the texts, as the flows see them ---------------------------------------------------------
    TextAreaPanel* plainArea() const override { return plainPanel; }
    TextAreaPanel* encryptedArea() const override { return encryptedPanel; }
    bool checkUnencryptedField() override;
    bool checkEncryptedField() override;
    bool encryptedTextOutdated() override;
    const QString& unencryptedDirectory() const { return documents.unencrypted(); }
    const QString& encryptedDirectory() const { return documents.encrypted(); }

    // --- what the screen says (MainScreenMessages) ------------------------------------------------
    void printStatusText(const QString& text) { messages.printStatusText(text); }
    void printStatusTextRed(const QString& text) { messages.printStatusTextRed(text); }
    void printStatusTextWithTime(const QString& text) { messages.printStatusTextWithTime(text); }
    void reportFailure(Failure kind, const QString& text = QString()) { messages.reportFailure(kind, text); }
    void showOkToast(const QString& text, std::optional<float> delay = std::nullopt) { messages.showOkToast(text, delay); }
    void showErrorDialog(const QString& message) { messages.showErrorDialog(message); }
    void showOKDialog(const QString& title, const QString& message) { messages.showOKDialog(title, message); }
    void showWaitDialog(const std::optional<QString>& message = std::nullopt) { messages.showWaitDialog(message); }
    void dismissWaitDialog(std::function<void()> then = {}) { messages.dismissWaitDialog(std::move(then)); }
    bool documentsFolderReady(const QString& folder) { return messages.documentsFolderReady(documents, folder); }
    // The program ends: the texts, the carrier and the session's keys are wiped.
    void wipeBeforeTermination();

    // --- layout, settings, colours ------------------------------------------------------------------
    void buildLayout();
    void styleControls();
    // A change notice's key: reads that setting or counter alone (all of them for none).
    void defaultsChanged(const platform::SettingKey& key);
    // Writes the album name in use back when the stored one is absent or blank, once.
    void restoreAlbumName();
    // Says that the settings file cannot be written (once per run of failed writes).
    void settingsNotSaved(const QString& file);
    void applyShareButtons();
    void applyTextSizes();
    void setEncTextColorRed();
    void blink(platform::TextView* area);
    void blinkUnencryptedTA();
    void blinkEncryptedTA();

    // --- editing ----------------------------------------------------------------------------------
    void keyboardWillShow(const platform::KeyboardFrames& frames);
    void moveScreenVertically(double amount);
    void disableItems();
    void enableItems();
    void showEditAlert();

    // --- the other screens ------------------------------------------------------------------------
    void goToPasswordViewImpl();
    void goToLoadFileViewImpl(QObject* sender);
    void goTohtmlViewImpl(const QString& url);
    void goToSettingsViewImpl();

    // --- session and text jobs --------------------------------------------------------------------
    void connectSession();
    void passwordWasSet(int strengthWeight);
    void encryptionFinished(const QString& plain, const QString& encrypted, const QString& algorithmComment);
    void decryptionFinished(const QString& encrypted, const QString& plain, const QString& algorithmComment);
    void decryptionFailed(const EngineMessage& message);
    void beginTextJob();
    void endTextJob();
    // While a text operation (encrypt or decrypt) runs on the worker nothing that would change
    // its inputs acts: the text areas are read-only, Clean, the key button, Load, Paste, the tool
    // bar and its items are disabled, and after a moment the busy cursor shows. This makes them
    // inert or live again, as the state's lock says.
    void lockTextJobInputs();
    void copyEncToSystemPasteboardExe();
    // The share sheet for text, or text on the clipboard, as the share setting says.
    void shareOrCopy(const QString& text);

    // --- the flows' names on the screen -----------------------------------------------------------
    void saveEncryptedToFileButtonExe() { textFiles.saveEncryptedToFileButtonExe(); }
    bool saveTextFile(const QString& name, const QString& directory, const QString& text)
    {
        return textFiles.saveTextFile(name, directory, text);
    }
    void loadTextFile(const QString& name, const QString& directory, bool encrypted)
    {
        textFiles.loadTextFileInto(name, directory, encrypted);
    }
    void openSteganogramActionSheet() { steganograms.openSteganogramActionSheet(); }
    void makeSteganogram(const QString& path, double scale, int jpegQuality, bool moveToAlbum)
    {
        steganograms.makeSteganogram(path, scale, jpegQuality, moveToAlbum);
    }
    void decrypSteganogram(const QString& path, bool deleteSource, const std::optional<QString>& originalFileName)
    {
        steganograms.decrypSteganogram(path, deleteSource, originalFileName);
    }

    // The screen's jobs (text operations and steganograms), one at a time. Declared first, it is
    // made before everything that puts jobs on it and destroyed after; the destructor has waited
    // for the jobs by then, while all else was still there.
    platform::JobQueue jobQueue;

    // --- outlets (objectName = field name; the panels name their own controls) ------------------
    // The two text areas with their rows: the plain text above, the encrypted text below.
    TextAreaPanel* plainPanel = nullptr;
    TextAreaPanel* encryptedPanel = nullptr;
    ScreenButton* encryptButton = nullptr;
    ScreenButton* decryptButton = nullptr;
    ScreenButton* passwordButton = nullptr;
    ScreenButton* cleanButton = nullptr;
    ScreenButton* moreButton = nullptr;
    StatusLine* bottomStatusBar = nullptr;
    QPointer<TabBar> bottomTabBar;

    ChildScreens children;
    // What the screen remembers between steps; the controls follow it.
    MainScreenState state;
    bool restoringAlbumName = false;
    Documents documents;
    std::unique_ptr<encengine::NativeStateComparator> stateComparator;
    MainSettings current;
    float baseTextSize = 15.0f;
    QPointer<platform::ViewController> lockScreenViewController;
    QPointer<platform::ViewController> secondViewController;
    QColor blinkRestoreColor;
    platform::BusyCursor textJobCursor;
    // Spins at the status line's end while the busy cursor shows, for a pointer elsewhere.
    platform::ActivityIndicator* textJobIndicator = nullptr;
    platform::View* rootView = nullptr;
    QWidget* statusLines[2] = {nullptr, nullptr};
    // On the job queue; the results still on their way when they go are dropped.
    TextSession session{jobQueue};
    SteganogramPipeline pipeline{jobQueue};
    // What the screen says, and its two flows beside it.
    MainScreenMessages messages;
    TextFileFlow textFiles{state, messages, documents, current, *this, this};
    SteganogramFlow steganograms{{state, messages, documents, current, *this, session, pipeline, *this, this, this, this}};
};

// The main screen whose view has loaded, for the application delegate.
QPointer<FirstViewController>& loadedMainScreen();

}  // namespace ui::screens
