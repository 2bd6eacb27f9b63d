#include "ui/screens/main/FirstViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Application.h"
#include "ui/platform/Device.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/IdleTimer.h"
#include "ui/platform/Keyboard.h"
#include "ui/platform/Localization.h"
#include "ui/platform/MainQueue.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ShareSheet.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/SecretCopies.h"
#include "ui/screens/shared/CharacterCounter.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/shared/FlexRow.h"
#include "ui/screens/sheet/Toast.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/NativeHelpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <utility>

namespace ui::screens {

using dialogs::OvercardButtonAlignment;
using dialogs::OvercardTransitionStyle;
using platform::localized;
using platform::namedColor;
using platform::UserDefaults;
namespace notice = platform::notifications;

namespace {

constexpr int plainTag = 1000;
constexpr int encryptedTag = 2000;

QString fromEngine(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

std::u16string toEngine(const QString& text)
{
    return text.toStdU16String();
}

// The palette background of a text area, as an animatable value (the blink).
class AreaBackground : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit AreaBackground(QWidget* area) : QObject(area), area(area) {}
    QColor color() const { return area->palette().color(QPalette::Base); }
    void setColor(const QColor& c)
    {
        QPalette p = area->palette();
        p.setColor(QPalette::Base, c);
        area->setPalette(p);
    }

private:
    QWidget* area;
};

void setBorder(QWidget* widget, double width, const QColor& color)
{
    platform::Layer* layer = platform::Layer::of(widget);
    layer->setBorderWidth(width);
    layer->setBorderColor(color);
    widget->update();
}

ScreenButton* makeButton(QWidget* parent, const char* name, const QString& title)
{
    auto* button = new ScreenButton(title, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(platform::systemFont(15));
    button->setMinimumHeight(34);
    platform::Layer::of(button)->setCornerRadius(4);
    return button;
}

}  // namespace

QPointer<FirstViewController>& loadedMainScreen()
{
    static QPointer<FirstViewController> slot;
    return slot;
}

FirstViewController::FirstViewController(QObject* parent) : FirstViewController(ChildScreens::real(), parent) {}

FirstViewController::FirstViewController(ChildScreens children, QObject* parent)
    : ViewController(parent), children(std::move(children))
{
    setObjectName(QStringLiteral("FirstViewController"));
    // Text operations and steganograms run one at a time (jobQueue), off the window's thread.
    connectSession();
    connectPipeline();
}

FirstViewController::~FirstViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // No job of the screen outlives it: they end here, and the session and the pipeline, going
    // next, drop the results still on their way.
    jobQueue.waitUntilIdle();
}

// ---- layout --------------------------------------------------------------------------------------

void FirstViewController::loadView()
{
    rootView = new platform::View;
    rootView->setObjectName(QStringLiteral("firstView"));
    rootView->resize(platform::Screen::main()->size());
    rootView->setAutoFillBackground(true);
    setView(rootView);
    buildLayout();
}

void FirstViewController::buildLayout()
{
    auto* outer = new QVBoxLayout(rootView);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // On a wide window each area's row spans its area (its buttons at the area's left edge, its
    // counter at the right), and the row between the areas keeps a phone's width in the middle.
    constexpr int screenMargin = 8;
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(screenMargin, screenMargin, screenMargin, screenMargin);
    layout->setSpacing(6);
    outer->addLayout(layout, 1);

    // The row above a text area: its four buttons, then the counter and, while editing, Done at
    // the right; where the titles do not fit, the counter and Done take a line of their own.
    const auto areaRow = [this](QWidget* parent, ScreenButton*& load, ScreenButton*& save, ScreenButton*& share,
                                ScreenButton*& paste, FitLabel*& counter, ScreenButton*& done, const char* names[6]) {
        auto* row = new FlexRow;
        row->setLineHeight(34);
        load = makeButton(parent, names[0], localized(QStringLiteral("Load")));
        save = makeButton(parent, names[1], localized(QStringLiteral("Save")));
        share = makeButton(parent, names[2], localized(QStringLiteral("Copy")));
        paste = makeButton(parent, names[3], localized(QStringLiteral("Paste")));
        counter = new FitLabel(parent);
        counter->setObjectName(QLatin1String(names[4]));
        counter->setText(QStringLiteral("0"));
        counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for five digits at the smallest size.
        counter->setMinimumWidth(34);
        done = makeButton(parent, names[5], localized(QStringLiteral("Done")));
        done->hide();
        // No Tab stop: it shows only while its area is edited, and leaving the area (Tab,
        // Shift+Tab, Escape) does what it does; a stop that hides as it takes the focus would
        // throw the focus back into the area.
        done->setFocusPolicy(Qt::NoFocus);
        for (ScreenButton* b : {load, save, share, paste}) {
            b->setMinimumWidth(50);
            row->addWidget(b, 0, 0);
        }
        row->addStretch(1, 1);
        row->addWidget(counter, 0, 1);
        row->addWidget(done, 0, 1);
        return row;
    };

    decryptedTextViewContainer = new platform::View(rootView);
    decryptedTextViewContainer->setObjectName(QStringLiteral("decryptedTextViewContainer"));
    auto* upper = new QVBoxLayout(decryptedTextViewContainer);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(4);
    const char* plainNames[6] = {"loadDecButton", "saveDecButton", "shareDecButton",
                                 "pasteDecButton", "unencCounterLabel", "doneDecButton"};
    upper->addLayout(areaRow(decryptedTextViewContainer, loadDecButton, saveDecButton, shareDecButton,
                             pasteDecButton, unencCounterLabel, doneDecButton, plainNames));
    decryptedTextView = new platform::TextView(decryptedTextViewContainer);
    decryptedTextView->setObjectName(QStringLiteral("decryptedTextView"));
    decryptedTextView->setTag(plainTag);
    followCharacterCount(decryptedTextView, unencCounterLabel);
    upper->addWidget(decryptedTextView, 1);
    layout->addWidget(decryptedTextViewContainer, 1);

    // Encrypt and Decrypt between the key and Clean; where their titles do not fit, they take
    // the first line and the key, Clean and the tool bar's button the second.
    auto* middle = new FlexRow;
    middle->setObjectName(QStringLiteral("middleBar"));
    middle->setLineHeight(40);
    middle->setMaximumRowWidth(platform::widestColumn - 2 * screenMargin);
    passwordButton = makeButton(rootView, "passwordButton", QString());
    passwordButton->setFixedSize(44, 40);
    // Without a session the key shows the lowest strength, as any password weaker than 2 does.
    passwordButton->setBackgroundImageName(QStringLiteral("PasswordButton_1.png"));
    encryptButton = makeButton(rootView, "encryptButton", localized(QStringLiteral("Encrypt")));
    decryptButton = makeButton(rootView, "decryptButton", localized(QStringLiteral("Decrypt")));
    cleanButton = makeButton(rootView, "cleanButton", localized(QStringLiteral("Clean")));
    moreButton = makeButton(rootView, "moreButton", QStringLiteral("\u2022\u2022\u2022"));
    for (ScreenButton* b : {encryptButton, decryptButton}) {
        b->setMinimumHeight(40);
        b->setFont(platform::systemFont(17, true));
    }
    cleanButton->setMinimumHeight(40);
    moreButton->setFixedSize(44, 40);
    middle->addWidget(passwordButton, 0, 1);
    middle->addWidget(encryptButton, 2, 0);
    middle->addWidget(decryptButton, 2, 0);
    middle->addWidget(cleanButton, 1, 1);
    middle->addWidget(moreButton, 0, 1);
    layout->addLayout(middle);

    encryptedTextViewContainer = new platform::View(rootView);
    encryptedTextViewContainer->setObjectName(QStringLiteral("encryptedTextViewContainer"));
    auto* lower = new QVBoxLayout(encryptedTextViewContainer);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(4);
    const char* encryptedNames[6] = {"loadEncButton", "saveEncButton", "shareEncButton",
                                     "pasteEncButton", "encCounterLabel", "doneEncButton"};
    lower->addLayout(areaRow(encryptedTextViewContainer, loadEncButton, saveEncButton, shareEncButton,
                             pasteEncButton, encCounterLabel, doneEncButton, encryptedNames));
    encryptedTextView = new platform::TextView(encryptedTextViewContainer);
    encryptedTextView->setObjectName(QStringLiteral("encryptedTextView"));
    encryptedTextView->setTag(encryptedTag);
    followCharacterCount(encryptedTextView, encCounterLabel);
    encryptedTextView->setFont(platform::namedFont(QStringLiteral("Courier New"), 15));
    lower->addWidget(encryptedTextView, 1);
    layout->addWidget(encryptedTextViewContainer, 1);

    bottomStatusBar = new StatusLine(rootView);
    bottomStatusBar->setObjectName(QStringLiteral("bottomStatusBar"));
    // One line, or two when the text is longer than the width.
    bottomStatusBar->setMinimumHeight(26);
    bottomStatusBar->setWordWrap(true);
    bottomStatusBar->setAutoFillBackground(true);
    bottomStatusBar->setFont(platform::systemFont(12));
    outer->addWidget(bottomStatusBar);

    bottomTabBar = new TabBar(rootView);
    bottomTabBar->setFixedHeight(52);
    bottomTabBar->setItems(
        {{settingsTab, localized(QStringLiteral("Settings")), QStringLiteral("TabSettings.png")},
         {steganographyTab, localized(QStringLiteral("Steganography")), QStringLiteral("TabSteganography.png")},
         {helpTab, localized(QStringLiteral("Help")), QStringLiteral("TabHelp.png")},
         {aboutTab, localized(QStringLiteral("About")), QStringLiteral("TabAbout.png")},
         {closeTab, localized(QStringLiteral("Close")), QStringLiteral("TabClose.png")}});
    bottomTabBar->didSelectItem = [this](int tag) { tabBarDidSelectItem(tag); };
    bottomTabBar->focusReturn = moreButton;
    bottomTabBar->hide();
    outer->addWidget(bottomTabBar);

    // Two grey lines along the status line's top and bottom edges, following its width.
    for (int i = 0; i < 2; ++i) {
        auto* line = new platform::View(bottomStatusBar);
        line->setObjectName(i == 0 ? QStringLiteral("statusLineTop") : QStringLiteral("statusLineBottom"));
        line->layer()->setBackgroundColor(QColor(200, 200, 200));
        statusLines[i] = line;
    }
    bottomStatusBar->installEventFilter(this);
    textJobIndicator = new platform::ActivityIndicator(platform::ActivityIndicator::Style::White, bottomStatusBar);
    textJobIndicator->setObjectName(QStringLiteral("textJobIndicator"));
    connect(&textJobCursor, &platform::BusyCursor::shownChanged, textJobIndicator, [this](bool shown) {
        shown ? textJobIndicator->startAnimating() : textJobIndicator->stopAnimating();
    });

    // Wiring.
    connect(encryptButton, &QAbstractButton::clicked, this, &FirstViewController::encryptOnButtonPressed);
    connect(decryptButton, &QAbstractButton::clicked, this, &FirstViewController::decryptOnButtonPressed);
    connect(cleanButton, &QAbstractButton::clicked, this, &FirstViewController::cleanOnButtonPressed);
    connect(shareEncButton, &QAbstractButton::clicked, this, &FirstViewController::copyEncToSystemPasteboard);
    connect(shareDecButton, &QAbstractButton::clicked, this, &FirstViewController::copyDecToSystemPasteboard);
    connect(pasteEncButton, &QAbstractButton::clicked, this, &FirstViewController::pasteEncFromSystemPasteboard);
    connect(pasteDecButton, &QAbstractButton::clicked, this, &FirstViewController::pasteDecFromSystemPasteboard);
    connect(saveDecButton, &QAbstractButton::clicked, this, &FirstViewController::saveDecryptedToFileButton);
    connect(saveEncButton, &QAbstractButton::clicked, this, &FirstViewController::saveEncryptedToFileButton);
    loadDecButton->setTag(loadUnencryptedTag);
    loadEncButton->setTag(loadEncryptedTag);
    connect(loadDecButton, &QAbstractButton::clicked, this, [this] { goToLoadFileView(loadDecButton); });
    connect(loadEncButton, &QAbstractButton::clicked, this, [this] { goToLoadFileView(loadEncButton); });
    connect(passwordButton, &QAbstractButton::clicked, this, &FirstViewController::goToPasswordView);
    connect(doneDecButton, &QAbstractButton::clicked, this, &FirstViewController::hideKeyboard);
    connect(doneEncButton, &QAbstractButton::clicked, this, &FirstViewController::hideKeyboard);
    connect(moreButton, &QAbstractButton::clicked, this, &FirstViewController::showHideBottomToolbar);
    decryptedTextView->setDelegate(this);
    encryptedTextView->setDelegate(this);
    for (platform::TextView* area : {decryptedTextView, encryptedTextView}) {
        area->setPasteBounds(maxTextLength, maxParagraphLength);
        connect(area, &platform::TextView::pasteRefused, this, [this] { reportFailure(Failure::TextTooLarge); });
    }
}

void FirstViewController::styleControls()
{
    // Grey 100 on a light screen; the dark style's is lighter, as grey 100 nearly vanishes there.
    const QColor grey = namedColor(QStringLiteral("KeyButtonBorder"));
    for (ScreenButton* b : {doneDecButton, doneEncButton, passwordButton}) {
        setBorder(b, 1, grey);
    }
    const QColor standard = namedColor(QStringLiteral("ButtonStandardBorder"));
    for (ScreenButton* b : {decryptButton, encryptButton, pasteEncButton, shareEncButton, pasteDecButton,
                            shareDecButton, moreButton, cleanButton, saveDecButton, saveEncButton, loadDecButton,
                            loadEncButton}) {
        setBorder(b, 1, standard);
    }
    for (ScreenButton* b : {passwordButton, doneDecButton, doneEncButton, decryptButton, encryptButton,
                            pasteEncButton, shareEncButton, pasteDecButton, shareDecButton}) {
        b->setMinimumScaleFactor(0.5);
    }
    // Load and Save shrink as well, so that a narrow window keeps each area's row on one line.
    for (ScreenButton* b : {loadDecButton, saveDecButton, loadEncButton, saveEncButton}) {
        b->setMinimumScaleFactor(0.5);
    }
    // The two main actions side by side read best at one size.
    ScreenButton::fitTogether({encryptButton, decryptButton});
    const double counterSize = platform::Device::userInterfaceIdiom() == platform::Device::padIdiom ? 20 : 16;
    for (FitLabel* label : {unencCounterLabel, encCounterLabel}) {
        label->setFont(platform::namedFont(QStringLiteral("CourierNewPS-BoldMT"), counterSize));
        label->setMinimumScaleFactor(0.2);
    }
    if (Tools::getLanguageCode() == QLatin1String("ru")) {
        // Bold, as small as a text may be: the Russian status texts are long.
        bottomStatusBar->setFont(platform::systemFont(std::max(9.4, platform::smallestTextPoints), true));
    }
    const auto border = [](platform::TextView* area, const QString& colour) {
        const QColor c = namedColor(colour);
        area->setFrameShape(QFrame::NoFrame);
        area->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }").arg(c.name()));
    };
    border(decryptedTextView, QStringLiteral("DecryptedBorder"));
    border(encryptedTextView, QStringLiteral("EncryptedBorder"));
    QPalette status = bottomStatusBar->palette();
    status.setColor(QPalette::WindowText, Qt::white);
    bottomStatusBar->setPalette(status);
    printStatusText(QString());
}

// ---- start-up and appearance -------------------------------------------------------------------

void FirstViewController::viewDidLoad()
{
    // The application delegate tells this screen when the application leaves and comes back; it
    // finds the screen in this slot.
    loadedMainScreen() = this;
    // The text size setting scales the encrypted area's font size as laid out.
    baseTextSize = static_cast<float>(platform::pointsOf(encryptedTextView->font()));
    // The settings now and whenever they change, the keyboard's height, the memory warnings. A
    // settings file that cannot be written is said from the first write on (the album name the
    // first read restores), later, on the window's thread: never inside a write or a read.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, notice::userDefaultsWriteDidFail, [this](const platform::Notification& n) {
        const QString file = n.userInfo.value(notice::userDefaultsFile).toString();
        QMetaObject::invokeMethod(this, [this, file] { settingsNotSaved(file); }, Qt::QueuedConnection);
    });
    loadSettingsParameters();
    center.addObserver(this, notice::userDefaultsDidChange, [this](const platform::Notification& n) {
        // Changes may come from any thread; the screen reads them on its own.
        const QString key = n.userInfo.value(notice::userDefaultsKey).toString();
        if (platform::MainQueue::isCurrent()) {
            defaultsChanged(key);
        } else {
            QMetaObject::invokeMethod(this, [this, key] { defaultsChanged(key); }, Qt::QueuedConnection);
        }
    });
    center.addObserver(this, notice::keyboardWillShow,
                       [this](const platform::Notification& n) { keyboardWillShow(n.userInfo); });
    center.addObserver(this, notice::memoryWarning, [this](const platform::Notification&) { didReceiveMemoryWarning(); });
    // The program ends with the window: nothing of the texts or the session stays in memory.
    connect(platform::Screen::main(), &platform::Screen::closing, this, [this] { wipeBeforeTermination(); });
    // A close that waits for a job says so until the job ends and the window goes.
    connect(platform::Screen::main(), &platform::Screen::closeWaitsForJobs, this, [this] {
        if (!waitAlert) {
            showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
        }
    });
    // Colours, borders and corners of the controls.
    styleControls();
    // The directories of the text files and steganograms, made when missing.
    useDocumentsDirectory(platform::Paths::documents());
    // Nothing encrypted or decrypted yet: both counters at 0, the encrypted text in its usual colour.
    stateComparator = std::make_unique<encengine::NativeStateComparator>();
    unencCounterLabel->setText(QStringLiteral("0"));
    encCounterLabel->setText(QStringLiteral("0"));
    setEncTextColorBlackOrBlue();
}

bool FirstViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bottomStatusBar && event->type() == QEvent::Resize) {
        statusLines[0]->setGeometry(0, 0, bottomStatusBar->width(), 1);
        statusLines[1]->setGeometry(0, bottomStatusBar->height() - 1, bottomStatusBar->width(), 1);
        const int side = bottomStatusBar->height() - 4;
        textJobIndicator->setGeometry(bottomStatusBar->width() - side - 4, 2, side, side);
    }
    return ViewController::eventFilter(watched, event);
}

void FirstViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!session.hasPassword() && !firstAppearance) {
        reportFailure(Failure::NoSession, localized(QStringLiteral("Session Password is not Set")));
    }
}

void FirstViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!session.hasPassword() && firstAppearance) {
        firstAppearance = false;
        goToPasswordViewImpl();
    }
}

void FirstViewController::loadSettingsParameters()
{
    UserDefaults& defaults = UserDefaults::standard();
    // The counters, then every setting through the table: absent keys keep the values in memory.
    session.setDecryptionCounter(static_cast<int>(
        std::max<qint64>(session.decryptionCounter(), defaults.integerForKey(counterKeys::decryptions))));
    steganographyNoteCounter = static_cast<int>(defaults.integerForKey(counterKeys::steganographyNote));
    current = MainSettings::read(defaults, current);
    // A live session follows the algorithm setting; the share buttons and the text sizes follow
    // theirs.
    session.followAlgorithm(current.algorithm);
    applyShareButtons();
    applyTextSizes();
    restoreAlbumName();
}

void FirstViewController::defaultsChanged(const QString& key)
{
    if (key.isEmpty()) {
        loadSettingsParameters();
        return;
    }
    // Only what the key changes: a counter written on every leave does not lay out the texts.
    UserDefaults& defaults = UserDefaults::standard();
    if (key == counterKeys::decryptions) {
        session.setDecryptionCounter(static_cast<int>(
            std::max<qint64>(session.decryptionCounter(), defaults.integerForKey(counterKeys::decryptions))));
        return;
    }
    if (key == counterKeys::steganographyNote) {
        steganographyNoteCounter = static_cast<int>(defaults.integerForKey(counterKeys::steganographyNote));
        return;
    }
    const MainSettings before = current;
    current = MainSettings::read(defaults, current, key);
    session.followAlgorithm(current.algorithm);
    if (current.shareButton != before.shareButton) {
        applyShareButtons();
    }
    if (current.textSize != before.textSize) {
        applyTextSizes();
    }
    if (key == albumNameKey) {
        restoreAlbumName();
    }
}

void FirstViewController::restoreAlbumName()
{
    // The notice of this very write reads the name back and writes nothing more, whether the
    // file took it or not (a write the file does not take stays in force in memory).
    if (restoringAlbumName || !MainSettings::albumNameToRestore(UserDefaults::standard())) {
        return;
    }
    const QScopedValueRollback<bool> once(restoringAlbumName, true);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(albumNameKey, current.albumName);
    defaults.synchronize();
}

void FirstViewController::settingsNotSaved(const QString& file)
{
    // What failed and where; the settings stay in force until the program closes.
    reportFailure(Failure::SettingsNotSaved,
                  localized(QStringLiteral("error_settingsCannotBeSaved")).replace(QLatin1String("{0}"), file));
}

void FirstViewController::applyShareButtons()
{
    const QString language = Tools::getLanguageCode();
    const bool spanish = language == QLatin1String("es");
    const bool portuguese = language == QLatin1String("pt");
    for (ScreenButton* b : {shareEncButton, shareDecButton}) {
        if (current.shareButton) {
            // The long Spanish and Portuguese titles in a smaller font, never below the
            // smallest text size.
            if (spanish) {
                b->setFont(platform::systemFont(std::max(9.6, platform::smallestTextPoints), true));
            } else if (portuguese) {
                b->setFont(platform::systemFont(std::max(8.2, platform::smallestTextPoints)));
            }
            b->setText(localized(QStringLiteral("Share")));
        } else {
            if (spanish || portuguese) {
                b->setFont(platform::systemFont(12, true));
            }
            b->setText(localized(QStringLiteral("Copy")));
        }
    }
}

void FirstViewController::applyTextSizes()
{
    // In single precision, as the layout's sizes are.
    const float size = baseTextSize * static_cast<float>(current.textSize) / 100.0f;
    encryptedTextView->setFont(platform::namedFont(QStringLiteral("Courier New"), size));
    decryptedTextView->setFont(platform::systemFont(size));
}

// ---- session -----------------------------------------------------------------------------------

void FirstViewController::connectSession()
{
    connect(&session, &TextSession::passwordSet, this, &FirstViewController::passwordWasSet);
    connect(&session, &TextSession::passwordRemoved, this,
            [this] { passwordButton->setBackgroundImageName(QStringLiteral("BlankButton.png")); });
    connect(&session, &TextSession::jobEnded, this, &FirstViewController::endTextJob);
    connect(&session, &TextSession::encrypted, this, &FirstViewController::encryptionFinished);
    connect(&session, &TextSession::encryptionFailed, this,
            [this] { reportFailure(Failure::EncryptionFailed, localized(QStringLiteral("Encryption Failed"))); });
    connect(&session, &TextSession::decrypted, this, &FirstViewController::decryptionFinished);
    connect(&session, &TextSession::decryptionFailed, this, &FirstViewController::decryptionFailed);
    connect(&session, &TextSession::jobFinished, this, &FirstViewController::textOperationFinished);
}

void FirstViewController::sendPassword(QObject*, const QString& password)
{
    session.setPassword(password, current.algorithm);
}

void FirstViewController::passwordWasSet(int strengthWeight)
{
    const int image = strengthWeight >= 2 && strengthWeight <= 5 ? strengthWeight : 1;
    passwordButton->setBackgroundImageName(QStringLiteral("PasswordButton_%1.png").arg(image));
    printStatusTextWithTime(localized(QStringLiteral("Session Password Set")));
}

void FirstViewController::sendRemovePassword(QObject*, bool flag)
{
    if (flag) {
        session.removePassword();
    }
}

// ---- encrypt and decrypt -----------------------------------------------------------------------

void FirstViewController::encryptOnButtonPressed()
{
    if (session.isRunning()) {
        return;
    }
    if (!checkUnencryptedField()) {
        return;
    }
    if (!session.hasPassword()) {
        goToPasswordViewImpl();
        return;
    }
    if (session.encrypt(plainText(), {current.finalEncoding, current.spacing, current.compresses()})) {
        beginTextJob();
    }
}

void FirstViewController::encryptionFinished(const QString& plain, const QString& encrypted,
                                             const QString& algorithmComment)
{
    // An envelope the encrypted area would not take back from a file or a paste is not made:
    // the texts stay as they were.
    if (!fitsTextAreas(encrypted)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    try {
        printStatusTextWithTime(localized(QStringLiteral("Encrypted using ")) + algorithmComment);
        encryptedTextView->setText(encrypted);
        std::u16string plainForEngine = toEngine(plain);
        stateComparator->setLastProcessed(plainForEngine, toEngine(encryptedText()));
        encengine::secureWipe(plainForEngine);
        encryptedTextIsFresh = true;
        setEncTextColorBlackOrBlue();
        encCounterLabel->setText(QString::number(encryptedText().size()));
    } catch (const encengine::Exception&) {
        reportFailure(Failure::EncryptionFailed, localized(QStringLiteral("Encryption Failed")));
    }
}

void FirstViewController::decryptOnButtonPressed()
{
    if (session.isRunning()) {
        return;
    }
    if (!checkEncryptedField()) {
        return;
    }
    if (!session.hasPassword()) {
        goToPasswordViewImpl();
        return;
    }
    if (session.decrypt(encryptedText())) {
        beginTextJob();
    }
}

void FirstViewController::decryptionFailed(const EngineMessage& message)
{
    QString text = localized(QStringLiteral("Incorrect password or corrupted data"));
    if (message.kind == EngineMessage::Kind::UnsupportedFormatVersion) {
        text = localized(QStringLiteral("error_invalidFormatVersion")).replace(QLatin1String("<1>"), message.detail);
    }
    reportFailure(Failure::DecryptionFailed, text);
    session.countDecryption(false);
}

void FirstViewController::decryptionFinished(const QString& encrypted, const QString& decrypted,
                                             const QString& algorithmComment)
{
    // Every working copy of the plain text is wiped before it is freed: only the text area
    // keeps it.
    QString plain;
    std::u16string plainForEngine;
    try {
        plain = Documents::convertWindowsBreaklines(decrypted);
        // A text beyond the plain area's bounds (a small envelope can decompress to a large
        // text) is not put in: the texts stay as they were.
        if (!fitsTextAreas(plain)) {
            wipeCopy(plain);
            reportFailure(Failure::TextTooLarge);
            return;
        }
        printStatusTextWithTime(localized(QStringLiteral("Decrypted using ")) + algorithmComment);
        decryptedTextView->setText(plain);
        plainForEngine = toEngine(plain);
        stateComparator->setLastProcessed(plainForEngine, toEngine(encrypted));
        setEncTextColorBlackOrBlue();
        session.countDecryption(true);
        unencCounterLabel->setText(QString::number(plain.size()));
    } catch (const encengine::Exception& e) {
        decryptionFailed(EngineMessage::read(e.getMessage()));
    }
    wipeCopy(plain);
    encengine::secureWipe(plainForEngine);
}

void FirstViewController::beginTextJob()
{
    lockTextJobInputs(true);
    textJobCursor.begin();
}

void FirstViewController::endTextJob()
{
    textJobCursor.end();
    lockTextJobInputs(false);
    // Editing went on meanwhile (a click into a read-only area): its own state comes back.
    if (decryptedTextView->isEditing() || encryptedTextView->isEditing()) {
        disableItems();
    }
}

void FirstViewController::lockTextJobInputs(bool locked)
{
    // What the synchronous screen could not reach while Encrypt or Decrypt ran: the texts, the
    // session, the settings and the other roads to either (Load, Paste, the steganograms).
    decryptedTextView->setReadOnly(locked);
    encryptedTextView->setReadOnly(locked);
    for (ScreenButton* b : {cleanButton, passwordButton, loadDecButton, loadEncButton, pasteDecButton, pasteEncButton,
                            moreButton}) {
        b->setEnabled(!locked);
    }
    if (bottomTabBar) {
        bottomTabBar->setEnabled(!locked);
    }
}

// ---- colours, counters, clean ------------------------------------------------------------------

void FirstViewController::checkStateChange()
{
    std::vector<std::u16string> lengths(2);
    const bool changed = stateComparator->checkChange(EngineText(plainText()), toEngine(encryptedText()), lengths);
    unencCounterLabel->setText(fromEngine(lengths[0]));
    encCounterLabel->setText(fromEngine(lengths[1]));
    if (changed) {
        setEncTextColorRed();
    } else {
        setEncTextColorBlackOrBlue();
    }
}

void FirstViewController::setEncTextColorRed()
{
    QPalette p = encryptedTextView->palette();
    p.setColor(QPalette::Text, namedColor(QStringLiteral("TextEncryptedRed")));
    encryptedTextView->setPalette(p);
    encryptedTextStale = true;
}

void FirstViewController::setEncTextColorBlackOrBlue()
{
    QPalette p = encryptedTextView->palette();
    p.setColor(QPalette::Text, encryptedTextIsFresh ? namedColor(QStringLiteral("TextEncryptedBlue"))
                                                    : QApplication::palette().color(QPalette::Text));
    encryptedTextView->setPalette(p);
    encryptedTextStale = false;
}

void FirstViewController::cleanOnButtonPressed()
{
    // Gone for good: no undo brings either text back.
    decryptedTextView->wipeText();
    encryptedTextView->wipeText();
    unencCounterLabel->setText(QStringLiteral("0"));
    encCounterLabel->setText(QStringLiteral("0"));
    stateComparator->resetLastProcessed();
    setEncTextColorBlackOrBlue();
    encryptedTextIsFresh = false;
}

void FirstViewController::wipeBeforeTermination()
{
    dismissWaitDialog();
    cleanOnButtonPressed();  // the text areas and their undo history
    carrierImage.reset();
    pickedCarrier.reset();
    if (session.hasPassword()) {
        session.removePassword();  // the session's keys
    }
}

QString FirstViewController::plainText() const
{
    return decryptedTextView->text();
}

QString FirstViewController::encryptedText() const
{
    return encryptedTextView->text();
}

// ---- copy, share, paste --------------------------------------------------------------------------

void FirstViewController::showConfirmation(const QString& messageKey,
                                           std::function<void()> onContinue) {
    auto* dialog = new dialogs::ImageAlertDialog(
        localized(QStringLiteral("common_text_continue")), localized(messageKey),
        platform::namedImage(QStringLiteral("Question-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1,
                                                   std::move(onContinue))});
    presentOnTop(dialog, true);
}

void FirstViewController::copyEncToSystemPasteboard()
{
    if (!checkEncryptedField()) {
        return;
    }
    std::vector<std::u16string> scratch(2);
    const bool changed = stateComparator->checkChange(EngineText(plainText()), toEngine(encryptedText()), scratch);
    if (changed && !dialogs::CommonHelpers::hasZeroTrimmedLength(plainText())) {
        QPointer<FirstViewController> self(this);
        showConfirmation(QStringLiteral("warning_redTextCopy"), [self] {
            if (self) {
                self->copyEncToSystemPasteboardExe();
            }
        });
        return;
    }
    copyEncToSystemPasteboardExe();
}

void FirstViewController::shareOrCopy(const QString& text)
{
    if (current.shareButton) {
        auto* sheet = new platform::ShareSheet(text);
        present(sheet, true);
        return;
    }
    platform::Pasteboard& board = platform::Pasteboard::general();
    board.setPersistent(true);
    board.setString(text);
    showOkToast(localized(QStringLiteral("common_text_textCopiedToClipboard")), 1.5f);
}

void FirstViewController::copyEncToSystemPasteboardExe()
{
    shareOrCopy(encryptedText());
    encryptedTextIsFresh = false;
    if (!encryptedTextStale) {
        setEncTextColorBlackOrBlue();
    }
}

void FirstViewController::copyDecToSystemPasteboard()
{
    if (!checkUnencryptedField()) {
        return;
    }
    shareOrCopy(plainText());
}

void FirstViewController::pasteEncFromSystemPasteboard()
{
    const QString text = Tools::trimString(platform::Pasteboard::general().string());
    if (text.isEmpty()) {
        reportFailure(Failure::EmptyClipboard, localized(QStringLiteral("warning_clipboardEmpty")));
        return;
    }
    if (!fitsTextAreas(text)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    encryptedTextView->setText(text);
    encryptedTextIsFresh = false;
    checkStateChange();
}

void FirstViewController::pasteDecFromSystemPasteboard()
{
    const QString text = Tools::trimString(platform::Pasteboard::general().string());
    if (text.isEmpty()) {
        reportFailure(Failure::EmptyClipboard, localized(QStringLiteral("warning_clipboardEmpty")));
        return;
    }
    if (!fitsTextAreas(text)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    decryptedTextView->setText(text);
    checkStateChange();
}

// ---- status line, checks, toasts, dialogs -------------------------------------------------------

void FirstViewController::printStatusText(const QString& text)
{
    QPalette p = bottomStatusBar->palette();
    p.setColor(QPalette::Window, QColor(100, 100, 100));
    bottomStatusBar->setPalette(p);
    bottomStatusBar->setText(text);
}

void FirstViewController::printStatusTextRed(const QString& text)
{
    QPalette p = bottomStatusBar->palette();
    p.setColor(QPalette::Window, QColor(200, 0, 0));
    bottomStatusBar->setPalette(p);
    bottomStatusBar->setText(text);
}

void FirstViewController::printStatusTextWithTime(const QString& text)
{
    // The time of day in the program's language, with seconds, without the time zone.
    printStatusText(StatusLine::timeText(QTime::currentTime(), platform::Localization::locale()) +
                    QStringLiteral(" | ") + text);
}

bool FirstViewController::checkUnencryptedField()
{
    QString text = plainText();
    QString trimmed = Tools::trimString(text);
    const bool blank = trimmed.isEmpty();
    wipeCopy(trimmed);
    wipeCopy(text);
    if (!blank) {
        return true;
    }
    reportFailure(Failure::EmptyText, localized(QStringLiteral("Unencrypted Text Field is empty")));
    blinkUnencryptedTA();
    return false;
}

bool FirstViewController::checkEncryptedField()
{
    if (!Tools::trimString(encryptedText()).isEmpty()) {
        return true;
    }
    reportFailure(Failure::EmptyText, localized(QStringLiteral("Encrypted Text Field is empty")));
    blinkEncryptedTA();
    return false;
}

void FirstViewController::reportFailure(Failure kind, const QString& text)
{
    QString said = text;
    QString gist = text;
    if (kind == Failure::TextTooLarge) {
        // The toast stays as long as its explanation takes to read; the status line keeps the gist.
        said = localized(QStringLiteral("warning_textTooLarge"))
                   .replace(QLatin1String("<1>"), platform::Localization::number(maxTextLength))
                   .replace(QLatin1String("<2>"), platform::Localization::number(maxParagraphLength));
        gist = localized(QStringLiteral("warning_textTooLargeShort"));
    } else if (kind == Failure::PictureTooLarge) {
        said = localized(QStringLiteral("warning_pictureTooLarge"))
                   .replace(QLatin1String("<1>"),
                            platform::Localization::number(platform::FileReader::maxPictureFileBytes / 1'000'000));
    }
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

void FirstViewController::showErrorToast(const QString& text, std::optional<float> delay)
{
    delay ? dialogs::CommonHelpers::showErrorToast(text, *delay) : dialogs::CommonHelpers::showErrorToast(text);
}

void FirstViewController::showOkToast(const QString& text, std::optional<float> delay)
{
    delay ? dialogs::CommonHelpers::showOKToast(text, *delay) : dialogs::CommonHelpers::showOKToast(text);
}

void FirstViewController::showInfoToast(const QString& text, std::optional<float> delay)
{
    delay ? dialogs::CommonHelpers::showInfoToast(text, *delay) : dialogs::CommonHelpers::showInfoToast(text);
}

void FirstViewController::showErrorDialog(const QString& message) {
    auto* dialog = new dialogs::ImageAlertDialog(
        localized(QStringLiteral("Error")), message,
        platform::namedImage(QStringLiteral("Cancel-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    dialog->addButton(new dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
    presentOnTop(dialog, true);
}

void FirstViewController::showOKDialog(const QString& title, const QString& message) {
    auto* dialog = new dialogs::ImageAlertDialog(
        title, message, platform::namedImage(QStringLiteral("OK-Large.png")),
        OvercardButtonAlignment::SideBySide, OvercardTransitionStyle::Fade, false);
    dialog->addButton(new dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
    presentOnTop(dialog, true);
}

void FirstViewController::presentOnTop(platform::ViewController* controller, bool animated)
{
    // Presented from the screen on top; beneath a lock screen or cover when one is up.
    platform::Presenter::shared().topController()->present(controller, animated);
}

void FirstViewController::showWaitDialog(const std::optional<QString>& message)
{
    const QString text = QStringLiteral("    ") + message.value_or(QStringLiteral("Please wait ..."));
    platform::IdleTimer::shared().setDisabled(true);
    auto* alert = new platform::Alert(QString(), text, QString(), {});
    alert->setObjectName(QStringLiteral("waitDialog"));
    const auto style = platform::Device::isDarkStyle() ? platform::ActivityIndicator::Style::White
                                                      : platform::ActivityIndicator::Style::Gray;
    auto* spinner = new platform::ActivityIndicator(style, alert->accessoryArea());
    spinner->setObjectName(QStringLiteral("waitSpinner"));
    spinner->setGeometry(10, 5, 50, 50);
    spinner->setHidesWhenStopped(true);
    spinner->startAnimating();
    waitAlert = alert;
    alert->show(true);
}

void FirstViewController::dismissWaitDialog(std::function<void()> then)
{
    platform::IdleTimer::shared().setDisabled(false);
    QPointer<platform::Alert> dialog = waitAlert;
    waitAlert = nullptr;
    if (dialog) {
        // Only the wait dialog goes: a lock screen over it stays.
        dialog->dismiss(false, std::move(then));
    } else if (then) {
        then();
    }
}

void FirstViewController::useDocumentsDirectory(const QString& root)
{
    documents.useRoot(root);
}

bool FirstViewController::documentsFolderReady(const QString& folder)
{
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

// ---- blinking ----------------------------------------------------------------------------------

void FirstViewController::blink(platform::TextView* area)
{
    if (!blinkRestoreColor.isValid()) {
        blinkRestoreColor = decryptedTextView->palette().color(QPalette::Base);
    }
    auto* background = area->findChild<AreaBackground*>();
    if (background == nullptr) {
        background = new AreaBackground(area);
    }
    QPointer<AreaBackground> guard = background;
    const QColor restore = blinkRestoreColor;
    platform::animate(0.25, 0, platform::AnimationOptionNone,
                      [&] { platform::animateProperty(background, "color", QColor(255, 0, 0)); },
                      [guard, restore](bool) {
                          if (guard) {
                              AreaBackground* b = guard.data();
                              platform::animate(0.25, 0, platform::AnimationOptionNone,
                                                [&] { platform::animateProperty(b, "color", restore); });
                          }
                      });
}

void FirstViewController::blinkUnencryptedTA()
{
    blink(decryptedTextView);
}

void FirstViewController::blinkEncryptedTA()
{
    blink(encryptedTextView);
}

// ---- tool bar and secondary screens -------------------------------------------------------------

void FirstViewController::hideKeyboard()
{
    decryptedTextView->resignFirstResponder();
    encryptedTextView->resignFirstResponder();
}

void FirstViewController::showHideBottomToolbar()
{
    bottomTabBar->setVisible(bottomTabBar->isHidden());
}

void FirstViewController::hideBottomToolbar()
{
    bottomTabBar->hide();
}

void FirstViewController::showBottomToolbar()
{
    bottomTabBar->show();
}

void FirstViewController::tabBarDidSelectItem(int tag)
{
    switch (tag) {
    case settingsTab:
        bottomTabBar->hide();
        goToSettingsViewImpl();
        break;
    case steganographyTab:
        if (!session.hasPassword()) {
            goToPasswordViewImpl();
        } else {
            bottomTabBar->hide();
            openSteganography();
        }
        break;
    case helpTab:
        goTohtmlViewImpl(QStringLiteral("help"));
        break;
    case aboutTab:
        goTohtmlViewImpl(QStringLiteral("about"));
        break;
    case closeTab:
        bottomTabBar->hide();
        break;
    default:
        break;
    }
}

void FirstViewController::goToPasswordView()
{
    goToPasswordViewImpl();
}

void FirstViewController::goToPasswordViewImpl()
{
    const QStringList message{session.hasPassword() ? QString::number(session.encryptor()->getCurrentPasswordStrenght())
                                                    : QStringLiteral("N")};
    bottomTabBar->hide();
    present(children.passwordScreen(this, message, &session), true);
}

void FirstViewController::goToLoadFileView(QObject* sender)
{
    goToLoadFileViewImpl(sender);
}

void FirstViewController::goToLoadFileViewImpl(QObject* sender)
{
    QStringList message;
    auto* button = qobject_cast<ScreenButton*>(sender);
    if (button != nullptr && button->tag() == loadUnencryptedTag) {
        message = {unencryptedDirectory(), QStringLiteral("U")};
    } else if (button != nullptr && button->tag() == loadEncryptedTag) {
        message = {encryptedDirectory(), QStringLiteral("E")};
    }
    // A folder that cannot be made would list as empty: it is said instead.
    if (!message.isEmpty() && !documentsFolderReady(message.first())) {
        return;
    }
    bottomTabBar->hide();
    present(children.fileList(this, message), true);
}

void FirstViewController::goTohtmlViewImpl(const QString& url)
{
    bottomTabBar->hide();
    present(children.pageViewer(url), true);
}

void FirstViewController::goToSettingsViewImpl()
{
    bottomTabBar->hide();
    platform::ViewController* screen = children.settings({.showDoneButton = true, .neverShowPrivacySettings = true});
    auto* navigation = new platform::NavigationController(screen);
    present(navigation, true);
}

// ---- leaving and returning -----------------------------------------------------------------------

void FirstViewController::resolveOnLeave()
{
    platform::Presenter& presenter = platform::Presenter::shared();
    if (current.lockScreen && session.hasPassword()) {
        if (QPointer<platform::Alert> alert = currentAlertView(); alert && alert->isVisible()) {
            alert->dismissWithClickedButtonIndex(0, false);
        }
        if (lockScreenViewController && lockScreenViewController->isViewInWindow()) {
            return;
        }
        // The texts stay for the one who unlocks; the older ones only undo could reach go.
        decryptedTextView->dropHistory();
        encryptedTextView->dropHistory();
        platform::ViewController* lock = children.lockScreen(fromEngine(session.encryptor()->getCurrentKeyHash()));
        lock->setGuard(true);
        lockScreenViewController = lock;
        presenter.topController()->present(lock, false);
        return;
    }
    if (secondViewController && secondViewController->isViewInWindow()) {
        return;
    }
    platform::ViewController* cover = children.privacyCover();
    cover->setGuard(true);
    secondViewController = cover;
    presenter.topController()->present(cover, false);
}

void FirstViewController::resolveOnComeBack()
{
    if (secondViewController && secondViewController->isViewInWindow()) {
        QMetaObject::invokeMethod(secondViewController.data(), "showContinueButtonDelayed", Qt::DirectConnection);
        secondViewController->dismiss(false);
    }
}

// ---- keyboard and editing ------------------------------------------------------------------------

void FirstViewController::keyboardWillShow(const QVariantMap& info)
{
    // Begin and end frames in the container's coordinates: how far the keyboard rises.
    const QRectF begin = info.value(notice::keyboardFrameBegin).toRectF();
    const QRectF end = info.value(notice::keyboardFrameEnd).toRectF();
    const QPoint origin = encryptedTextViewContainer->mapFromGlobal(QPoint(0, 0));
    const double offset = (begin.y() + origin.y()) - (end.y() + origin.y());
    keyboardOffset = offset - 18 < 100 ? 216.0 : offset - 18;
}

bool FirstViewController::textViewShouldBeginEditing(platform::TextView* view)
{
    if (view->tag() != encryptedTag) {
        return true;
    }
    if (encryptedEditConfirmed) {
        return true;
    }
    if (editAlertShowing) {
        return false;
    }
    showEditAlert();
    return false;
}

void FirstViewController::showEditAlert()
{
    editAlertShowing = true;
    auto* alert = new platform::Alert(localized(QStringLiteral("Edit Encrypted Text")),
                                      localized(QStringLiteral("Are you sure you want to edit the Encrypted Text Area?")),
                                      localized(QStringLiteral("No")), {localized(QStringLiteral("Yes"))});
    alert->setTag(editAlertTag);
    QPointer<FirstViewController> self(this);
    alert->onButton = [self](platform::Alert* a, int index) {
        if (!self) {
            return;
        }
        if (index == a->cancelButtonIndex()) {
            self->editAlertShowing = false;
            return;
        }
        if (a->tag() == editAlertTag) {
            self->encryptedEditConfirmed = true;
            self->encryptedTextView->becomeFirstResponder();
            self->editAlertShowing = false;
        }
    };
    currentAlertView() = alert;
    alert->show(true);
}

void FirstViewController::textViewDidBeginEditing(platform::TextView* view)
{
    encryptedEditConfirmed = false;
    disableItems();
    if (view->tag() == plainTag) {
        doneDecButton->show();
        encryptedTextView->setUserInteractionEnabled(false);
        return;
    }
    doneEncButton->show();
    decryptedTextView->setUserInteractionEnabled(false);
    moveScreenVertically(keyboardOffset);
    screenMovedForKeyboard = true;
}

void FirstViewController::textViewDidEndEditing(platform::TextView* view)
{
    enableItems();
    decryptedTextView->setUserInteractionEnabled(true);
    encryptedTextView->setUserInteractionEnabled(true);
    doneDecButton->hide();
    doneEncButton->hide();
    if (view->tag() != plainTag) {
        moveScreenVertically(-keyboardOffset);
        screenMovedForKeyboard = false;
    }
}

void FirstViewController::textViewDidChange(platform::TextView*)
{
    checkStateChange();
}

void FirstViewController::moveScreenVertically(double amount)
{
    // A desktop keyboard does not cover the window: the screen moves only for an on-screen one.
    if (!platform::Keyboard::shared().isShown() && screenShift < 0) {
        return;
    }
    const double a = screenShift == -1.0 ? amount : -screenShift;
    platform::Layer* layer = platform::Layer::of(rootView);
    const QRect frame = layer->frame();
    platform::animate(0.3, 0, platform::BeginFromCurrentState, [&] {
        layer->setFrame(frame.translated(0, static_cast<int>(std::lround(-a))));
    });
    screenShift = screenShift == -1.0 ? a : -1.0;
}

void FirstViewController::disableItems()
{
    passwordButton->hide();
    cleanButton->hide();
    for (ScreenButton* b : {cleanButton, loadDecButton, saveDecButton, loadEncButton, saveEncButton, moreButton}) {
        b->setEnabled(false);
    }
}

void FirstViewController::enableItems()
{
    passwordButton->show();
    for (ScreenButton* b : {encryptButton, decryptButton, loadDecButton, saveDecButton, loadEncButton, saveEncButton,
                            moreButton}) {
        b->setEnabled(true);
    }
    platform::Layer* layer = platform::Layer::of(cleanButton);
    platform::performWithoutAnimation([&] { layer->setOpacity(0.95); });
    cleanButton->show();
    QPointer<FirstViewController> self(this);
    platform::animate(0.4, 0, platform::AnimationOptionNone, [&] { layer->setOpacity(1.0); },
                      [self](bool finished) {
                          if (self) {
                              self->cleanButton->setEnabled(finished && !self->session.isRunning());
                          }
                      });
    // Editing ended while a text job runs: its inputs stay locked.
    if (session.isRunning()) {
        lockTextJobInputs(true);
    }
}

void FirstViewController::didReceiveMemoryWarning()
{
    auto toast = Toast::toastWithMessage(localized(QStringLiteral("warning_lowMemory")));
    toast->setToastType(ToastType::Warning);
    toast->showOnView(view(), 10.0f);
}

bool FirstViewController::handleKey(QKeyEvent* event)
{
    // Tab, Shift+Tab and Escape leave a text area. Editing ends first, so the stops it hid (the
    // key button, Clean) are back before the focus moves on: Tab from the plain text reaches the
    // key button, then Encrypt. Escape does what Done does and goes on as Tab would.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool tab = (key == Qt::Key_Tab && modifiers == Qt::NoModifier) || key == Qt::Key_Backtab ||
                     (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
    const bool escape = key == Qt::Key_Escape && modifiers == Qt::NoModifier;
    if (!tab && !escape) {
        return false;
    }
    for (platform::TextView* area : {decryptedTextView, encryptedTextView}) {
        if (!area->hasFocus()) {
            continue;
        }
        const bool forward = escape || (key == Qt::Key_Tab && modifiers == Qt::NoModifier);
        hideKeyboard();
        // The keyboard moves the focus (Escape too, which Qt's own Tab handling does not know).
        platform::noteKeyboardFocus(area);
        for (QWidget* w = forward ? area->nextInFocusChain() : area->previousInFocusChain(); w != nullptr && w != area;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (w != rootView && rootView->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->isVisibleTo(rootView) && w->isEnabled()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        return true;
    }
    return false;
}

}  // namespace ui::screens

#include "FirstViewController.moc"
