// The privacy cover (Continue fading in, its tab bar) and the settings screen drawn from the
// schema: the main screen's built-in values shown and nothing written, changes written at once
// and read by the main screen (a live session's algorithm), changes made elsewhere followed, the
// privacy entry only where the cover opens the settings.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/pages/SecondViewController.h"
#include "ui/screens/pages/SettingsViewController.h"
#include "ui/screens/services/MainSettings.h"

#include "encengine/textengine/Encryptor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <utility>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

using Placeholder = ui::test::PlaceholderScreen;

// The nine keys the schema must define. The schema's keys are compared with a sorted copy of this
// list, and after Done each of them must still be unset in the user defaults.
const QStringList schemaKeys{"algorithm_key",  "finalenc_key", "compression_key",    "space_key",      "albumname_key",
                             "textsize_key",   "lockscreen_key", "prefillfilename_key", "sharebutton_key"};

// Picks a choice as a user does: from the open list, so that only the picked value is written
// (arrow keys on the closed list write every value they pass).
void choose(QComboBox* combo, const QString& text)
{
    // findText returns -1 when no entry has this text; the failure message then names the text. A
    // QVERIFY failure returns from this helper only, not from the calling test.
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    // The popup must be open: moving its view's current index changes only the highlight, and
    // Return then commits that one row and closes the list.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QVERIFY(list->isVisible());
    list->setCurrentIndex(combo->model()->index(target, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    // Confirms the combo box took the highlighted row, so a wrong index from the popup cannot pass
    // unnoticed.
    QCOMPARE(combo->currentIndex(), target);
}

// Types text that QTest's key table lacks (an emoji) as one key event carrying it.
void typeText(QWidget* widget, const QString& text)
{
    // Key_unknown with the text attached delivers the whole string as one key press. A line edit
    // inserts the event's text, so a character outside the BMP arrives intact.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

}  // namespace

// QTest runs each private slot as a test, with init before it and cleanup after it. Every test
// starts from a fresh root controller and unset user defaults.
class ScreensCoverSettingsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // The lock screen and the password screen as placeholders, the other screens real.
    const ChildScreens standIns = ui::test::placeholderScreens({"LockScreenView", "PasswordView"});
    // Set as the window's root controller in init and deleted in cleanup; every screen in a test
    // is presented from it.
    ViewController* root = nullptr;
    // Stays null until a test calls useMainScreen; it is reset in both init and cleanup.
    FirstViewController* mainScreen = nullptr;

    // The main screen is built with the placeholder lock and password screens and shown through
    // root.
    void useMainScreen() { mainScreen = ui::test::showMainScreen(fixture, root, standIns); }

    // The settings as the openers present them: in a navigation controller.
    SettingsViewController* openSettings(bool hidePrivacy)
    {
        // Done is always shown. hidePrivacy becomes neverShowPrivacySettings, which decides
        // whether the privacy entry can appear.
        auto* settings = new SettingsViewController({.showDoneButton = true, .neverShowPrivacySettings = hidePrivacy});
        root->present(new NavigationController(settings), true);
        // Settling lets the animated presentation finish before the caller looks up controls or
        // reads their values.
        fixture.settle();
        return settings;
    }

    template <typename T>
    T* control(SettingsViewController* settings, const char* key)
    {
        // qobject_cast gives null both when the key has no control and when the control has
        // another type. The warning names the key, and null is returned to the caller.
        auto* widget = qobject_cast<T*>(settings->controlForKey(QLatin1String(key)));
        if (widget == nullptr) {
            qWarning("no control for %s", key);
        }
        return widget;
    }

    SettingsViewController* topSettings() const
    {
        // Gives null unless the top controller is a navigation controller whose top is a settings
        // screen, so callers can QVERIFY the result.
        auto* navigation = qobject_cast<NavigationController*>(Presenter::shared().topController());
        return navigation ? qobject_cast<SettingsViewController*>(navigation->topViewController()) : nullptr;
    }

private slots:
    void initTestCase()
    {
        // Program-wide setup, run once before the first test.
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        // The expected titles and choice texts below are the English ones ("Settings", "Base64",
        // "None"), so every test starts in English.
        Localization::setLanguage(QStringLiteral("en"));
        root = new ViewController;
        mainScreen = nullptr;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    void cleanup()
    {
        // Pending toasts are cancelled before teardown, so none from this test is still queued
        // when the next test begins.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        // deleteRoot runs after the fixture's teardown, and mainScreen is cleared because the main
        // screen is no longer usable once root is gone.
        ui::test::deleteRoot(root);
        mainScreen = nullptr;
    }

    // ---- privacy cover ---------------------------------------------------------------------------

    void continueFadesIn()
    {
        auto* cover = new SecondViewController;
        // The cover is presented without animation, so its first state can be checked right after
        // one settle.
        cover->setGuard(true);
        root->present(cover, false);
        fixture.settle();
        QVERIFY(cover->continueButton->isHidden());
        QVERIFY(cover->bottomTabBar->isVisible());
        // Continue becomes visible at once with its model opacity already 1, while the presented
        // opacity starts at 0. The checks after the clock advances test the fade, not the
        // visibility.
        cover->showContinueButtonDelayed();
        Layer* layer = Layer::of(cover->continueButton);
        QVERIFY(cover->continueButton->isVisible());
        QCOMPARE(layer->presentationOpacity(), 0.0);
        QCOMPARE(layer->opacity(), 1.0);
        fixture.advance(250);
        // At 250 ms the fade is partway, strictly between 0.2 and 0.8. At 510 ms in all it must
        // have reached 1.0.
        QVERIFY(layer->presentationOpacity() > 0.2 && layer->presentationOpacity() < 0.8);
        fixture.advance(260);
        QCOMPARE(layer->presentationOpacity(), 1.0);
        // Continue takes the cover away.
        QTest::mouseClick(cover->continueButton, Qt::LeftButton);
        fixture.settle();
        // Clicking Continue dismisses the cover, leaving root on top.
        QCOMPARE(Presenter::shared().topController(), root);
    }

    // The texts and the padlock stay where they are while Continue fades in: its place is kept.
    void coverContentStaysWhenContinueAppears()
    {
        auto* cover = new SecondViewController;
        cover->setGuard(true);
        root->present(cover, false);
        fixture.settle();
        // The label frames are taken before Continue appears and compared after it has settled, so
        // any shift from showing it is caught.
        const QRect title = cover->titleLabel->geometry();
        const QRect message = cover->messageLabel->geometry();
        cover->showContinueButtonDelayed();
        fixture.settle();
        QVERIFY(cover->continueButton->isVisible());
        QCOMPARE(cover->titleLabel->geometry(), title);
        QCOMPARE(cover->messageLabel->geometry(), message);
        // Below the message, not over it.
        QVERIFY(cover->continueButton->geometry().top() > message.bottom());
    }

    // Both tab bars show an icon over every title: sharp at one and two device pixels per point,
    // light strokes on the cover's dark bar, dark strokes on the main screen's light one.
    void tabBarsShowTheirIcons()
    {
        // dark sets both the expected usesDarkIcons value and the "-dark" file variant. The item's
        // imageName is always the plain base name plus ".png".
        const auto check = [](TabBar* bar, const QStringList& names, bool dark) {
            QCOMPARE(bar->usesDarkIcons(), dark);
            QCOMPARE(bar->items().size(), names.size());
            for (int i = 0; i < names.size(); ++i) {
                const TabBar::Item item = bar->items().at(i);
                QCOMPARE(item.imageName, names[i] + QStringLiteral(".png"));
                auto* button = qobject_cast<QToolButton*>(bar->buttonForTag(item.tag));
                QVERIFY(button != nullptr);
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                QCOMPARE(button->iconSize(), QSize(24, 24));
                const QIcon icon = button->icon();
                QVERIFY2(!icon.isNull(), qPrintable(names[i]));
                const QString variant = dark ? QStringLiteral("-dark") : QString();
                for (const auto& [ratio, file] : {std::pair{1.0, names[i] + variant + QStringLiteral(".png")},
                                                  std::pair{2.0, names[i] + variant + QStringLiteral("@2x.png")}}) {
                    // Both images are converted to the same format, so == compares pixels alone
                    // and a format difference cannot fail the check.
                    const QImage shown =
                        icon.pixmap(QSize(24, 24), ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    const QImage drawn =
                        QImage(QStringLiteral(":/images/") + file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    QVERIFY2(!drawn.isNull(), qPrintable(file));
                    QCOMPARE(shown.size(), QSize(24, 24) * ratio);
                    QVERIFY2(shown == drawn, qPrintable(file));
                }
            }
        };
        auto* cover = new SecondViewController;
        cover->setGuard(true);
        root->present(cover, false);
        fixture.settle();
        check(cover->bottomTabBar, {QStringLiteral("TabClose"), QStringLiteral("TabSettings")}, true);
        // The cover is dismissed first, so the main screen shown next is not underneath it.
        cover->dismiss(false);
        fixture.settle();

        useMainScreen();
        check(mainWindow(mainScreen).bottomTabBar(),
              {QStringLiteral("TabSettings"), QStringLiteral("TabSteganography"), QStringLiteral("TabHelp"),
               QStringLiteral("TabAbout"), QStringLiteral("TabClose")},
              false);
    }

    void coverComesAndGoesWithTheApplication()
    {
        useMainScreen();
        // Leaving the application presents the cover over the whole window, with Continue still
        // hidden.
        mainScreen->resolveOnLeave();
        fixture.settle();
        auto* cover = qobject_cast<SecondViewController*>(Presenter::shared().topController());
        QVERIFY(cover != nullptr);
        QVERIFY(cover->view()->geometry() == Screen::main()->applicationWindow()->rect());
        QVERIFY(cover->continueButton->isHidden());
        // Coming back starts Continue's fade at once. Only after settling is the cover gone and
        // the main screen on top.
        mainScreen->resolveOnComeBack();
        // Continue was shown (its fade begun) as the cover left the window.
        QVERIFY(!cover->continueButton->isHidden());
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), mainScreen);
    }

    void coverTabs_data()
    {
        // Each row pairs a tab tag with the controller that must end up on top: 1 returns to the
        // main screen, 3 opens settings, 2 leaves the cover in place.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("top");
        QTest::newRow("1: back") << 1 << "main";
        QTest::newRow("3: settings") << 3 << "settings";
        QTest::newRow("other") << 2 << "cover";
    }
    void coverTabs()
    {
        QFETCH(int, tag);
        QFETCH(QString, top);
        useMainScreen();
        mainScreen->resolveOnLeave();
        fixture.settle();
        auto* cover = qobject_cast<SecondViewController*>(Presenter::shared().topController());
        QVERIFY(cover != nullptr);
        // When no button carries the tag, the tab bar's handler is called directly, so the row
        // still checks how the cover reacts to that tag.
        if (QAbstractButton* item = cover->bottomTabBar->buttonForTag(tag)) {
            QTest::mouseClick(item, Qt::LeftButton);
        } else {
            cover->tabBarDidSelectItem(tag);
        }
        fixture.settle();
        ViewController* shown = Presenter::shared().topController();
        if (top == QLatin1String("main")) {
            QCOMPARE(shown, mainScreen);
        } else if (top == QLatin1String("cover")) {
            QCOMPARE(shown, cover);
        } else {
            // Above the cover, with Done and the privacy entry.
            SettingsViewController* settings = topSettings();
            QVERIFY(settings != nullptr);
            QVERIFY(settings->showDoneButton());
            QVERIFY(!settings->neverShowPrivacySettings());
            QVERIFY(settings->privacyEntry()->isVisible());
            // The settings sit above the cover without replacing it, so Done must reveal the cover
            // again rather than the main screen.
            QVERIFY(Presenter::shared().isPresented(cover));
            // Done is the navigation bar's right button, found by its object name.
            auto* done = settings->navigationController()->navigationBar()->findChild<QPushButton*>(
                QStringLiteral("navigationRightButton"));
            QVERIFY(done && done->isVisible());
            QTest::mouseClick(done, Qt::LeftButton);
            fixture.settle();
            QCOMPARE(Presenter::shared().topController(), cover);
        }
    }

    void clickOnTheCoverTogglesTheTabBar()
    {
        // No guard is set here. Each click toggles the tab bar at once, with no settle between the
        // clicks.
        auto* cover = new SecondViewController;
        root->present(cover, false);
        fixture.settle();
        QTest::mouseClick(cover->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(cover->bottomTabBar->isHidden());
        QTest::mouseClick(cover->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(cover->bottomTabBar->isVisible());
    }

    // ---- settings ----------------------------------------------------------------------------------

    void schemaOffersTheMainScreensValues()
    {
        // The groups are flattened into one map by key; insert replaces an earlier entry, so a
        // duplicate key leaves only its last item.
        const auto groups = SettingsViewController::readSchema(QStringLiteral(":/settings/schema.json"));
        QMap<QString, SettingsViewController::Item> items;
        for (const auto& group : groups) {
            for (const auto& item : group.items) {
                items.insert(item.key, item);
            }
        }
        // QMap keeps its keys sorted, so the schema's keys are compared with a sorted copy of
        // schemaKeys.
        QCOMPARE(QStringList(items.keys()), [] {
            QStringList sorted = schemaKeys;
            sorted.sort();
            return sorted;
        }());
        // Lists a choice item's values as integers in the order the schema gives them.
        const auto values = [](const SettingsViewController::Item& item) {
            QList<qint64> out;
            for (const auto& choice : item.choices) {
                out.append(choice.value.toInteger());
            }
            return out;
        };
        // The algorithms by the engine's catalogue.
        QList<qint64> codes;
        QStringList comments;
        // The engine's catalogue supplies each algorithm's inner code and comment. The schema must
        // list the same codes in the same order, with the comments as titles.
        for (const auto& row : encengine::Encryptor::algorithmsCodeBook()) {
            codes.append(row->getInnerCode());
            comments.append(QString::fromStdU16String(row->getComment()));
        }
        QCOMPARE(values(items["algorithm_key"]), codes);
        // Ten algorithms coded 0 to 9 in order; "Tessaly C4 (2048 bit)" is stored as 9 further
        // down.
        QCOMPARE(codes, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QStringList titles;
        for (const auto& choice : items["algorithm_key"].choices) {
            titles.append(choice.title);
        }
        QCOMPARE(titles, comments);
        QCOMPARE(values(items["finalenc_key"]), (QList<qint64>{0, 1, 2}));
        QCOMPARE(values(items["space_key"]), (QList<qint64>{0, 4, 5, 8, 10, 16}));
        QCOMPARE(values(items["textsize_key"]), (QList<qint64>{50, 75, 100, 125, 150, 175, 200}));
        // The compression toggle stores 1 when on and 0 when off.
        QCOMPARE(items["compression_key"].on.toInteger(), 1);
        QCOMPARE(items["compression_key"].off.toInteger(), 0);
        for (const char* toggle : {"lockscreen_key", "prefillfilename_key", "sharebutton_key", "compression_key"}) {
            QVERIFY(items[QLatin1String(toggle)].type == SettingsViewController::Item::Type::Toggle);
        }
        QVERIFY(items["albumname_key"].type == SettingsViewController::Item::Type::Text);
        // The defaults are the main screen's built-in values.
        const MainSettings builtIn;
        QCOMPARE(items["algorithm_key"].defaultValue.toInteger(), builtIn.algorithm);
        QCOMPARE(items["finalenc_key"].defaultValue.toInteger(), builtIn.finalEncoding);
        QCOMPARE(items["compression_key"].defaultValue.toInteger(), builtIn.compression);
        QCOMPARE(items["space_key"].defaultValue.toInteger(), builtIn.spacing);
        QCOMPARE(items["albumname_key"].defaultValue.toString(), builtIn.albumName);
        QCOMPARE(items["textsize_key"].defaultValue.toInteger(), builtIn.textSize);
        QCOMPARE(items["lockscreen_key"].defaultValue.toBool(), builtIn.lockScreen);
        QCOMPARE(items["prefillfilename_key"].defaultValue.toBool(), builtIn.prefillFileName);
        QCOMPARE(items["sharebutton_key"].defaultValue.toBool(), builtIn.shareButton);
    }

    void schemaTextsAreInEveryTable()
    {
        QFile file(QStringLiteral(":/settings/schema.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList keys;
        // Every string under a "title" or "footer" key, at any depth, is taken as a text key. All
        // other values are walked, including a "title" that is not a string.
        std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& v) {
            if (v.isObject()) {
                const QJsonObject o = v.toObject();
                for (auto it = o.begin(); it != o.end(); ++it) {
                    if ((it.key() == QLatin1String("title") || it.key() == QLatin1String("footer")) && it->isString()) {
                        keys << it->toString();
                    } else {
                        walk(*it);
                    }
                }
            } else if (v.isArray()) {
                for (const QJsonValue& e : v.toArray()) {
                    walk(e);
                }
            }
        };
        walk(QJsonDocument::fromJson(file.readAll()).object());
        // More than 20 keys shows the walk really found the schema's texts; an empty or misread
        // file would give 0 and pass the loop below without checking anything.
        QVERIFY(keys.size() > 20);
        for (const QString& code : Localization::supportedLanguages()) {
            // Each supported language has its own table, named by its code, and every key must map
            // to a string in each of them.
            QFile table(QStringLiteral(":/strings/%1.json").arg(code));
            QVERIFY(table.open(QIODevice::ReadOnly));
            const QJsonObject texts = QJsonDocument::fromJson(table.readAll()).object();
            for (const QString& key : std::as_const(keys)) {
                QVERIFY2(texts.value(key).isString(), qPrintable(code + QLatin1Char(' ') + key));
            }
        }
    }

    // A text size from an edited settings file that the list does not offer: the list shows the
    // size in use (the built-in 100 %), never an empty choice, and writes nothing.
    void unofferedTextSizeShowsTheSizeInUse_data()
    {
        // The rows cover a value above the largest size, a far larger one, zero, a negative value,
        // 130 (between the offered 125 and 150) and text that is not a number.
        QTest::addColumn<QString>("stored");
        QTest::newRow("too large") << "201";
        QTest::newRow("far too large") << "100000";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("between two offered") << "130";
        QTest::newRow("not a number") << "large";
    }
    void unofferedTextSizeShowsTheSizeInUse()
    {
        QFETCH(QString, stored);
        UserDefaults::standard().setString(QStringLiteral("textsize_key"), stored);
        // MainSettings::read gives the size actually used for the stored string. The list must
        // show that size, for example "100 %" for the built-in value.
        const ui::screens::MainSettings used = ui::screens::MainSettings::read(UserDefaults::standard(), {});
        SettingsViewController* settings = openSettings(true);
        auto* list = control<QComboBox>(settings, "textsize_key");
        QVERIFY(list->currentIndex() >= 0);
        QCOMPARE(list->currentText(), QStringLiteral("%1 %").arg(used.textSize));
        // The stored string is unchanged, so opening the settings did not overwrite the unoffered
        // value.
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("textsize_key")), stored);
    }

    void builtInValuesShownNothingWritten()
    {
        int changes = 0;
        QObject owner;
        // changes counts every userDefaultsDidChange notice posted during the test; it must still
        // be 0 at the end.
        NotificationCenter::defaultCenter().observe(&owner, &NotificationCenter::userDefaultsDidChange,
                                                    [&] { ++changes; });
        SettingsViewController* settings = openSettings(true);
        QCOMPARE(settings->title(), QStringLiteral("Settings"));
        // The built-in values as the controls show them: Blowfish, Base64, compression on, no
        // spacing, 100 %, and only the file-name prefill on among the three switches.
        QCOMPARE(control<QComboBox>(settings, "algorithm_key")->currentText(), QStringLiteral("Blowfish (448 bit)"));
        QCOMPARE(control<QComboBox>(settings, "finalenc_key")->currentText(), QStringLiteral("Base64"));
        QVERIFY(control<QAbstractButton>(settings, "compression_key")->isChecked());
        QCOMPARE(control<QComboBox>(settings, "space_key")->currentText(), QStringLiteral("None"));
        QCOMPARE(control<QLineEdit>(settings, "albumname_key")->text(), QStringLiteral("Album Q.V.R."));
        QCOMPARE(control<QComboBox>(settings, "textsize_key")->currentText(), QStringLiteral("100 %"));
        QVERIFY(!control<QAbstractButton>(settings, "lockscreen_key")->isChecked());
        QVERIFY(control<QAbstractButton>(settings, "prefillfilename_key")->isChecked());
        QVERIFY(!control<QAbstractButton>(settings, "sharebutton_key")->isChecked());
        QVERIFY(!settings->privacyEntry()->isVisible());
        // Picking the value in force, leaving the album field untouched, Done: nothing written.
        choose(control<QComboBox>(settings, "algorithm_key"), QStringLiteral("Blowfish (448 bit)"));
        control<QLineEdit>(settings, "albumname_key")->setFocus();
        QTest::keyClick(control<QLineEdit>(settings, "albumname_key"), Qt::Key_Return);
        settings->done();
        fixture.settle();
        QCOMPARE(changes, 0);
        // The key is absent from the defaults, not merely set to its default value.
        for (const QString& key : schemaKeys) {
            QVERIFY2(!UserDefaults::standard().objectForKey(key).isValid(), qPrintable(key));
        }
        QFile stored(UserDefaults::standard().fileName());
        // The file may not exist when nothing was ever written, and then the check is skipped.
        // Every schema key ends in "_key", so one search covers them all.
        if (stored.open(QIODevice::ReadOnly)) {
            QVERIFY(!stored.readAll().contains("_key"));
        }
        QCOMPARE(Presenter::shared().topController(), root);
    }

    void changesWrittenAtOnce()
    {
        SettingsViewController* settings = openSettings(false);
        UserDefaults& defaults = UserDefaults::standard();
        // Each pick is written at once as its value's text: Tessaly C4 becomes "9", Decimal "2",
        // every 16 characters "16", 150 % "150".
        choose(control<QComboBox>(settings, "algorithm_key"), QStringLiteral("Tessaly C4 (2048 bit)"));
        QCOMPARE(defaults.stringForKey(QStringLiteral("algorithm_key")), QStringLiteral("9"));
        choose(control<QComboBox>(settings, "finalenc_key"), QStringLiteral("Decimal"));
        QCOMPARE(defaults.stringForKey(QStringLiteral("finalenc_key")), QStringLiteral("2"));
        choose(control<QComboBox>(settings, "space_key"), QStringLiteral("Every 16 characters"));
        QCOMPARE(defaults.stringForKey(QStringLiteral("space_key")), QStringLiteral("16"));
        choose(control<QComboBox>(settings, "textsize_key"), QStringLiteral("150 %"));
        QCOMPARE(defaults.stringForKey(QStringLiteral("textsize_key")), QStringLiteral("150"));
        // Compression starts on, so one click stores "0"; the lock screen starts off, so one click
        // stores "1".
        QTest::mouseClick(control<QAbstractButton>(settings, "compression_key"), Qt::LeftButton);
        QCOMPARE(defaults.stringForKey(QStringLiteral("compression_key")), QStringLiteral("0"));
        QTest::mouseClick(control<QAbstractButton>(settings, "lockscreen_key"), Qt::LeftButton);
        QCOMPARE(defaults.stringForKey(QStringLiteral("lockscreen_key")), QStringLiteral("1"));
        QLineEdit* album = control<QLineEdit>(settings, "albumname_key");
        album->setFocus();
        album->selectAll();
        QTest::keyClicks(album, QStringLiteral("Holiday "));
        typeText(album, QStringLiteral("\U0001F334"));
        // The album name is written only when the edit ends with Return or Done; typed text alone
        // leaves the key unset.
        QVERIFY(!defaults.objectForKey(QStringLiteral("albumname_key")).isValid());  // not while typing
        QTest::keyClick(album, Qt::Key_Return);
        QCOMPARE(defaults.stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Holiday \U0001F334"));
        // An edit still open when Done is pressed is written too.
        album->selectAll();
        QTest::keyClicks(album, QStringLiteral("Trip"));
        // Done is called while an edit is still open; it must store "Trip" before the screen
        // closes.
        settings->done();
        QCOMPARE(defaults.stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Trip"));
    }

    void followsChangesMadeElsewhere()
    {
        SettingsViewController* settings = openSettings(false);
        UserDefaults& defaults = UserDefaults::standard();
        // These values are written behind the open settings screen, and its controls must follow
        // them without being reopened; code 2 shows as "Serpent (256 bit)".
        defaults.setInteger(QStringLiteral("algorithm_key"), 2);
        defaults.setBool(QStringLiteral("sharebutton_key"), true);
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Elsewhere"));
        QCOMPARE(control<QComboBox>(settings, "algorithm_key")->currentText(), QStringLiteral("Serpent (256 bit)"));
        QVERIFY(control<QAbstractButton>(settings, "sharebutton_key")->isChecked());
        QCOMPARE(control<QLineEdit>(settings, "albumname_key")->text(), QStringLiteral("Elsewhere"));
        // A value no choice offers shows the default, which is what is used in its place; a
        // typed, unfinished name is left alone.
        defaults.setInteger(QStringLiteral("space_key"), 3);
        QCOMPARE(control<QComboBox>(settings, "space_key")->currentText(), QStringLiteral("None"));
        QLineEdit* album = control<QLineEdit>(settings, "albumname_key");
        album->setFocus();
        QTest::keyClicks(album, QStringLiteral("!"));
        // The focused field keeps its typed "Elsewhere!" rather than taking "Other".
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Other"));
        QCOMPARE(album->text(), QStringLiteral("Elsewhere!"));
    }

    void changedAlgorithmReachesTheLiveSession()
    {
        useMainScreen();
        // With the built-in settings the live session starts with algorithm 6.
        mainScreen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        QCOMPARE(screenOf(mainScreen).textSession().encryptor()->getEncryptAlgorithmCode(), 6);
        // Tab 1 opens the settings from the main screen, where the privacy entry is never shown.
        mainScreen->tabBarDidSelectItem(1);
        fixture.settle();
        SettingsViewController* settings = topSettings();
        QVERIFY(settings != nullptr);
        // From the main screen: no privacy entry.
        QVERIFY(settings->neverShowPrivacySettings());
        QVERIFY(!settings->privacyEntry()->isVisible());
        choose(control<QComboBox>(settings, "algorithm_key"), QStringLiteral("Tessaly C4 (2048 bit)"));
        // The session's encryptor and the main screen's settings take code 9 as soon as it is
        // picked, before Done.
        QCOMPARE(screenOf(mainScreen).textSession().encryptor()->getEncryptAlgorithmCode(), 9);
        QCOMPARE(screenOf(mainScreen).settings().algorithm, 9);
        settings->done();
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), mainScreen);
    }

    void blankAlbumNameComesBack()
    {
        useMainScreen();
        mainScreen->tabBarDidSelectItem(1);
        fixture.settle();
        SettingsViewController* settings = topSettings();
        QVERIFY(settings != nullptr);
        QLineEdit* album = control<QLineEdit>(settings, "albumname_key");
        album->setFocus();
        album->selectAll();
        // A name of two spaces, once committed with Return, is stored and shown as the built-in
        // "Album Q.V.R.".
        QTest::keyClicks(album, QStringLiteral("  "));
        QTest::keyClick(album, Qt::Key_Return);
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Album Q.V.R."));
        QCOMPARE(album->text(), QStringLiteral("Album Q.V.R."));
    }

    void privacyEntryOpensTheDataFolder()
    {
        SettingsViewController* settings = openSettings(false);
        QVERIFY(settings->privacyEntry()->isVisible());
        auto* entry = settings->privacyEntry()->findChild<QPushButton*>(QStringLiteral("privacyEntry"));
        QVERIFY(entry != nullptr);
        QTest::mouseClick(entry, Qt::LeftButton);
        // The fake URL opener must have received exactly one URL, the documents folder as a local
        // file URL.
        QCOMPARE(fixture.fakes->urlOpener.opened, QList<QUrl>{QUrl::fromLocalFile(Paths::documents())});
        // Hidden afterwards too.
        settings->setNeverShowPrivacySettings(true);
        QVERIFY(!settings->privacyEntry()->isVisible());
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ScreensCoverSettingsTest)
#include "tst_screens_cover_settings.moc"
