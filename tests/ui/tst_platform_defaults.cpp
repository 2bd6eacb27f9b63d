// The user defaults (conversions, what survives a restart, notices) and the application's paths.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Paths.h"
#include "ui/platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <limits>
#include <memory>

using namespace ui::platform;

namespace {

// The defaults as a later run of the program reads them: from a copy of the file, so that no
// parse Qt keeps in memory for the original path can answer.
std::unique_ptr<UserDefaults> reopened(const UserDefaults& defaults, const QString& directory)
{
    // The copy sits in the test's root folder. Any earlier copy is removed first because
    // QFile::copy does not overwrite an existing file, so a leftover reopened.ini from an earlier
    // row would make the copy fail.
    const QString copy = directory + QStringLiteral("/reopened.ini");
    QFile::remove(copy);
    // Gives null when the copy fails, for instance when the source file does not exist. Every
    // caller checks the result with QVERIFY before using it.
    if (!QFile::copy(defaults.fileName(), copy)) {
        return nullptr;
    }
    return std::make_unique<UserDefaults>(copy);
}

// Records the change notices and, at each, the value of one key and the posting thread.
struct NoticeProbe : QObject {
    // The key whose stored value is read at each accepted notice.
    QString watchedKey;
    // Notices posted by other defaults objects are told apart by comparing against this pointer,
    // so the probe must not outlive the defaults it names.
    const UserDefaults* from = nullptr;
    // This list and threads grow together, one entry per accepted notice, in order of arrival.
    QStringList seenValues;
    QList<QThread*> threads;

    explicit NoticeProbe(const UserDefaults& defaults, QString key)
        : watchedKey(std::move(key)), from(&defaults)
    {
        // The lambda captures the probe, so each notice appends to this probe's lists.
        NotificationCenter::defaultCenter().observe(
            this, &NotificationCenter::userDefaultsDidChange,
            [this](const QObject* defaults, const SettingKey&) {
                if (defaults != from) {
                    return;  // another defaults object's change
                }
                // The value is read back inside the callback rather than taken from the notice.
                // That shows the new value is already stored when the notice runs; after a removal
                // the read gives a null string.
                seenValues << from->stringForKey(watchedKey);
                // Records which thread ran the callback; noticeOnTheObserversThread checks it.
                threads << QThread::currentThread();
            });
    }
};

}  // namespace

// The fixture's set-up and tear-down hooks run once for the program and around each test function.
class PlatformDefaultsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // Expected conversions, row by row. The integer reading skips leading blanks, takes an
    // optional sign and then digits, and stops at the first non-digit, so "1.9" gives 1 and "--1"
    // gives 0. The boolean is true when, after blanks, a sign and any leading zeros, the next
    // character is Y, y, T, t or a digit from 1 to 9. So "00y" is true, while "0.5" and "-0" are
    // false.
    void textConversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("boolean");
        // Bounds for the clamping rows at the end of the table.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("12abc") << "12abc" << qint64(12) << true;
        QTest::newRow("blanks, minus") << " -7" << qint64(-7) << true;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("Y") << "Y" << qint64(0) << true;
        QTest::newRow("y") << "yes" << qint64(0) << true;
        QTest::newRow("T") << "T" << qint64(0) << true;
        QTest::newRow("t") << "t" << qint64(0) << true;
        QTest::newRow("true") << "true" << qint64(0) << true;
        QTest::newRow("false") << "false" << qint64(0) << false;
        QTest::newRow("no") << "no" << qint64(0) << false;
        QTest::newRow("007") << "007" << qint64(7) << true;
        QTest::newRow("-1") << "-1" << qint64(-1) << true;
        QTest::newRow("x1") << "x1" << qint64(0) << false;
        QTest::newRow("0") << "0" << qint64(0) << false;
        QTest::newRow("000") << "000" << qint64(0) << false;
        QTest::newRow("-0") << "-0" << qint64(0) << false;
        QTest::newRow("plus, zeros") << "+0009" << qint64(9) << true;
        QTest::newRow("zeros, letter") << "00y" << qint64(0) << true;
        QTest::newRow("two signs") << "--1" << qint64(0) << false;
        QTest::newRow("sign, blank") << "- 1" << qint64(0) << false;
        QTest::newRow("tab, blanks") << "\t  42" << qint64(42) << true;
        // A no-break space (U+00A0) counts as a leading blank, like the tab row above.
        QTest::newRow("no-break space") << QString(QChar(0x00A0)) + "12" << qint64(12) << true;
        QTest::newRow("fraction") << "1.9" << qint64(1) << true;
        QTest::newRow("zero fraction") << "0.5" << qint64(0) << false;
        QTest::newRow("trailing blank") << "5 " << qint64(5) << true;
        QTest::newRow("largest") << "9223372036854775807" << max << true;
        // One past the largest value clamps instead of wrapping: "9223372036854775808" reads as
        // the largest qint64, and so does the 24-digit row.
        QTest::newRow("above largest") << "9223372036854775808" << max << true;
        QTest::newRow("far above") << "123456789012345678901234" << max << true;
        QTest::newRow("smallest") << "-9223372036854775808" << min << true;
        // Below the smallest value clamps the same way, to the smallest qint64.
        QTest::newRow("below smallest") << "-9223372036854775809" << min << true;
    }
    // The stored text read back through the defaults, after a restart as well.
    void textConversions()
    {
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QFETCH(bool, boolean);
        // The static conversions are checked first, then the same text through a stored key, then
        // through a reopened copy. Conversion must agree whether the text comes from memory or
        // from the file.
        QCOMPARE(UserDefaults::integerFromText(text), integer);
        QCOMPARE(UserDefaults::boolFromText(text), boolean);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("value_key"), text);
        QCOMPARE(defaults.integerForKey(QStringLiteral("value_key")), integer);
        QCOMPARE(defaults.boolForKey(QStringLiteral("value_key")), boolean);
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        // The text itself must come back unchanged from the file before its conversions are
        // compared.
        QCOMPARE(later->stringForKey(QStringLiteral("value_key")), text);
        QCOMPARE(later->integerForKey(QStringLiteral("value_key")), integer);
        QCOMPARE(later->boolForKey(QStringLiteral("value_key")), boolean);
    }

    void storedValuesAsText_data()
    {
        // Each row: a value stored with setObject, the text stringForKey should give for it, and
        // the integer integerForKey should give.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");  // null: not text
        QTest::addColumn<qint64>("integer");
        QTest::newRow("integer") << QVariant(42) << "42" << qint64(42);
        QTest::newRow("negative 64-bit")
            << QVariant(qint64(-5000000000)) << "-5000000000" << qint64(-5000000000);
        // Booleans read as "1" and "0", and as the integers 1 and 0.
        QTest::newRow("true") << QVariant(true) << "1" << qint64(1);
        QTest::newRow("false") << QVariant(false) << "0" << qint64(0);
        // A double reads as its own text, and its integer reading truncates: 2.5 gives 2.
        QTest::newRow("double") << QVariant(2.5) << "2.5" << qint64(2);
        // 0.1 is expected as "0.1", the shortest text that reads back as the same double, not a
        // longer digit expansion.
        QTest::newRow("shortest double") << QVariant(0.1) << "0.1" << qint64(0);
        QTest::newRow("text") << QVariant(QStringLiteral("7 days")) << "7 days" << qint64(7);
        // Lists and byte arrays have no text form: stringForKey gives a null string and
        // integerForKey gives 0, yet objectForKey still finds the value.
        QTest::newRow("list") << QVariant(QStringList{"a", "b"}) << QString() << qint64(0);
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << QString() << qint64(0);
    }
    // Numbers and booleans read as text, the same before and after a restart.
    void storedValuesAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setObject(QStringLiteral("object_key"), value);
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        // The same checks run against the in-memory defaults and the reopened copy. The casts give
        // the braced list a single element type.
        for (const UserDefaults* reader : {static_cast<const UserDefaults*>(&defaults),
                                           static_cast<const UserDefaults*>(later.get())}) {
            QCOMPARE(reader->stringForKey(QStringLiteral("object_key")), text);
            // QString comparison treats null and empty strings as equal, so nullness is compared
            // on its own.
            QCOMPARE(reader->stringForKey(QStringLiteral("object_key")).isNull(), text.isNull());
            QCOMPARE(reader->integerForKey(QStringLiteral("object_key")), integer);
            QVERIFY(reader->objectForKey(QStringLiteral("object_key")).isValid());
        }
        // Only values without text are compared whole after the reopen: they must come back with
        // their own type and contents.
        if (text.isNull()) {
            QCOMPARE(later->objectForKey(QStringLiteral("object_key")), value);
        }
    }

    void typedSettersMatchTheirReaders()
    {
        UserDefaults& defaults = UserDefaults::standard();
        // An integer written with setInteger also reads back as the text "12".
        defaults.setInteger(QStringLiteral("decCount"), 12);
        defaults.setBool(QStringLiteral("lockscreen_key"), true);
        defaults.setBool(QStringLiteral("sharebutton_key"), false);
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Album Q.V.R."));
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        QCOMPARE(later->integerForKey(QStringLiteral("decCount")), 12);
        QCOMPARE(later->stringForKey(QStringLiteral("decCount")), QStringLiteral("12"));
        QCOMPARE(later->boolForKey(QStringLiteral("lockscreen_key")), true);
        QCOMPARE(later->boolForKey(QStringLiteral("sharebutton_key")), false);
        QCOMPARE(later->stringForKey(QStringLiteral("albumname_key")),
                 QStringLiteral("Album Q.V.R."));
    }

    void textSurvivesRestartUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        // What an INI file treats specially: list separators, quotes, escapes, padding, '@'
        // (QSettings' type marker), line breaks, section and key syntax, non-ASCII.
        QTest::newRow("empty") << "";
        QTest::newRow("comma") << "a, b";
        QTest::newRow("padded") << "  padded\t ";
        QTest::newRow("at") << "@Variant(x)";
        QTest::newRow("quotes") << "say \"hi\"";
        QTest::newRow("backslashes") << "C:\\dir\\n";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree";
        QTest::newRow("ini syntax") << "[General]\nkey=value ; note";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Альбом 相册 \xF0\x9F\x94\x92");
    }
    void textSurvivesRestartUnchanged()
    {
        QFETCH(QString, text);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("albumname_key"), text);
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        const QString read = later->stringForKey(QStringLiteral("albumname_key"));
        QCOMPARE(read, text);
        // QCOMPARE would accept a null string for the empty row, so presence is checked
        // separately.
        QVERIFY(!read.isNull());  // present, even when empty
    }

    void absentAndRemovedKeys()
    {
        UserDefaults& defaults = UserDefaults::standard();
        // Before any write, an absent key reads as an invalid variant, a null string, 0 and false.
        QVERIFY(!defaults.objectForKey(QStringLiteral("stegCount")).isValid());
        QVERIFY(defaults.stringForKey(QStringLiteral("stegCount")).isNull());
        QCOMPARE(defaults.integerForKey(QStringLiteral("stegCount")), 0);
        QCOMPARE(defaults.boolForKey(QStringLiteral("stegCount")), false);
        defaults.setInteger(QStringLiteral("stegCount"), 3);
        defaults.setInteger(QStringLiteral("decCount"), 4);
        defaults.removeObject(QStringLiteral("stegCount"));
        // Passing a null QVariant to setObject must remove the key, not store an empty value.
        defaults.setObject(QStringLiteral("decCount"), QVariant());  // no value: removes
        // Reading the reopened copy shows that both removals reached the file.
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        QVERIFY(!later->objectForKey(QStringLiteral("stegCount")).isValid());
        QVERIFY(!later->objectForKey(QStringLiteral("decCount")).isValid());
    }

    // QSettings reads an empty key as "the whole group": removing it would wipe every setting.
    void emptyKeyNamesNothing()
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setInteger(QStringLiteral("algorithm_key"), 6);
        // The probe is made after the first write, so it can only count notices from the two
        // empty-key calls. It must see none.
        NoticeProbe probe(defaults, QStringLiteral("algorithm_key"));
        // Both calls with an empty key must be ignored: nothing is removed, nothing is stored, and
        // no notice is posted.
        defaults.removeObject(QString());
        defaults.setString(QString(), QStringLiteral("x"));
        auto later = reopened(defaults, fixture.rootPath());
        QVERIFY(later);
        // The existing setting is still in the file, so the empty-key removal did not clear the
        // whole group.
        QCOMPARE(later->integerForKey(QStringLiteral("algorithm_key")), 6);
        QVERIFY(!defaults.objectForKey(QString()).isValid());
        QCOMPARE(probe.seenValues.size(), 0);
    }

    // One notice per write, after the value is in place (observers re-read the settings).
    void oneNoticePerWriteWithTheNewValue()
    {
        UserDefaults& defaults = UserDefaults::standard();
        NoticeProbe probe(defaults, QStringLiteral("textsize_key"));
        defaults.setInteger(QStringLiteral("textsize_key"), 120);
        defaults.setString(QStringLiteral("textsize_key"), QStringLiteral("80"));
        defaults.setBool(QStringLiteral("textsize_key"), true);
        defaults.setObject(QStringLiteral("textsize_key"), 150);
        defaults.removeObject(QStringLiteral("textsize_key"));
        // Each entry is the stored text as read inside the callback. true reads back as "1", and
        // after the removal the read is a null string, which is the last entry.
        QCOMPARE(probe.seenValues, (QStringList{"120", "80", "1", "150", QString()}));
        // With a writable file, synchronize reports success after the five writes.
        QVERIFY(defaults.synchronize());
    }

    // A write on another thread reaches an observer on its own thread, through its event queue.
    void noticeOnTheObserversThread()
    {
        UserDefaults& defaults = UserDefaults::standard();
        NoticeProbe probe(defaults, QStringLiteral("stegCount"));
        // The lambda runs on a new thread. The captured reference stays valid because the writer
        // is waited for before the function returns.
        QThread* writer =
            QThread::create([&defaults] { defaults.setInteger(QStringLiteral("stegCount"), 1); });
        writer->start();
        QVERIFY(writer->wait(10000));
        // Right after the writer finishes, no callback has run yet: the notice is queued for this
        // thread and waits for its event loop.
        QVERIFY(probe.threads.isEmpty());
        // QTRY_COMPARE spins the event loop until its timeout, which delivers the queued notice.
        // The callback must then have run exactly once, on the test thread.
        QTRY_COMPARE(probe.threads, (QList<QThread*>{QThread::currentThread()}));
        // The value read in the callback is the one the other thread wrote.
        QCOMPARE(probe.seenValues, (QStringList{"1"}));
        // The writer has finished by now, so deleting it here does not destroy a running thread.
        delete writer;
    }

    // Every notice names the key its write changed, so an observer re-reads only that one.
    void noticesNameTheirKey()
    {
        UserDefaults& defaults = UserDefaults::standard();
        QStringList keys;
        QObject owner;
        // owner ties the observation to this function's scope; keys collects the names in order.
        NotificationCenter::defaultCenter().observe(&owner, &NotificationCenter::userDefaultsDidChange,
                                                    [&keys](const QObject*, const SettingKey& key) { keys << key.name(); });
        defaults.setInteger(QStringLiteral("decCount"), 1);
        defaults.setBool(QStringLiteral("lockscreen_key"), true);
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Trip"));
        defaults.setObject(QStringLiteral("space_key"), 4);
        defaults.removeObject(QStringLiteral("stegCount"));
        // The removal of stegCount posts a notice naming it too, although this function never
        // wrote that key.
        QCOMPARE(keys, (QStringList{"decCount", "lockscreen_key", "albumname_key", "space_key", "stegCount"}));
    }

    // A settings file that cannot be written: every write is in force all the same (and posts its
    // notice), the failure is said once for the whole run of failed writes, naming the file,
    // and what was kept is written with the first write the file takes again. A later failure
    // is said again.
    void unwritableFileKeepsItsWritesAndSaysSoOnce_data()
    {
        // Three ways to make the settings path unwritable, each undone by its own unblock step.
        QTest::addColumn<QString>("kind");
        QTest::newRow("the file is a folder") << "folder";
        QTest::newRow("its folder is a regular file") << "under a file";
        QTest::newRow("its folder is read-only") << "read-only";
    }
    void unwritableFileKeepsItsWritesAndSaysSoOnce()
    {
        QFETCH(QString, kind);
        const QString folder = fixture.rootPath() + QStringLiteral("/unwritable");
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + QStringLiteral("/settings.ini");
        // block makes the path unwritable and unblock reverses it. Both run twice more below, so
        // each must work when repeated.
        std::function<void()> block;
        std::function<void()> unblock;
        if (kind == QLatin1String("folder")) {
            // A folder standing at the file's own path makes writing the file impossible.
            block = [path] {
                QFile::remove(path);
                QDir().mkpath(path);
            };
            unblock = [path] { QDir(path).removeRecursively(); };
        } else if (kind == QLatin1String("under a file")) {
            // For this kind the settings path moves under "parent". block turns "parent" into a
            // regular file, so the file's folder cannot exist.
            const QString parent = folder + QStringLiteral("/parent");
            path = parent + QStringLiteral("/settings.ini");
            block = [parent] {
                QDir(parent).removeRecursively();
                QFile file(parent);
                // Opening for writing creates an empty regular file; it is closed when file goes
                // out of scope.
                file.open(QIODevice::WriteOnly);
            };
            unblock = [parent] { QFile::remove(parent); };
        } else {
            // Permission bits do not stop writes by root, so this row would test nothing and is
            // skipped.
            if (::geteuid() == 0) {
                QSKIP("a read-only folder does not stop root (the program's own test runs it as nobody)");
            }
            // Without the owner's write bit, no file can be created or replaced inside the folder.
            block = [folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); };
            unblock = [folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); };
        }
        // The guard runs unblock on every exit, including the early return of a failed check, so
        // the folder is left writable again.
        const auto restore = qScopeGuard([&unblock] { unblock(); });
        // A separate defaults object on the chosen path, not the shared one.
        UserDefaults defaults(path);
        QStringList changed;
        QList<std::pair<SettingKey, QString>> failures;
        QObject owner;
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Only notices from this object are recorded; the shared defaults may post their own.
        center.observe(&owner, &NotificationCenter::userDefaultsDidChange, [&](const QObject* from, const SettingKey& key) {
            if (from == &defaults) {
                changed << key.name();
            }
        });
        center.observe(&owner, &NotificationCenter::userDefaultsWriteDidFail,
                       [&](const QObject* from, const SettingKey& key, const QString& file) {
                           if (from == &defaults) {
                               failures << std::pair{key, file};
                           }
                       });

        block();
        defaults.setInteger(QStringLiteral("decCount"), 3);
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Holidays"));
        defaults.setBool(QStringLiteral("lockscreen_key"), true);
        defaults.removeObject(QStringLiteral("lockscreen_key"));
        // synchronize reports that the file could not be written.
        QVERIFY(!defaults.synchronize());
        // In memory every write is in force, and so is the removal.
        QCOMPARE(defaults.integerForKey(QStringLiteral("decCount")), 3);
        QCOMPARE(defaults.stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Holidays"));
        QVERIFY(!defaults.objectForKey(QStringLiteral("lockscreen_key")).isValid());
        // Each write still posted its change notice, the removal included, in order.
        QCOMPARE(changed, (QStringList{"decCount", "albumname_key", "lockscreen_key", "lockscreen_key"}));
        // Four failed writes in a row give one failure notice, naming the first key written and
        // the file's path.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].first.name(), QStringLiteral("decCount"));
        QCOMPARE(failures[0].second, path);
        // Only in memory: the file holds none of it.
        QVERIFY(!UserDefaults(path).objectForKey(QStringLiteral("decCount")).isValid());

        // The file can be written again: the next write takes what was kept with it.
        unblock();
        // The first write after unblocking also writes out everything kept in memory.
        defaults.setInteger(QStringLiteral("stegCount"), 1);
        QVERIFY(defaults.synchronize());
        // No new failure notice for the successful write.
        QCOMPARE(failures.size(), 1);
        // A fresh object reads the file: all kept values and the removal are there.
        UserDefaults later(path);
        QCOMPARE(later.integerForKey(QStringLiteral("decCount")), 3);
        QCOMPARE(later.stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Holidays"));
        QCOMPARE(later.integerForKey(QStringLiteral("stegCount")), 1);
        QVERIFY(!later.objectForKey(QStringLiteral("lockscreen_key")).isValid());

        // And a new failure is said again.
        block();
        // Two writes against the file blocked again.
        defaults.setInteger(QStringLiteral("decCount"), 4);
        defaults.setInteger(QStringLiteral("decCount"), 5);
        // The first write is a new failure and is reported once more. The second belongs to the
        // same run, so the count rises only from 1 to 2.
        QCOMPARE(failures.size(), 2);
        // The last value is in force despite the failures.
        QCOMPARE(defaults.integerForKey(QStringLiteral("decCount")), 5);
    }

    // The shared defaults follow VEILTEXT_ROOT: each test function starts with none.
    void standardFollowsTheRoot_write()
    {
        // Leaves a value that the next test function must not see. QTest runs test functions in
        // declaration order, so the check follows directly.
        UserDefaults::standard().setInteger(QStringLiteral("decCount"), 11);
    }
    void standardFollowsTheRoot_freshInTheNextTest()
    {
        UserDefaults& defaults = UserDefaults::standard();
        // The shared defaults use settings.ini directly under the test's root.
        QCOMPARE(defaults.fileName(), fixture.rootPath() + QStringLiteral("/settings.ini"));
        QVERIFY(!defaults.objectForKey(QStringLiteral("decCount")).isValid());
        defaults.setInteger(QStringLiteral("decCount"), 2);
        QTemporaryDir other;
        // With the variable pointing at another folder, standard() gives defaults for that folder,
        // which hold no decCount.
        qputenv("VEILTEXT_ROOT", other.path().toUtf8());
        QVERIFY(!UserDefaults::standard().objectForKey(QStringLiteral("decCount")).isValid());
        // Switching back finds the value written before the switch.
        qputenv("VEILTEXT_ROOT", fixture.rootPath().toUtf8());
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("decCount")), 2);
    }

    void pathsUnderTheRoot()
    {
        const QString root = fixture.rootPath();
        // Paths::root() gives the cleaned form of the fixture's root path.
        QCOMPARE(Paths::root(), QDir::cleanPath(root));
        QCOMPARE(Paths::documents(), root + QStringLiteral("/Documents/Veiltext"));
        QCOMPARE(Paths::pictures(), root + QStringLiteral("/Pictures"));
        QCOMPARE(Paths::settingsFile(), root + QStringLiteral("/settings.ini"));
        // The folders exist, as on a phone; the document subfolders are the main screen's.
        QVERIFY(QFileInfo(Paths::documents()).isDir());
        QVERIFY(QFileInfo(Paths::pictures()).isDir());
        // The documents folder is created empty.
        QVERIFY(
            QDir(Paths::documents()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void relativeRootIsMadeAbsolute()
    {
        // The working directory is restored on exit, so later tests do not resolve relative paths
        // against the root.
        const auto restore =
            qScopeGuard([saved = QDir::currentPath()] { QDir::setCurrent(saved); });
        QDir::setCurrent(fixture.rootPath());
        // A relative value with "." and a trailing slash. It is resolved against the working
        // directory and cleaned, so "sub/./root/" becomes the root followed by "/sub/root".
        qputenv("VEILTEXT_ROOT", "sub/./root/");
        const QString expected = fixture.rootPath() + QStringLiteral("/sub/root");
        QCOMPARE(Paths::root(), expected);
        QCOMPARE(Paths::settingsFile(), expected + QStringLiteral("/settings.ini"));
    }

    // Without the variable (or with it empty) the user's standard folders are used; HOME points
    // into the test's root so that nothing is made in the real one.
    void pathsWithoutTheRoot()
    {
        // The guard restores HOME and XDG_CONFIG_HOME. qgetenv gives a null array for an unset
        // variable, so in that case the variable is unset again rather than set to empty.
        const auto restore =
            qScopeGuard([home = qgetenv("HOME"), configHome = qgetenv("XDG_CONFIG_HOME")] {
                qputenv("HOME", home);
                if (configHome.isNull()) {
                    qunsetenv("XDG_CONFIG_HOME");
                } else {
                    qputenv("XDG_CONFIG_HOME", configHome);
                }
            });
        const QString fakeHome = fixture.rootPath() + QStringLiteral("/home");
        QDir().mkpath(fakeHome);
        qputenv("HOME", fakeHome.toUtf8());
        // Both variables point into the fake home, so the standard locations resolve there.
        qputenv("XDG_CONFIG_HOME", (fakeHome + QStringLiteral("/.config")).toUtf8());
        // Empty and unset are both checked, with a null pointer standing for unset. The casts give
        // the braced list a single element type.
        for (const char* value :
             {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
            if (value != nullptr) {
                qputenv("VEILTEXT_ROOT", value);
            } else {
                qunsetenv("VEILTEXT_ROOT");
            }
            // Without a usable value there is no root, and Paths::root() is empty.
            QVERIFY(Paths::root().isEmpty());
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            // Confirms the redirection took hold before anything made there is compared.
            QVERIFY(documents.startsWith(fakeHome));
            QCOMPARE(Paths::documents(), documents + QStringLiteral("/Veiltext"));
            // The documents subfolder is created under the standard documents location.
            QVERIFY(QFileInfo(Paths::documents()).isDir());
            QCOMPARE(Paths::pictures(),
                     QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
            // The settings file lives in the application's folder under the config home.
            QCOMPARE(Paths::settingsFile(),
                     fakeHome + QStringLiteral("/.config/Veiltext/settings.ini"));
        }
    }
};

// QTEST_MAIN supplies main, which runs the test functions. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PlatformDefaultsTest)
#include "tst_platform_defaults.moc"
