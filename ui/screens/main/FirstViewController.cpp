#include "ui/screens/main/FirstViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/Animation.h"
#include "ui/platform/ColumnLayout.h"
#include "ui/platform/Device.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/Keyboard.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ShareSheet.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/DesktopKeys.h"
#include "ui/screens/services/SecretCopies.h"
#include "ui/screens/shared/CharacterCounter.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/shared/FlexRow.h"
#include "ui/screens/sheet/Toast.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/NativeHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <utility>

namespace ui::screens {

using platform::localized;
using platform::namedColor;
using platform::UserDefaults;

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
    connect(&textFiles, &TextFileFlow::loadFinished, this, &FirstViewController::textFileLoadFinished);
    connect(&steganograms, &SteganogramFlow::finished, this, &FirstViewController::steganogramFinished);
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
    // On a wide window the areas, their rows and the row between them keep to one centred
    // column: every row starts at the areas' left edge and ends at their right edge.
    constexpr int screenMargin = 8;
    auto* layout = new platform::ColumnLayout;
    layout->setContentsMargins(screenMargin, screenMargin, screenMargin, screenMargin);
    layout->setSpacing(6);
    outer->addLayout(layout, 1);

    plainPanel = new TextAreaPanel(TextAreaPanel::plainNames, plainTag, rootView);
    followCharacterCount(plainPanel->textView, plainPanel->counterLabel);
    layout->addWidget(plainPanel, 1);

    // Encrypt and Decrypt between the key and Clean; where their titles do not fit, they take
    // the first line and the key, Clean and the tool bar's button the second.
    auto* middle = new FlexRow;
    middle->setObjectName(QStringLiteral("middleBar"));
    middle->setLineHeight(40);
    middle->setMaximumRowWidth(platform::widestColumn - 2 * screenMargin);
    passwordButton = makeScreenButton(rootView, "passwordButton", QString());
    passwordButton->setFixedSize(44, 40);
    // Without a session the key shows the lowest strength, as any password weaker than 2 does.
    passwordButton->setBackgroundImageName(QStringLiteral("PasswordButton_1.png"));
    encryptButton = makeScreenButton(rootView, "encryptButton", localized(QStringLiteral("Encrypt")));
    decryptButton = makeScreenButton(rootView, "decryptButton", localized(QStringLiteral("Decrypt")));
    cleanButton = makeScreenButton(rootView, "cleanButton", localized(QStringLiteral("Clean")));
    moreButton = makeScreenButton(rootView, "moreButton", QStringLiteral("\u2022\u2022\u2022"));
    for (ScreenButton* b : {encryptButton, decryptButton}) {
        b->setMinimumHeight(40);
        b->setFont(platform::systemFont(17, true));
    }
    cleanButton->setMinimumHeight(40);
    moreButton->setFixedSize(44, 40);
    // The key and Clean hide while a text is edited; the row stays as it was.
    keepPlaceWhenHidden(passwordButton);
    keepPlaceWhenHidden(cleanButton);
    middle->addWidget(passwordButton, 0, 1);
    middle->addWidget(encryptButton, 2, 0);
    middle->addWidget(decryptButton, 2, 0);
    middle->addWidget(cleanButton, 1, 1);
    middle->addWidget(moreButton, 0, 1);
    layout->addLayout(middle);

    encryptedPanel = new TextAreaPanel(TextAreaPanel::encryptedNames, encryptedTag, rootView);
    encryptedPanel->textView->setFont(platform::namedFont(QStringLiteral("Courier New"), 15));
    followCharacterCount(encryptedPanel->textView, encryptedPanel->counterLabel);
    layout->addWidget(encryptedPanel, 1);

    bottomStatusBar = new StatusLine(rootView);
    bottomStatusBar->setObjectName(QStringLiteral("bottomStatusBar"));
    // One line, or two when the text is longer than the width.
    bottomStatusBar->setMinimumHeight(26);
    bottomStatusBar->setWordWrap(true);
    bottomStatusBar->setAutoFillBackground(true);
    bottomStatusBar->setFont(platform::systemFont(12));
    outer->addWidget(bottomStatusBar);
    messages.setStatusLine(bottomStatusBar);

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
    bottomStatusBar->setTrailingAccessory(textJobIndicator);
    connect(&textJobCursor, &platform::BusyCursor::shownChanged, textJobIndicator, [this](bool shown) {
        shown ? textJobIndicator->startAnimating() : textJobIndicator->stopAnimating();
    });

    // Wiring.
    connect(encryptButton, &QAbstractButton::clicked, this, &FirstViewController::encryptOnButtonPressed);
    connect(decryptButton, &QAbstractButton::clicked, this, &FirstViewController::decryptOnButtonPressed);
    connect(cleanButton, &QAbstractButton::clicked, this, &FirstViewController::cleanOnButtonPressed);
    connect(encryptedPanel->shareButton, &QAbstractButton::clicked, this, &FirstViewController::copyEncToSystemPasteboard);
    connect(plainPanel->shareButton, &QAbstractButton::clicked, this, &FirstViewController::copyDecToSystemPasteboard);
    connect(encryptedPanel->pasteButton, &QAbstractButton::clicked, this, &FirstViewController::pasteEncFromSystemPasteboard);
    connect(plainPanel->pasteButton, &QAbstractButton::clicked, this, &FirstViewController::pasteDecFromSystemPasteboard);
    connect(plainPanel->saveButton, &QAbstractButton::clicked, this, &FirstViewController::saveDecryptedToFileButton);
    connect(encryptedPanel->saveButton, &QAbstractButton::clicked, this, &FirstViewController::saveEncryptedToFileButton);
    plainPanel->loadButton->setTag(loadUnencryptedTag);
    encryptedPanel->loadButton->setTag(loadEncryptedTag);
    connect(plainPanel->loadButton, &QAbstractButton::clicked, this, [this] { goToLoadFileView(plainPanel->loadButton); });
    connect(encryptedPanel->loadButton, &QAbstractButton::clicked, this, [this] { goToLoadFileView(encryptedPanel->loadButton); });
    connect(passwordButton, &QAbstractButton::clicked, this, &FirstViewController::goToPasswordView);
    connect(plainPanel->doneButton, &QAbstractButton::clicked, this, &FirstViewController::hideKeyboard);
    connect(encryptedPanel->doneButton, &QAbstractButton::clicked, this, &FirstViewController::hideKeyboard);
    connect(moreButton, &QAbstractButton::clicked, this, &FirstViewController::showHideBottomToolbar);
    plainPanel->textView->setDelegate(this);
    encryptedPanel->textView->setDelegate(this);
    for (platform::TextView* area : {plainPanel->textView, encryptedPanel->textView}) {
        area->setPasteBounds(maxTextLength, maxParagraphLength);
        connect(area, &platform::TextView::pasteRefused, this, [this] { reportFailure(Failure::TextTooLarge); });
    }
}

void FirstViewController::styleControls()
{
    // Grey 100 on a light screen; the dark style's is lighter, as grey 100 nearly vanishes there.
    const QColor grey = namedColor(QStringLiteral("KeyButtonBorder"));
    for (ScreenButton* b : {plainPanel->doneButton, encryptedPanel->doneButton, passwordButton}) {
        setBorder(b, 1, grey);
    }
    const QColor standard = namedColor(QStringLiteral("ButtonStandardBorder"));
    for (ScreenButton* b : {decryptButton, encryptButton, encryptedPanel->pasteButton, encryptedPanel->shareButton, plainPanel->pasteButton,
                            plainPanel->shareButton, moreButton, cleanButton, plainPanel->saveButton, encryptedPanel->saveButton, plainPanel->loadButton,
                            encryptedPanel->loadButton}) {
        setBorder(b, 1, standard);
    }
    for (ScreenButton* b : {passwordButton, plainPanel->doneButton, encryptedPanel->doneButton,
                            encryptedPanel->pasteButton, encryptedPanel->shareButton, plainPanel->pasteButton, plainPanel->shareButton}) {
        b->setMinimumScaleFactor(0.5);
    }
    // Encrypt, Decrypt and Clean shrink to 13 points at the least: below that the row breaks
    // into two lines (Encrypt and Decrypt above), which keeps the main actions easy to read.
    for (ScreenButton* b : {encryptButton, decryptButton, cleanButton}) {
        b->setMinimumScaleFactor(middleRowSmallestPoints / platform::pointsOf(b->font()));
    }
    // Load and Save shrink as well, so that a narrow window keeps each area's row on one line.
    for (ScreenButton* b : {plainPanel->loadButton, plainPanel->saveButton, encryptedPanel->loadButton, encryptedPanel->saveButton}) {
        b->setMinimumScaleFactor(0.5);
    }
    // The two areas' rows are one kind of row: their titles share one size.
    ScreenButton::fitTogether({plainPanel->loadButton, plainPanel->saveButton, plainPanel->shareButton,
                               plainPanel->pasteButton, plainPanel->doneButton, encryptedPanel->loadButton,
                               encryptedPanel->saveButton, encryptedPanel->shareButton, encryptedPanel->pasteButton,
                               encryptedPanel->doneButton});
    const double counterSize = platform::Device::userInterfaceIdiom() == platform::Device::padIdiom ? 20 : 16;
    for (FitLabel* label : {plainPanel->counterLabel, encryptedPanel->counterLabel}) {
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
    border(plainPanel->textView, QStringLiteral("DecryptedBorder"));
    border(encryptedPanel->textView, QStringLiteral("EncryptedBorder"));
    printStatusText(QString());
}

// ---- start-up and appearance -------------------------------------------------------------------

void FirstViewController::viewDidLoad()
{
    // The application delegate tells this screen when the application leaves and comes back; it
    // finds the screen in this slot.
    loadedMainScreen() = this;
    // The text size setting scales the encrypted area's font size as laid out.
    baseTextSize = static_cast<float>(platform::pointsOf(encryptedPanel->textView->font()));
    // The settings now and whenever they change, the keyboard's height, the memory warnings. A
    // settings file that cannot be written is said from the first write on (the album name the
    // first read restores), later, on the window's thread: never inside a write or a read.
    using platform::NotificationCenter;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(
        this, &NotificationCenter::userDefaultsWriteDidFail,
        [this](const QObject*, const platform::SettingKey&, const QString& file) { settingsNotSaved(file); },
        Qt::QueuedConnection);
    loadSettingsParameters();
    // Changes may come from any thread; the screen has them on its own.
    center.observe(this, &NotificationCenter::userDefaultsDidChange,
                   [this](const QObject*, const platform::SettingKey& key) { defaultsChanged(key); });
    center.observe(this, &NotificationCenter::keyboardWillShow,
                   [this](const platform::KeyboardFrames& frames) { keyboardWillShow(frames); });
    center.observe(this, &NotificationCenter::memoryWarning, [this] { didReceiveMemoryWarning(); });
    // The program ends with the window: nothing of the texts or the session stays in memory.
    connect(platform::Screen::main(), &platform::Screen::closing, this, [this] { wipeBeforeTermination(); });
    // A close that waits for a job says so until the job ends and the window goes.
    connect(platform::Screen::main(), &platform::Screen::closeWaitsForJobs, this, [this] {
        if (!messages.waitDialog()) {
            showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
        }
    });
    // Ctrl+Q and F1, while nothing lies over this screen.
    installDesktopKeys(view(), [this] { tabBarDidSelectItem(helpTab); });
    // Colours, borders and corners of the controls.
    styleControls();
    // The directories of the text files and steganograms, made when missing.
    useDocumentsDirectory(platform::Paths::documents());
    // Nothing encrypted or decrypted yet: both counters at 0, the encrypted text in its usual colour.
    stateComparator = std::make_unique<encengine::NativeStateComparator>();
    plainPanel->counterLabel->setText(QStringLiteral("0"));
    encryptedPanel->counterLabel->setText(QStringLiteral("0"));
    setEncTextColorBlackOrBlue();
}

bool FirstViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bottomStatusBar && event->type() == QEvent::Resize) {
        statusLines[0]->setGeometry(0, 0, bottomStatusBar->width(), 1);
        statusLines[1]->setGeometry(0, bottomStatusBar->height() - 1, bottomStatusBar->width(), 1);
    }
    return ViewController::eventFilter(watched, event);
}

void FirstViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!session.hasPassword() && !state.isFirstAppearancePending()) {
        reportFailure(Failure::NoSession, localized(QStringLiteral("Session Password is not Set")));
    }
}

void FirstViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!session.hasPassword() && state.isFirstAppearancePending()) {
        state.firstAppearanceDone();
        goToPasswordViewImpl();
    }
}

void FirstViewController::loadSettingsParameters()
{
    UserDefaults& defaults = UserDefaults::standard();
    // The counters, then every setting through the table: absent keys keep the values in memory.
    session.setDecryptionCounter(static_cast<int>(
        std::max<qint64>(session.decryptionCounter(), defaults.integerForKey(counterKeys::decryptions))));
    steganograms.setNoteCounter(static_cast<int>(defaults.integerForKey(counterKeys::steganographyNote)));
    current = MainSettings::read(defaults, current);
    // A live session follows the algorithm setting; the share buttons and the text sizes follow
    // theirs.
    session.followAlgorithm(current.algorithm);
    applyShareButtons();
    applyTextSizes();
    restoreAlbumName();
}

void FirstViewController::defaultsChanged(const platform::SettingKey& key)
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
        steganograms.setNoteCounter(static_cast<int>(defaults.integerForKey(counterKeys::steganographyNote)));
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
    for (ScreenButton* b : {encryptedPanel->shareButton, plainPanel->shareButton}) {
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
    encryptedPanel->textView->setFont(platform::namedFont(QStringLiteral("Courier New"), size));
    plainPanel->textView->setFont(platform::systemFont(size));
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
    if (!TextAreaPanel::fitsTextAreas(encrypted)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    try {
        printStatusTextWithTime(localized(QStringLiteral("Encrypted using ")) + algorithmComment);
        encryptedPanel->textView->setText(encrypted);
        std::u16string plainForEngine = toEngine(plain);
        stateComparator->setLastProcessed(plainForEngine, toEngine(encryptedText()));
        encengine::secureWipe(plainForEngine);
        state.encryptionLanded();
        setEncTextColorBlackOrBlue();
        encryptedPanel->counterLabel->setText(QString::number(encryptedText().size()));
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
        if (!TextAreaPanel::fitsTextAreas(plain)) {
            wipeCopy(plain);
            reportFailure(Failure::TextTooLarge);
            return;
        }
        printStatusTextWithTime(localized(QStringLiteral("Decrypted using ")) + algorithmComment);
        plainPanel->textView->setText(plain);
        plainForEngine = toEngine(plain);
        stateComparator->setLastProcessed(plainForEngine, toEngine(encrypted));
        setEncTextColorBlackOrBlue();
        session.countDecryption(true);
        plainPanel->counterLabel->setText(QString::number(plain.size()));
    } catch (const encengine::Exception& e) {
        decryptionFailed(EngineMessage::read(e.getMessage()));
    }
    wipeCopy(plain);
    encengine::secureWipe(plainForEngine);
}

void FirstViewController::beginTextJob()
{
    state.textJobBegan();
    lockTextJobInputs();
    textJobCursor.begin();
}

void FirstViewController::endTextJob()
{
    textJobCursor.end();
    state.textJobEnded();
    lockTextJobInputs();
    // Editing went on meanwhile (a click into a read-only area): its own state comes back.
    if (plainPanel->textView->isEditing() || encryptedPanel->textView->isEditing()) {
        disableItems();
    }
}

void FirstViewController::lockTextJobInputs()
{
    const bool locked = state.areInputsLocked();
    // What the synchronous screen could not reach while Encrypt or Decrypt ran: the texts, the
    // session, the settings and the other roads to either (Load, Paste, the steganograms).
    plainPanel->textView->setReadOnly(locked);
    encryptedPanel->textView->setReadOnly(locked);
    for (ScreenButton* b : {cleanButton, passwordButton, plainPanel->loadButton, encryptedPanel->loadButton, plainPanel->pasteButton, encryptedPanel->pasteButton,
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
    plainPanel->counterLabel->setText(fromEngine(lengths[0]));
    encryptedPanel->counterLabel->setText(fromEngine(lengths[1]));
    if (changed) {
        setEncTextColorRed();
    } else {
        setEncTextColorBlackOrBlue();
    }
}

void FirstViewController::setEncTextColorRed()
{
    QPalette p = encryptedPanel->textView->palette();
    p.setColor(QPalette::Text, namedColor(QStringLiteral("TextEncryptedRed")));
    encryptedPanel->textView->setPalette(p);
    state.paintedStale();
}

void FirstViewController::setEncTextColorBlackOrBlue()
{
    QPalette p = encryptedPanel->textView->palette();
    p.setColor(QPalette::Text, state.isEncryptedTextFresh() ? namedColor(QStringLiteral("TextEncryptedBlue"))
                                                    : QApplication::palette().color(QPalette::Text));
    encryptedPanel->textView->setPalette(p);
    state.paintedCurrent();
}

void FirstViewController::cleanOnButtonPressed()
{
    // Gone for good: no undo brings either text back.
    plainPanel->textView->wipeText();
    encryptedPanel->textView->wipeText();
    plainPanel->counterLabel->setText(QStringLiteral("0"));
    encryptedPanel->counterLabel->setText(QStringLiteral("0"));
    stateComparator->resetLastProcessed();
    setEncTextColorBlackOrBlue();
    state.cleaned();
}

void FirstViewController::wipeBeforeTermination()
{
    dismissWaitDialog();
    cleanOnButtonPressed();  // the text areas and their undo history
    steganograms.wipe();
    if (session.hasPassword()) {
        session.removePassword();  // the session's keys
    }
}

QString FirstViewController::plainText() const
{
    return plainPanel->textView->text();
}

QString FirstViewController::encryptedText() const
{
    return encryptedPanel->textView->text();
}

// ---- copy, share, paste --------------------------------------------------------------------------

void FirstViewController::copyEncToSystemPasteboard()
{
    if (!checkEncryptedField()) {
        return;
    }
    if (encryptedTextOutdated()) {
        QPointer<FirstViewController> self(this);
        messages.showConfirmation(QStringLiteral("warning_redTextCopy"), [self] {
            if (self) {
                self->copyEncToSystemPasteboardExe();
            }
        });
        return;
    }
    copyEncToSystemPasteboardExe();
}

bool FirstViewController::encryptedTextOutdated()
{
    std::vector<std::u16string> scratch(2);
    const bool changed = stateComparator->checkChange(EngineText(plainText()), toEngine(encryptedText()), scratch);
    return changed && !dialogs::CommonHelpers::hasZeroTrimmedLength(plainText());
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
    state.encryptedTextUsed();
    if (!state.isEncryptedTextStale()) {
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
    if (!TextAreaPanel::fitsTextAreas(text)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    encryptedPanel->textView->setText(text);
    state.encryptedTextUsed();
    checkStateChange();
}

void FirstViewController::pasteDecFromSystemPasteboard()
{
    const QString text = Tools::trimString(platform::Pasteboard::general().string());
    if (text.isEmpty()) {
        reportFailure(Failure::EmptyClipboard, localized(QStringLiteral("warning_clipboardEmpty")));
        return;
    }
    if (!TextAreaPanel::fitsTextAreas(text)) {
        reportFailure(Failure::TextTooLarge);
        return;
    }
    plainPanel->textView->setText(text);
    checkStateChange();
}

// ---- status line, checks, toasts, dialogs -------------------------------------------------------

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

void FirstViewController::useDocumentsDirectory(const QString& root)
{
    documents.useRoot(root);
}

// ---- blinking ----------------------------------------------------------------------------------

void FirstViewController::blink(platform::TextView* area)
{
    if (!blinkRestoreColor.isValid()) {
        blinkRestoreColor = plainPanel->textView->palette().color(QPalette::Base);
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
    blink(plainPanel->textView);
}

void FirstViewController::blinkEncryptedTA()
{
    blink(encryptedPanel->textView);
}

// ---- tool bar and secondary screens -------------------------------------------------------------

void FirstViewController::hideKeyboard()
{
    plainPanel->textView->resignFirstResponder();
    encryptedPanel->textView->resignFirstResponder();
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
            steganograms.openSteganography();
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

// ---- the file list and the name dialogs --------------------------------------------------------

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
        loadTextFile(name, directory, encrypted);
        return;
    }
    if (encrypted ? readSteganogramFromFile(name) : makeSteganogramFromFile(name)) {
        return;
    }
    checkStateChange();
}

void FirstViewController::didRecieveDataFromDialogWithDialog(dialogs::ImageAlertDialog*, QVariantList data)
{
    const dialogs::ImageAlertDialogData answer = dialogs::ImageAlertDialogData::fromList(data);
    if (answer.tag == SteganogramFlow::steganogramNameDialogTag) {
        steganograms.steganogramFileNameEntered(answer.text);
        return;
    }
    textFiles.nameEntered(answer.tag, answer.text);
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
        plainPanel->textView->dropHistory();
        encryptedPanel->textView->dropHistory();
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

void FirstViewController::keyboardWillShow(const platform::KeyboardFrames& frames)
{
    // Begin and end frames in the container's coordinates: how far the keyboard rises.
    const QRectF begin = frames.begin;
    const QRectF end = frames.end;
    const QPoint origin = encryptedPanel->mapFromGlobal(QPoint(0, 0));
    const double offset = (begin.y() + origin.y()) - (end.y() + origin.y());
    state.keyboardRose(offset);
}

bool FirstViewController::textViewShouldBeginEditing(platform::TextView* view)
{
    if (view->tag() != encryptedTag) {
        return true;
    }
    switch (state.encryptedEditWished()) {
    case MainScreenState::EditAnswer::Begin:
        return true;
    case MainScreenState::EditAnswer::Ask:
        showEditAlert();
        return false;
    case MainScreenState::EditAnswer::Refuse:
        return false;
    }
    return false;
}

void FirstViewController::showEditAlert()
{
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
            self->state.editAlertAnswered(false);
            return;
        }
        if (a->tag() == editAlertTag) {
            self->state.editAlertAnswered(true);
            self->encryptedPanel->textView->becomeFirstResponder();
        }
    };
    currentAlertView() = alert;
    alert->show(true);
}

void FirstViewController::textViewDidBeginEditing(platform::TextView* view)
{
    state.editingBegan();
    disableItems();
    if (view->tag() == plainTag) {
        plainPanel->doneButton->show();
        encryptedPanel->textView->setUserInteractionEnabled(false);
        return;
    }
    encryptedPanel->doneButton->show();
    plainPanel->textView->setUserInteractionEnabled(false);
    moveScreenVertically(state.keyboardOffset());
}

void FirstViewController::textViewDidEndEditing(platform::TextView* view)
{
    enableItems();
    plainPanel->textView->setUserInteractionEnabled(true);
    encryptedPanel->textView->setUserInteractionEnabled(true);
    plainPanel->doneButton->hide();
    encryptedPanel->doneButton->hide();
    if (view->tag() != plainTag) {
        moveScreenVertically(-state.keyboardOffset());
    }
}

void FirstViewController::textViewDidChange(platform::TextView*)
{
    checkStateChange();
}

void FirstViewController::moveScreenVertically(double amount)
{
    const std::optional<double> by = state.screenMoveWished(amount, platform::Keyboard::shared().isShown());
    if (!by) {
        return;
    }
    const double a = *by;
    platform::Layer* layer = platform::Layer::of(rootView);
    const QRect frame = layer->frame();
    platform::animate(0.3, 0, platform::BeginFromCurrentState, [&] {
        layer->setFrame(frame.translated(0, static_cast<int>(std::lround(-a))));
    });
}

void FirstViewController::disableItems()
{
    passwordButton->hide();
    cleanButton->hide();
    for (ScreenButton* b : {cleanButton, plainPanel->loadButton, plainPanel->saveButton, encryptedPanel->loadButton, encryptedPanel->saveButton, moreButton}) {
        b->setEnabled(false);
    }
}

void FirstViewController::enableItems()
{
    passwordButton->show();
    for (ScreenButton* b : {encryptButton, decryptButton, plainPanel->loadButton, plainPanel->saveButton, encryptedPanel->loadButton, encryptedPanel->saveButton,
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
                              self->cleanButton->setEnabled(finished && !self->state.areInputsLocked());
                          }
                      });
    // Editing ended while a text job runs: its inputs stay locked.
    if (state.areInputsLocked()) {
        lockTextJobInputs();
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
    for (platform::TextView* area : {plainPanel->textView, encryptedPanel->textView}) {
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
