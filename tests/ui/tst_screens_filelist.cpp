// The file list on the real widgets: sections and order, what is listed, the detail line,
// choosing a file (text files before the list leaves, pictures after), deleting (confirmed,
// cancelled, failed, refused after an outside change), and leaving the application meanwhile.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/application/Program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <locale>

#include <sys/stat.h>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// The delegate: every message it got, and whether the list was still on screen then.
class Receiver : public QObject, public LoadFileViewControllerDelegate {
public:
    // One record per delegate message, stored in arrival order; the choosing tests compare
    // listPresented with whether a file should be handed over before or after the list is
    // dismissed.
    struct Call {
        QStringList message;
        bool listPresented;
    };
    QList<Call> calls;
    // A QPointer turns null once the controller is deleted, so a message that arrives after the
    // list is gone records false instead of asking about a dead object; open() sets it each time a
    // list is presented.
    QPointer<ViewController> list;

    // The sender argument is ignored. The null check short-circuits, so isPresented is only asked
    // about a live list.
    void addItemViewController(QObject*, const QStringList& message) override
    {
        calls.append({message, list && Presenter::shared().isPresented(list)});
    }
};

// A screen that stands in for another (the lock screen).
using Placeholder = ui::test::PlaceholderScreen;

// Opens for writing, creating or truncating the file; the one-byte default keeps every file
// non-empty. A failed open fails the check here and returns from this helper only, so the caller's
// later checks report what follows.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// The names of the list's rows as shown, by section: "A: Alpha.txt apple.jpg".
QStringList shownSections(const LoadFileViewController* list)
{
    // Each top-level item is a heading and its children are the file rows, read from column 0; a
    // heading "A" with rows "Alpha.txt" and "apple.jpg" gives "A: Alpha.txt apple.jpg", and a
    // heading with no rows would give "A: " with nothing after the space.
    QStringList out;
    for (int s = 0; s < list->tableView->topLevelItemCount(); ++s) {
        QTreeWidgetItem* header = list->tableView->topLevelItem(s);
        QStringList names;
        for (int r = 0; r < header->childCount(); ++r) {
            names << header->child(r)->text(0);
        }
        out << header->text(0) + QStringLiteral(": ") + names.join(QLatin1Char(' '));
    }
    return out;
}

// A decimal comma, as a German or French user has.
struct CommaDecimals : std::numpunct<wchar_t> {
    // Only the wide-character decimal point is overridden; detailLine installs it in the global
    // C++ locale, and cleanup puts back the classic locale so later tests never see the comma.
    wchar_t do_decimal_point() const override { return L','; }
};

}  // namespace

// init gives each test slot fresh encrypted and unencrypted folders, an empty call record and a
// new root controller, and cleanup removes them, so no slot depends on another's files or screens.
class ScreensFileListTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // The lock screen and the password screen as placeholders, the other screens real.
    const ChildScreens standIns = ui::test::placeholderScreens({"LockScreenView", "PasswordView"});
    // Replaced in every init as the window's root; lists are presented over whatever controller is
    // on top, and several tests check that dismissal returns to it.
    ViewController* root = nullptr;
    Receiver receiver;

    // Only "E" selects the encrypted folder; "U" or any other kind string maps to the unencrypted
    // one.
    QString directory(const QString& kind) const
    {
        return QDir(fixture.rootPath()).filePath(kind == QLatin1String("E") ? QStringLiteral("encrypted")
                                                                             : QStringLiteral("unencrypted"));
    }

    // With withMessage false the list gets an empty message and so no directory at all, the first
    // empty case. receiver.list is set before presenting, so a delegate call made as soon as the
    // list is shown can already see it.
    LoadFileViewController* open(const QString& kind, bool withMessage = true)
    {
        auto* list = new LoadFileViewController(&receiver, withMessage ? QStringList{directory(kind), kind} : QStringList());
        receiver.list = list;
        Presenter::shared().topController()->present(list, true);
        fixture.settle();
        return list;
    }

    // qobject_cast gives null when the top controller is absent or is not an Alert, so callers can
    // check for "no alert up" with a null test.
    Alert* topAlert() const { return qobject_cast<Alert*>(Presenter::shared().topController()); }

    // Both leave the clock just past the alert's fade: a toast they cause is still up.
    void clickAlertButton(int index)
    {
        // Buttons are found by object name; index 0 is Cancel and 1 is Delete, as
        // deleteConfirmedOrCancelled checks on the titles.
        Alert* alert = topAlert();
        QVERIFY(alert != nullptr);
        auto* button = alert->view()->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(index));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        fixture.advance(400);
    }

    // The row is scrolled into view before its button is looked up, because only rows on screen
    // carry a delete button: indexScrollsToItsSection finds none for a row scrolled away.
    void clickDelete(LoadFileViewController* list, int section, int row)
    {
        QTreeWidgetItem* item = list->itemAt(section, row);
        QVERIFY(item != nullptr);
        list->tableView->scrollToItem(item);
        QAbstractButton* button = list->accessoryButtonForRow(section, row);
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        fixture.advance(400);
    }

private slots:
    void initTestCase()
    {
        // Done once for the whole run, while setUpTest and tearDownTest bracket each slot.
        fixture.setUpProgram();
        // A user's locale, so that names sort as a person expects (the C locale orders code units).
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        // The folders are made again for each slot because emptyLists removes the unencrypted one;
        // mkpath also succeeds when a folder already exists.
        fixture.setUpTest();
        QVERIFY(QDir().mkpath(directory(QStringLiteral("E"))));
        QVERIFY(QDir().mkpath(directory(QStringLiteral("U"))));
        receiver.calls.clear();
        root = new ViewController;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    void cleanup()
    {
        // Toasts are cancelled first so a toast left over from one slot cannot satisfy the next
        // slot's wait on activeToastText.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        ui::test::deleteRoot(root);
        // detailLine and globalLocaleFromTheEnvironment both replace the global C++ locale;
        // resetting it here keeps that change out of later slots.
        std::locale::global(std::locale::classic());
    }

    void sectionsAndFilters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("sections");
        // The same four names in both folders show the filter by folder: the encrypted list drops
        // the png, the unencrypted one keeps it as section P.
        const QStringList part{"beta.txt", "Alpha.txt", "apple.jpg", "photo.png"};
        // Within a section names sort without regard to case under the default locale set in
        // initTestCase: "Alpha.txt" before "apple.jpg" because l comes before p.
        QTest::newRow("encrypted: no png") << "E" << part << QStringList{"A: Alpha.txt apple.jpg", "B: beta.txt"};
        QTest::newRow("unencrypted: png too")
            << "U" << part << QStringList{"A: Alpha.txt apple.jpg", "B: beta.txt", "P: photo.png"};
        // Endings are matched whatever their case ("NOTE.TXT", "pic.JPG"), a leading dot hides
        // nothing and gives the section ".", while ".gif" and a name with no ending are left out.
        QTest::newRow("capitals, hidden, other endings")
            << "E" << QStringList{"NOTE.TXT", "note.gif", "noext", ".secret.txt", "pic.JPG"}
            << QStringList{".: .secret.txt", "N: NOTE.TXT", "P: pic.JPG"};
        // The section of a name led by a character outside the BMP is that whole character.
        QTest::newRow("emoji first")
            << "U" << QStringList{QStringLiteral("\U0001F600 smile.txt"), "zeta.txt"}
            << QStringList{QStringLiteral("\U0001F600: \U0001F600 smile.txt"), "Z: zeta.txt"};
        // A flag is two regional indicators, a waving hand with a skin tone two code points, a
        // family three emoji joined: each is one section, never a broken half.
        QTest::newRow("flags and joined emoji")
            << "U"
            << QStringList{QStringLiteral("\U0001F1EF\U0001F1F5 trip.txt"), QStringLiteral("\U0001F44B\U0001F3FD hi.txt"),
                           QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 home.txt")}
            << QStringList{QStringLiteral("\U0001F1EF\U0001F1F5: \U0001F1EF\U0001F1F5 trip.txt"),
                           QStringLiteral("\U0001F44B\U0001F3FD: \U0001F44B\U0001F3FD hi.txt"),
                           QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467: "
                                          "\U0001F468\u200D\U0001F469\u200D\U0001F467 home.txt")};
        // A lower-case first letter is shown upper-case as its section, so "x1.txt" and "X2.txt"
        // share section X, and the accented lower-case letter gets its upper-case form.
        QTest::newRow("lower-case letters make upper-case sections")
            << "U" << QStringList{"x1.txt", "X2.txt", "\u00e9t\u00e9.txt"}
            << QStringList{QStringLiteral("\u00c9: \u00e9t\u00e9.txt"), "X: x1.txt X2.txt"};
    }
    // Files are written before the list opens; outsideChangeReloadsAndDeletesNothing shows that a
    // file made later is not listed until a reload.
    void sectionsAndFilters()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, files);
        QFETCH(QStringList, sections);
        for (const QString& name : files) {
            writeFile(QDir(directory(kind)).filePath(name));
        }
        LoadFileViewController* list = open(kind);
        QCOMPARE(shownSections(list), sections);
        // The titles the table reports for its index, the titles the index widget draws and the
        // list's own sectionTitles must all agree.
        QCOMPARE(list->sectionIndexTitlesForTableView(), list->sectionTitles);
        QCOMPARE(list->sectionIndex->titles(), list->sectionTitles);
        QVERIFY(list->sectionIndex->isVisible());
        QVERIFY(!list->emptyLabel->isVisible());
        QCOMPARE(list->numberOfSectionsInTableView(), sections.size());
        for (int s = 0; s < list->tableView->topLevelItemCount(); ++s) {
            // Letters are headings: never selectable.
            QVERIFY(!(list->tableView->topLevelItem(s)->flags() & Qt::ItemIsSelectable));
            QCOMPARE(list->titleForHeaderInSection(s), list->tableView->topLevelItem(s)->text(0));
        }
        // The header names which folder is shown, chosen by kind only.
        QCOMPARE(list->topLable->text(), kind == QLatin1String("E") ? QStringLiteral("Encrypted files directory:")
                                                                   : QStringLiteral("Unencrypted files directory:"));
    }

    // An emoji leading a name is drawn in colour in the letter index and in the row, never as a
    // box (the colour emoji font is installed with the build's packages).
    void emojiIsDrawn()
    {
        // A single file gives a single section whose title is the whole leading emoji.
        writeFile(QDir(directory(QStringLiteral("U"))).filePath(QStringLiteral("\U0001F511 keys.txt")));
        LoadFileViewController* list = open(QStringLiteral("U"));
        QCOMPARE(list->sectionTitles, QStringList{QStringLiteral("\U0001F511")});
        // Counts strongly coloured pixels: saturation above 120 and value above 80 on Qt's 0 to
        // 255 scales. Pure red (255, 0, 0) has saturation 255 and value 255 and counts; any grey,
        // such as (128, 128, 128), has saturation 0 and never counts, so a box glyph or plain text
        // scores zero.
        const auto colourful = [](const QImage& image, const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.hsvSaturation() > 120 && c.value() > 80 ? 1 : 0;
                }
            }
            return count;
        };
        const QImage index = list->sectionIndex->grab().toImage();
        QVERIFY2(colourful(index, list->sectionIndex->rectOfTitle(0)) > 10, "no colour glyph in the index");
        const QImage rows = list->tableView->viewport()->grab().toImage();
        const QRect row = list->tableView->visualItemRect(list->itemAt(0, 0));
        // Only the row's leading 40 pixels and its upper half are searched, where the first glyph
        // of the name is drawn.
        QVERIFY2(colourful(rows, QRect(row.left(), row.top(), 40, row.height() / 2)) > 10, "no colour glyph in the row");
    }

    // The folder holds one regular file and many things that must not be listed: a folder with a
    // listed ending, a link to a folder, a dangling link, links to devices and to a pipe, and a
    // pipe itself.
    void onlyRegularFilesAndLinksToThem()
    {
        const QDir dir(directory(QStringLiteral("E")));
        const QString outside = QDir(fixture.rootPath()).filePath(QStringLiteral("target.txt"));
        // The link target lies outside the listed folder and holds four bytes, so after deleting
        // the link its size shows it was left alone.
        writeFile(outside, "kept");
        QVERIFY(dir.mkdir(QStringLiteral("a.txt")));
        writeFile(dir.filePath(QStringLiteral("a.txt/inner.txt")));
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("link.txt"))));
        QVERIFY(QFile::link(fixture.rootPath(), dir.filePath(QStringLiteral("folderlink.txt"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken.txt"))));
        // After following links only regular files count: a device that never ends, a named
        // pipe that waits for a writer, and links to both.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.txt"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("null.jpg"))));
        const QString pipe = QDir(fixture.rootPath()).filePath(QStringLiteral("pipe"));
        // mkfifo returns 0 on success; mode 0600 lets only the owner read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, dir.filePath(QStringLiteral("pipe.txt"))));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.txt"))).constData(), 0600), 0);
        writeFile(dir.filePath(QStringLiteral("b.txt")));
        LoadFileViewController* list = open(QStringLiteral("E"));
        QCOMPARE(shownSections(list), (QStringList{"B: b.txt", "L: link.txt"}));
        QCOMPARE(list->fileNamesArray, (QStringList{"b.txt", "link.txt"}));
        // Deleting the link takes the link only.
        clickDelete(list, 1, 0);
        clickAlertButton(1);
        // The link is gone, its target still holds its four bytes, and the folder named a.txt
        // keeps its contents.
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("link.txt"))).isSymLink());
        QCOMPARE(QFileInfo(outside).size(), 4);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("a.txt/inner.txt"))));
        QCOMPARE(shownSections(list), QStringList{"B: b.txt"});
    }

    // Three ways to an empty list: no message and so no directory, a folder holding only an
    // unlisted file, and a missing folder.
    void emptyLists_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("kind");
        QTest::newRow("no message") << false << "E";
        QTest::newRow("nothing listed") << true << "E";
        QTest::newRow("directory missing") << true << "U";
    }
    void emptyLists()
    {
        QFETCH(bool, withMessage);
        QFETCH(QString, kind);
        // Written to the encrypted folder in every row; the ".gif" ending is never listed, so the
        // "nothing listed" row still has a file on disk.
        writeFile(QDir(directory(QStringLiteral("E"))).filePath(QStringLiteral("skip.gif")));
        // Removing the unencrypted folder makes the "directory missing" row; init makes it again
        // for the next slot.
        if (kind == QLatin1String("U")) {
            QVERIFY(QDir(directory(kind)).removeRecursively());
        }
        LoadFileViewController* list = open(kind, withMessage);
        // On opening empty the header gives the empty text instead of a folder title;
        // deleteConfirmedOrCancelled shows it keeps its title when the last file is deleted while
        // open.
        QCOMPARE(list->topLable->text(), QStringLiteral("Directory is Empty"));
        QCOMPARE(list->tableView->topLevelItemCount(), 0);
        QVERIFY(list->fileNamesArray.isEmpty());
        // The pane says so itself, in the list's text colour, and no empty index strip stands beside it.
        QVERIFY(list->emptyLabel->isVisible());
        QCOMPARE(list->emptyLabel->text(), QStringLiteral("Directory is Empty"));
        QCOMPARE(list->emptyLabel->palette().color(list->emptyLabel->foregroundRole()),
                 list->tableView->palette().color(QPalette::Text));
        // The label sits inside the viewport and spans more than half its width, so it reads as
        // the pane's own message.
        QVERIFY(list->tableView->viewport()->rect().contains(list->emptyLabel->geometry()));
        QVERIFY(list->emptyLabel->width() > list->tableView->viewport()->width() / 2);
        QVERIFY(!list->sectionIndex->isVisible());
    }

    // Date, time and size in the program's language, whatever the environment's locale says.
    void detailLine_data()
    {
        // The file is 1536 bytes, and 1536 / 1024 = 1.5, shown with two decimals as "1.50 kB" in
        // every language, with the decimal separator of that language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("date");
        QTest::newRow("en") << "en" << "1.50 kB" << "3/9/24 2:05 PM";
        QTest::newRow("ru") << "ru" << "1,50 kB" << "09.03.2024 14:05";
        QTest::newRow("es") << "es" << "1,50 kB" << "9/3/24 14:05";
        QTest::newRow("ja") << "ja" << "1.50 kB" << "2024/03/09 14:05";
    }
    void detailLine()
    {
        QFETCH(QString, language);
        QFETCH(QString, size);
        QFETCH(QString, date);
        // The program's language decides the format; it is set back to "en" at the end so later
        // slots see English text.
        Localization::setLanguage(language);
        const QString path = QDir(directory(QStringLiteral("U"))).filePath(QStringLiteral("size.txt"));
        writeFile(path, QByteArray(1536, 'z'));
        const QDateTime when(QDate(2024, 3, 9), QTime(14, 5));
        QFile file(path);
        // setFileTime works on an open file, so the file is opened again after writing and closed
        // once its modification time is set.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        file.close();
        // The C++ global locale of the environment (a decimal comma here) no longer decides.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
        const QString expected = date + QStringLiteral(" | ") + size;
        // The detail is the date and time, " | ", then the size; the static helper and the row's
        // data at Qt::UserRole + 1 must give the same text.
        QCOMPARE(LoadFileViewController::detailForFile(path), expected);
        LoadFileViewController* list = open(QStringLiteral("U"));
        QCOMPARE(list->itemAt(0, 0)->data(0, Qt::UserRole + 1).toString(), expected);
        // A file whose attributes cannot be read has no detail.
        QCOMPARE(LoadFileViewController::detailForFile(path + QStringLiteral(".gone")), QString());
        Localization::setLanguage(QStringLiteral("en"));
    }

    void globalLocaleFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("name");
        QTest::newRow("installed") << QByteArray("C.UTF-8") << "C.UTF-8";
        QTest::newRow("not installed falls back") << QByteArray("xx_NOWHERE.UTF-8") << "C";
    }
    void globalLocaleFromTheEnvironment()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QString, name);
        // qgetenv gives a null QByteArray when LC_ALL is unset, which tells "unset" apart from
        // "set to empty" when restoring it.
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", environment);
        setGlobalLocaleFromEnvironment();
        // The chosen name is read and LC_ALL restored before the comparison, so a failing
        // comparison still leaves the environment as it was.
        const std::string chosen = std::locale().name();
        if (saved.isNull()) {
            qunsetenv("LC_ALL");
        } else {
            qputenv("LC_ALL", saved);
        }
        QCOMPARE(QString::fromStdString(chosen), name);
    }

    void choosing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("beforeDismissal");
        // Files with a ".txt" ending, in any case, are handed over while the list is still
        // presented; pictures only after it has gone.
        QTest::newRow("text file") << "E" << "note.txt" << true;
        QTest::newRow("text file in capitals") << "U" << "NOTE.TXT" << true;
        QTest::newRow("picture") << "E" << "image.jpg" << false;
        QTest::newRow("png") << "U" << "photo.png" << false;
    }
    void choosing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, beforeDismissal);
        writeFile(QDir(directory(kind)).filePath(name));
        LoadFileViewController* list = open(kind);
        // The list may be deleted once dismissed, so the guard turns null instead of leaving a
        // dangling pointer.
        QPointer<LoadFileViewController> guard(list);
        QTreeWidgetItem* item = list->itemAt(0, 0);
        const QRect place = list->tableView->visualItemRect(item);
        // Clicks a point inside the only row, 20 pixels right of and 10 below its top-left corner.
        QTest::mouseClick(list->tableView->viewport(), Qt::LeftButton, Qt::NoModifier, place.topLeft() + QPoint(20, 10));
        // A second click while the list leaves hands nothing more over.
        if (guard) {
            QTest::mouseClick(list->tableView->viewport(), Qt::LeftButton, Qt::NoModifier,
                              place.topLeft() + QPoint(20, 10));
        }
        // Before settling, a text file has already been handed over and a picture has not; after
        // settling both give exactly one message, so the second click added nothing.
        QCOMPARE(receiver.calls.size(), beforeDismissal ? 1 : 0);
        fixture.settle();
        QCOMPARE(receiver.calls.size(), 1);
        QCOMPARE(receiver.calls[0].message, (QStringList{name, kind}));
        QCOMPARE(receiver.calls[0].listPresented, beforeDismissal);
        // Either the list has been deleted or it is no longer presented.
        QVERIFY(!guard || !Presenter::shared().isPresented(guard));
    }

    // The list from the keyboard: it takes the keys when it opens, the arrows move a selection a
    // person sees (over headings, stopping at both ends), Return loads as a click does, Delete
    // asks the delete question about the selected file, Escape closes.
    void keyboard()
    {
        // The tree reads A, alpha, apple, B, berry, C, cherry; arrow moves skip the headings B and
        // C.
        const QDir dir(directory(QStringLiteral("E")));
        for (const char* name : {"alpha.txt", "apple.txt", "berry.txt", "cherry.txt"}) {
            writeFile(dir.filePath(QString::fromLatin1(name)));
        }
        LoadFileViewController* list = open(QStringLiteral("E"));
        QCOMPARE(QApplication::focusWidget(), list->tableView.data());
        // Gives an empty string unless exactly one row is selected, so a heading plus a row, or
        // nothing, fails the comparisons below.
        const auto selected = [list] {
            const QList<QTreeWidgetItem*> items = list->tableView->selectedItems();
            return items.size() == 1 ? items.first()->text(0) : QString();
        };
        QCOMPARE(selected(), QStringLiteral("alpha.txt"));
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        // Up on the first row keeps it: the selection stops at the top rather than wrapping or
        // moving onto heading A.
        key(Qt::Key_Up);
        QCOMPARE(selected(), QStringLiteral("alpha.txt"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);  // past the heading "B"
        QCOMPARE(selected(), QStringLiteral("berry.txt"));
        key(Qt::Key_End);
        QCOMPARE(selected(), QStringLiteral("cherry.txt"));
        key(Qt::Key_Down);
        QCOMPARE(selected(), QStringLiteral("cherry.txt"));
        // Up from cherry passes over heading C and lands on berry.
        key(Qt::Key_Up);
        // The selection is seen: the row is drawn in the filled buttons' colour.
        QTreeWidgetItem* berry = list->tableView->selectedItems().first();
        const QPoint inside = list->tableView->visualItemRect(berry).topLeft() + QPoint(4, 4);
        const QImage rows = list->tableView->viewport()->grab().toImage();
        // A point 4 pixels in from the row's corner must be exactly the named fill colour, not a
        // blend.
        QCOMPARE(rows.pixelColor(inside), namedColor(QStringLiteral("TintButton")));
        // Its delete button is drawn in white there, and only there.
        const QRect berryRect = list->tableView->visualItemRect(berry);
        // Hidden buttons are skipped; of the visible ones only the button whose centre lies in
        // berry's row reports it is on the selected row.
        for (QAbstractButton* button : list->tableView->viewport()->findChildren<QAbstractButton*>(QStringLiteral("deleteButton"))) {
            if (!button->isVisible()) {
                continue;
            }
            auto* accessory = qobject_cast<AccessoryButton*>(button);
            QVERIFY(accessory != nullptr);
            QCOMPARE(accessory->isOnSelectedRow(), berryRect.contains(button->geometry().center()));
        }
        // Delete asks about the selected file; Escape answers Cancel and keeps it.
        key(Qt::Key_Delete);
        fixture.advance(400);
        Alert* alert = topAlert();
        QVERIFY(alert != nullptr);
        QCOMPARE(alert->message(), QStringLiteral("Do you want to delete file berry.txt?"));
        // Escape goes to the focused widget, or to the main screen when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Screen::main(), Qt::Key_Escape);
        fixture.settle();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("berry.txt"))));
        // Cancelling brings the list back on top and gives the keys back to its table.
        QCOMPARE(Presenter::shared().topController(), list);
        QCOMPARE(QApplication::focusWidget(), list->tableView.data());
        // Return loads it, as a click does.
        key(Qt::Key_Return);
        fixture.settle();
        QCOMPARE(receiver.calls.size(), 1);
        QCOMPARE(receiver.calls[0].message, (QStringList{QStringLiteral("berry.txt"), QStringLiteral("E")}));
        QCOMPARE(Presenter::shared().topController(), root);
        // Escape closes a list without choosing.
        open(QStringLiteral("E"));
        key(Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root);
        QCOMPARE(receiver.calls.size(), 1);
    }

    void headingsAreNotChosen()
    {
        writeFile(QDir(directory(QStringLiteral("E"))).filePath(QStringLiteral("a.txt")));
        LoadFileViewController* list = open(QStringLiteral("E"));
        const QRect heading = list->tableView->visualItemRect(list->tableView->topLevelItem(0));
        // Clicks the middle of the only heading; nothing is handed over and the list stays on top.
        QTest::mouseClick(list->tableView->viewport(), Qt::LeftButton, Qt::NoModifier, heading.center());
        fixture.settle();
        QVERIFY(receiver.calls.isEmpty());
        QCOMPARE(Presenter::shared().topController(), list);
    }

    void indexScrollsToItsSection()
    {
        const QDir dir(directory(QStringLiteral("U")));
        // Zero-padded numbers ("a00" to "a29") sort in numeric order; 61 rows in three sections
        // make the list taller than the screen, so M starts off screen.
        for (int i = 0; i < 30; ++i) {
            writeFile(dir.filePath(QStringLiteral("a%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
            writeFile(dir.filePath(QStringLiteral("m%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
        }
        writeFile(dir.filePath(QStringLiteral("z.txt")));
        LoadFileViewController* list = open(QStringLiteral("U"));
        QCOMPARE(list->sectionIndex->titles(), (QStringList{"A", "M", "Z"}));
        const QRect m = list->sectionIndex->rectOfTitle(1);
        // Clicking the index's second title scrolls heading M to the very top of the viewport.
        QTest::mouseClick(list->sectionIndex, Qt::LeftButton, Qt::NoModifier, m.center());
        QCOMPARE(list->tableView->visualItemRect(list->tableView->topLevelItem(1)).top(), 0);
        // Scrolled rows get their delete buttons.
        QVERIFY(list->accessoryButtonForRow(1, 0) != nullptr);
        // The first row under M now has a 50 by 40 button, while "a00", scrolled off, has none.
        QCOMPARE(list->accessoryButtonForRow(1, 0)->size(), QSize(50, 40));
        QVERIFY(list->accessoryButtonForRow(0, 0) == nullptr);
        // The index is white on dark grey.
        QCOMPARE(list->sectionIndex->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Lightness below 100 on the 0 to 255 scale counts as dark.
        QVERIFY(list->sectionIndex->palette().color(QPalette::Window).lightness() < 100);
    }

    void headerAndBorders()
    {
        writeFile(QDir(directory(QStringLiteral("E"))).filePath(QStringLiteral("a.txt")));
        LoadFileViewController* list = open(QStringLiteral("E"));
        // Both lines are found by object name inside the header; a missing one fails the check
        // just below.
        auto* top = list->topContainer->findChild<View*>(QStringLiteral("topBorderLine"));
        auto* bottom = list->topContainer->findChild<View*>(QStringLiteral("bottomBorderLine"));
        QVERIFY(top && bottom);
        const int w = list->topContainer->width();
        // The top line is one pixel high at y = 0 and the bottom one at height - 1, both spanning
        // the header's whole width.
        QCOMPARE(top->geometry(), QRect(0, 0, w, 1));
        QCOMPARE(bottom->geometry(), QRect(0, list->topContainer->height() - 1, w, 1));
        QCOMPARE(top->backgroundColor(), ui::platform::namedColor(QStringLiteral("EncryptedBorder")));
        // The lines follow the width; the header's font shrinks to fit it.
        Screen::main()->resize(320, 700);
        fixture.settle();
        QCOMPARE(bottom->width(), list->topContainer->width());
        QVERIFY(QFontMetrics(list->topLable->fittedFont()).horizontalAdvance(list->topLable->text()) <=
                list->topLable->contentsRect().width());
        Screen::main()->resize(390, 844);
        fixture.settle();
    }

    void deleteConfirmedOrCancelled_data()
    {
        // The index is the alert button clicked: 1 is Delete, 0 is Cancel.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete") << 1 << true;
        QTest::newRow("Cancel") << 0 << false;
    }
    void deleteConfirmedOrCancelled()
    {
        QFETCH(int, button);
        QFETCH(bool, deleted);
        const QDir dir(directory(QStringLiteral("E")));
        // Outside text in a plain-text alert: shown as spelt, never as markup.
        const QString name = QStringLiteral("<b>x &amp; y.txt");
        writeFile(dir.filePath(name));
        LoadFileViewController* list = open(QStringLiteral("E"));
        clickDelete(list, 0, 0);
        Alert* alert = topAlert();
        QVERIFY(alert != nullptr);
        // While the alert is up, it is the current alert view and the list holds the name as its
        // pending deletion; either answer clears it.
        QCOMPARE(alert->tag(), 4000);
        QCOMPARE(alert->alertTitle(), QStringLiteral("Delete File"));
        QCOMPARE(alert->message(), QStringLiteral("Do you want to delete file ") + name + QStringLiteral("?"));
        QCOMPARE(alert->buttonTitle(0), QStringLiteral("Cancel"));
        QCOMPARE(alert->buttonTitle(1), QStringLiteral("Delete"));
        auto* label = alert->view()->findChild<QLabel*>(QStringLiteral("alertMessage"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(currentAlertView().data(), alert);
        QCOMPARE(list->pendingDeletion(), name);
        clickAlertButton(button);
        QCOMPARE(QFileInfo::exists(dir.filePath(name)), !deleted);
        QCOMPARE(list->pendingDeletion(), QString());
        if (deleted) {
            // Waits up to 5000 ms for the toast, since it may appear after the alert has gone.
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("File ") + name + QStringLiteral(" deleted"), 5000);
            // The last file gone: an empty table, the header as it was until the list opens again.
            QCOMPARE(list->tableView->topLevelItemCount(), 0);
            QCOMPARE(list->topLable->text(), QStringLiteral("Encrypted files directory:"));
        } else {
            // Cancelling leaves the row in place under its "<" section.
            QCOMPARE(shownSections(list), QStringList{QStringLiteral("<: ") + name});
        }
        // Deleting, or declining to delete, never sends the delegate a message.
        QVERIFY(receiver.calls.isEmpty());
    }

    // Between question and answer the file is replaced by a folder of the same name holding a
    // file; answering Delete must fail with a toast and leave that folder's contents in place, and
    // the table is left with no rows.
    void failedDeleteKeepsTheFolderThatTookTheName()
    {
        const QDir dir(directory(QStringLiteral("U")));
        writeFile(dir.filePath(QStringLiteral("f.txt")));
        LoadFileViewController* list = open(QStringLiteral("U"));
        clickDelete(list, 0, 0);
        // Between the question and the answer a folder takes the file's name.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("f.txt"))));
        QVERIFY(dir.mkdir(QStringLiteral("f.txt")));
        writeFile(dir.filePath(QStringLiteral("f.txt/inside.txt")));
        clickAlertButton(1);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("Could not delete file f.txt"), 5000);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("f.txt/inside.txt"))));
        QCOMPARE(list->tableView->topLevelItemCount(), 0);
    }

    // a.txt is created after the list was read, so the list still shows b.txt and c.txt while the
    // folder's first name is now a.txt.
    void outsideChangeReloadsAndDeletesNothing()
    {
        const QDir dir(directory(QStringLiteral("E")));
        writeFile(dir.filePath(QStringLiteral("b.txt")));
        writeFile(dir.filePath(QStringLiteral("c.txt")));
        LoadFileViewController* list = open(QStringLiteral("E"));
        writeFile(dir.filePath(QStringLiteral("a.txt")));  // made elsewhere; row 0 would now be a.txt
        clickDelete(list, 0, 0);
        // Instead of asking, the list shows the refresh toast, opens no alert, keeps no pending
        // name and reloads with all three files, none deleted.
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("File list refresh externally - reloading."), 5000);
        QVERIFY(topAlert() == nullptr);
        QCOMPARE(list->pendingDeletion(), QString());
        QCOMPARE(shownSections(list), (QStringList{"A: a.txt", "B: b.txt", "C: c.txt"}));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QVERIFY(QFileInfo::exists(dir.filePath(QLatin1String(name))));
        }
    }

    void leavingWithTheLockOnAnswersCancel()
    {
        // The real main screen, a session, lock on; the list opened from its load button.
        FirstViewController* screen = ui::test::showMainScreen(fixture, root, standIns);
        // A password is sent to start a session and the lock setting is turned on before the list
        // is opened from the main window's encrypted load button.
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        writeFile(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("keep.txt")));
        QTest::mouseClick(mainWindow(screen).loadEncButton(), Qt::LeftButton);
        fixture.settle();
        auto* list = qobject_cast<LoadFileViewController*>(Presenter::shared().topController());
        QVERIFY(list != nullptr);
        QCOMPARE(list->kind(), QStringLiteral("E"));
        clickDelete(list, 0, 0);
        QVERIFY(topAlert() != nullptr);
        // Leaving the application while the delete question is up answers Cancel: the file stays,
        // the pending name is cleared, and the lock screen's placeholder ends up on top.
        screen->resolveOnLeave();
        fixture.settle();
        QVERIFY(QFileInfo::exists(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("keep.txt"))));
        QCOMPARE(list->pendingDeletion(), QString());
        QVERIFY(qobject_cast<Placeholder*>(Presenter::shared().topController()) != nullptr);
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot; the moc
// include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ScreensFileListTest)
#include "tst_screens_filelist.moc"
