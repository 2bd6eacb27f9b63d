#pragma once
// The main screen: the plain text (upper area) and the encrypted text (lower area), a status
// line, two character counters and a tool bar. Through it the user sets the session password,
// encrypts and decrypts, copies, shares and pastes, cleans, and opens every other screen. It owns
// the session for the whole process, reads the settings, colours the encrypted text by its state,
// and guards the window with the lock screen or the privacy cover whenever the application stops
// being active.
//
// The screen keeps the outlets, the actions and the dialogs; the work is handed on: the session
// and its Encrypt and Decrypt jobs to TextSession, the pictures and the steganogram jobs to
// SteganogramPipeline, both on the screen's one job queue; the folders and the text files in them
// to Documents. The text files' dialogs and the file list's return live in
// FirstViewControllerFiles.cpp, the steganogram flows in FirstViewControllerSteganogram.cpp.

#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/BusyCursor.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/TextView.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/main/ChildScreens.h"
#include "ui/screens/main/Failure.h"
#include "ui/screens/main/MainScreenState.h"
#include "ui/screens/main/TextAreaPanel.h"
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

namespace ui::test {
class MainScreenProbe;
}

namespace ui::screens {

class FirstViewController : public platform::ViewController,
                            public platform::TextViewDelegate,
                            public dialogs::ImageAlertDialogDelegate,
                            public dialogs::SteganogramDialogDelegate,
                            public KvActionSheetDelegate,
                            public PasswordViewControllerDelegate,
                            public LoadFileViewControllerDelegate {
    Q_OBJECT
public:
    explicit FirstViewController(QObject* parent = nullptr);
    // With the makers of the screens it opens (tests put stand-ins among them).
    explicit FirstViewController(ChildScreens children, QObject* parent = nullptr);
    ~FirstViewController() override;

    // The tool bar's items, by their tags (tabBarDidSelectItem).
    enum TabItem : int { settingsTab = 1, steganographyTab = 2, helpTab = 3, aboutTab = 4, closeTab = 5 };

    // The longest text a text area takes and its longest paragraph, in characters (UTF-16
    // units), and the largest text file loaded, in bytes: beyond them the areas no longer take a
    // text, a key or a resize within 100 ms (bench/ui/textareas.cpp). A larger file is refused
    // before it is read, a longer paste before it is put in.
    static constexpr qsizetype maxTextLength = 1'000'000;
    static constexpr qsizetype maxParagraphLength = 200'000;
    static constexpr qint64 maxTextFileBytes = maxTextLength;

    // --- for the application delegate ----------------------------------------------------------
    // The session, whose record of decryptions the review request reads.
    const TextSession& textSession() const { return session; }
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
    void didRecieveSteganogramDataWithData(QVariantList data) override;
    // The steganography menu's choice.
    void actionSheet(KvActionSheet* sheet, IndexPath indexPath) override;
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
    void saveDecryptedToFileButton();
    void saveEncryptedToFileButton();
    void goToLoadFileView(QObject* sender);
    void goToPasswordView();
    void hideKeyboard();
    void showHideBottomToolbar();
    void tabBarDidSelectItem(int tag);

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

    // The file list's pictures (FirstViewControllerSteganogram.cpp): a carrier in the plain-text
    // directory, a steganogram in the encrypted one. Each returns whether it stopped the return
    // early (no state check after it); tests put recorders in their place.
    virtual bool makeSteganogramFromFile(const QString& name);
    virtual bool readSteganogramFromFile(const QString& name);

private:
    // What the tests and the benchmarks reach beyond the widgets, which they find by name.
    friend class ui::test::MainScreenProbe;

    // The tags of the dialogs whose answers come back to the screen, and of its other controls.
    enum DialogTag : long long {
        saveUnencryptedDialogTag = 1,
        saveEncryptedDialogTag = 3,
        steganogramNameDialogTag = 10,
    };
    static constexpr int editAlertTag = 101;
    enum LoadButtonTag : int { loadUnencryptedTag = 1, loadEncryptedTag = 2 };

    // --- state ------------------------------------------------------------------------------------
    // The documents directory and, inside it, the plain-text and the encrypted directories.
    const QString& documentsDirectory() const { return documents.root(); }
    const QString& unencryptedDirectory() const { return documents.unencrypted(); }
    const QString& encryptedDirectory() const { return documents.encrypted(); }
    // Puts the three directories under root (the documents directory itself), making the two
    // inside it when missing. The view's load does this with the user's documents directory. A
    // directory that cannot be made is said, with its path, when it is used.
    void useDocumentsDirectory(const QString& root);
    // The picture the next steganogram is made of, at that scale and JPEG quality (what the
    // steganogram dialog hands over before the name is asked for).
    void setCarrierImage(QImage image, double scale, int quality);
    // Whether the areas take text.
    static bool fitsTextAreas(QStringView text);
    // The two texts as typed (exactly).
    QString plainText() const;
    QString encryptedText() const;

    // --- status line, toasts, dialogs -------------------------------------------------------------
    void printStatusText(const QString& text);
    void printStatusTextRed(const QString& text);
    void printStatusTextWithTime(const QString& text);
    // Tells a failure of that kind through its channels (channelsOf): text, or for a text over
    // the areas' bounds or a picture file over FileReader::maxPictureFileBytes their own words.
    void reportFailure(Failure kind, const QString& text = QString());
    void showErrorToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showOkToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showInfoToast(const QString& text, std::optional<float> delay = std::nullopt);
    void showErrorDialog(const QString& message);
    void showOKDialog(const QString& title, const QString& message);
    void showConfirmation(const QString& messageKey, std::function<void()> onContinue);
    void showWaitDialog(const std::optional<QString>& message = std::nullopt);
    // Dismisses the wait dialog without animation and turns the idle timer back on.
    void dismissWaitDialog(std::function<void()> then = {});
    void presentOnTop(platform::ViewController* controller, bool animated);
    void didReceiveMemoryWarning();
    // The program ends: the texts, the carrier and the session's keys are wiped.
    void wipeBeforeTermination();

    // --- layout, settings, colours ------------------------------------------------------------------
    void buildLayout();
    void styleControls();
    void loadSettingsParameters();
    // A change notice's key: reads that setting or counter alone (all of them for none).
    void defaultsChanged(const QString& key);
    // Writes the album name in use back when the stored one is absent or blank, once.
    void restoreAlbumName();
    // Says that the settings file cannot be written (once per run of failed writes).
    void settingsNotSaved(const QString& file);
    void applyShareButtons();
    void applyTextSizes();
    void checkStateChange();
    void setEncTextColorRed();
    void setEncTextColorBlackOrBlue();
    bool checkUnencryptedField();
    bool checkEncryptedField();
    void blink(platform::TextView* area);
    void blinkUnencryptedTA();
    void blinkEncryptedTA();
    void hideBottomToolbar();
    void showBottomToolbar();

    // --- editing ----------------------------------------------------------------------------------
    void keyboardWillShow(const QVariantMap& info);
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

    // --- text files (FirstViewControllerFiles.cpp) ------------------------------------------------
    void saveEncryptedToFileButtonExe();
    void openFileNameDialog(const QString& title, long long tag);
    // The dialog that asks for a file name (its field refuses what no file name holds), prefilled
    // when given; its answer comes back to didRecieveDataFromDialogWithDialog under tag.
    void openNameDialog(const QString& objectName, const QString& title, long long tag,
                        const std::optional<QString>& prefill, std::function<void()> onCancel);
    // Writes a text file, and says so (or why not); true when the file was written.
    bool saveTextFile(const QString& name, const QString& directory, const QString& text);
    // A text file as it is read off the window's thread: its text (UTF-8 checked, without a
    // byte-order mark, Windows line ends made "\n"), or none with whether it was too large for
    // the areas.
    using TextFileContents = Documents::TextFileContents;
    static TextFileContents readTextFile(const QString& path);
    // What reads a chosen text file, readTextFile unless replaced (tests hold it to see the
    // window meanwhile).
    using TextFileReader = std::function<TextFileContents(const QString& path)>;
    // Loads a text file chosen in the file list into one area, off the window's thread.
    void loadTextFileInto(const QString& name, const QString& directory, bool encrypted);
    // Makes folder when it is missing; when it cannot be made, says which folder in an error
    // toast and in the status line, and is false.
    bool documentsFolderReady(const QString& folder);

    // --- steganograms (FirstViewControllerSteganogram.cpp) ----------------------------------------
    void openSteganography();
    void openSteganogramActionSheet();
    void steganogramFileNameEntered(const QString& text);
    void makeFromPhotoLibrary(const QList<platform::PickedAsset>& picked);
    void readFromPhotoLibrary(const QList<platform::PickedAsset>& picked);
    // Makes a steganogram of the plain text from carrierImage at path.
    void makeSteganogram(const QString& path, double scale, int jpegQuality, bool moveToAlbum);
    // Reads the steganogram at path into the plain text area.
    void decrypSteganogram(const QString& path, bool deleteSource, const std::optional<QString>& originalFileName);
    void connectPipeline();
    void steganogramMade(const SteganogramPipeline::MakeReport& report);
    void steganogramRead(const SteganogramPipeline::ReadReport& report);
    void carrierDecoded(const SteganogramPipeline::CarrierReport& report);
    // Starts a make job behind the wait dialog.
    void startMake(SteganogramPipeline::MakeRequest request);
    void beginSteganogramWork();
    // Ends one job: the wait dialog goes when it was the last, then report runs.
    void endSteganogramWork(std::function<void()> report);
    // Says when the output of that size at that scale would be too large.
    bool outputWithinBound(double width, double height, double scale);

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
    int steganographyNoteCounter = 0;
    Documents documents;
    QString lastTextFileName;
    QString steganogramName;
    TextFileReader textFileReader = &FirstViewController::readTextFile;
    QPointer<platform::Alert> waitAlert;
    std::unique_ptr<encengine::NativeStateComparator> stateComparator;
    MainSettings current;
    float baseTextSize = 15.0f;
    QPointer<platform::ViewController> lockScreenViewController;
    QPointer<platform::ViewController> secondViewController;
    QColor blinkRestoreColor;
    QString pendingFileName;
    // The next steganogram's carrier.
    std::optional<QImage> carrierImage;
    // The picture picked for a carrier while the job reads it.
    std::optional<platform::PickedAsset> pickedCarrier;
    double steganogramScale = 1.0;
    int steganogramQuality = 90;
    platform::BusyCursor textJobCursor;
    // Spins at the status line's end while the busy cursor shows, for a pointer elsewhere.
    platform::ActivityIndicator* textJobIndicator = nullptr;
    platform::View* rootView = nullptr;
    QWidget* statusLines[2] = {nullptr, nullptr};
    // On the job queue; the results still on their way when they go are dropped.
    TextSession session{jobQueue};
    SteganogramPipeline pipeline{jobQueue};
};

// The main screen whose view has loaded, for the application delegate.
QPointer<FirstViewController>& loadedMainScreen();

}  // namespace ui::screens
