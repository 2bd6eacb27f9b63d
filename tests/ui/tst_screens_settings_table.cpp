// The main screen's settings table: every item of the settings screen's schema has its key, type
// and default in the table and the table nothing more, and reading through the table keeps what
// is absent, repairs what would break the screen and never writes (a blank album name keeps the
// one in memory, and albumNameToRestore tells the caller to write it back).

#include "tests/ui/support/UiTest.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/MainSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <map>

using namespace ui::platform;
using namespace ui::screens;
using Type = SettingEntry::Type;

Q_DECLARE_METATYPE(ui::screens::SettingEntry::Type)

namespace {

struct SchemaItem {
    Type type;
    QVariant defaultValue;
};

// The schema's items by key: a choice and a toggle with numeric on/off values are integers, any
// other toggle a boolean, a text field a text.
std::map<QString, SchemaItem> schemaItems() {
    QFile file(QStringLiteral(":/settings/schema.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::map<QString, SchemaItem> items;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& group : root.value(QStringLiteral("groups")).toArray()) {
        for (const QJsonValue& v : group.toObject().value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = v.toObject();
            const QString type = item.value(QStringLiteral("type")).toString();
            const QJsonValue value = item.value(QStringLiteral("default"));
            SchemaItem out{Type::Text, value.toVariant()};
            if (type == QLatin1String("choice") ||
                (type == QLatin1String("toggle") && item.value(QStringLiteral("on")).isDouble())) {
                out = {Type::Integer, QVariant(value.toInt())};
            } else if (type == QLatin1String("toggle")) {
                out = {Type::Boolean, QVariant(value.toBool())};
            } else {
                out = {Type::Text, QVariant(value.toString())};
            }
            items[item.value(QStringLiteral("key")).toString()] = out;
        }
    }
    return items;
}

}  // namespace

class ScreensSettingsTableTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void theSchemaAndTheTableAgree() {
        const std::map<QString, SchemaItem> schema = schemaItems();
        QCOMPARE(schema.size(), mainSettingsTable().size());
        for (const SettingEntry& entry : mainSettingsTable()) {
            const QString key = entry.key;
            const auto found = schema.find(key);
            QVERIFY2(found != schema.end(),
                     qPrintable(key + QStringLiteral(" is not in the schema")));
            QCOMPARE(found->second.type, entry.type());
            QCOMPARE(found->second.defaultValue, entry.defaultValue());
        }
    }

    // Stored texts as an edited settings file may hold them, and the setting they give.
    void readingThroughTheTable_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        // The value in memory before the read: algorithm 2, text size 150, album "Mine".
        QTest::newRow("an algorithm of the catalogue") << "algorithm_key"
                                                       << "9" << QVariant(9);
        QTest::newRow("an algorithm outside it keeps memory's") << "algorithm_key"
                                                                << "99" << QVariant(2);
        QTest::newRow("an algorithm past 32 bits keeps memory's") << "algorithm_key"
                                                                  << "4294967297" << QVariant(2);
        QTest::newRow("a text size between two offered is the default") << "textsize_key"
                                                                        << "130" << QVariant(100);
        QTest::newRow("a text size offered") << "textsize_key"
                                             << "75" << QVariant(75);
        QTest::newRow("a text size too large is the default") << "textsize_key"
                                                              << "300" << QVariant(100);
        QTest::newRow("a text size too small is the default") << "textsize_key"
                                                              << "10" << QVariant(100);
        QTest::newRow("a number with leading words") << "space_key"
                                                     << " 8 spaces" << QVariant(8);
        QTest::newRow("compression off") << "compression_key"
                                         << "0" << QVariant(0);
        QTest::newRow("a boolean as a word") << "lockscreen_key"
                                             << "Yes" << QVariant(true);
        QTest::newRow("a boolean as zero") << "prefillfilename_key"
                                           << "0" << QVariant(false);
        QTest::newRow("an album name") << "albumname_key"
                                       << "Holidays" << QVariant(QStringLiteral("Holidays"));
        QTest::newRow("a blank album name keeps memory's")
            << "albumname_key"
            << " \t" << QVariant(QStringLiteral("Mine"));
    }
    void readingThroughTheTable() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        UserDefaults& defaults = UserDefaults::standard();
        MainSettings previous;
        previous.algorithm = 2;
        previous.textSize = 150;
        previous.albumName = QStringLiteral("Mine");
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("Mine"));
        defaults.setString(key, stored);
        // Another key stored too, which reading the one key alone leaves as it is in memory.
        const QString other = key == QLatin1String("finalenc_key") ? QStringLiteral("space_key") : QStringLiteral("finalenc_key");
        defaults.setString(other, QStringLiteral("4"));
        int notices = 0;
        QObject owner;
        NotificationCenter::defaultCenter().observe(&owner, &NotificationCenter::userDefaultsDidChange,
                                                    [&] { ++notices; });
        const MainSettings all = MainSettings::read(defaults, previous);
        const MainSettings one = MainSettings::read(defaults, previous, ui::platform::SettingKey(key));
        for (const SettingEntry& entry : mainSettingsTable()) {
            const auto field = [&entry](const MainSettings& settings) {
                return std::visit([&settings](auto member) { return QVariant::fromValue(settings.*member); }, entry.field);
            };
            const QVariant fromAll = entry.key == key ? expected : entry.key == other ? QVariant(4) : field(previous);
            QCOMPARE(field(all), fromAll);
            QCOMPARE(field(one), entry.key == key ? expected : field(previous));
        }
        // Reading wrote nothing: a blank album name stays blank until the caller writes it back.
        QCOMPARE(notices, 0);
        QCOMPARE(defaults.stringForKey(key), stored);
        QCOMPARE(MainSettings::albumNameToRestore(defaults), key == QLatin1String("albumname_key") && stored.trimmed().isEmpty());
    }

    void absentKeysKeepTheValuesInMemory() {
        UserDefaults& defaults = UserDefaults::standard();
        MainSettings previous;
        previous.algorithm = 3;
        previous.shareButton = true;
        previous.albumName = QStringLiteral("Mine");
        const MainSettings read = MainSettings::read(defaults, previous);
        QCOMPARE(read.algorithm, 3);
        QVERIFY(read.shareButton);
        QCOMPARE(read.albumName, QStringLiteral("Mine"));
        // Nothing written: the absent album name is the caller's to restore.
        QVERIFY(!defaults.objectForKey(QStringLiteral("albumname_key")).isValid());
        QVERIFY(MainSettings::albumNameToRestore(defaults));
        QVERIFY(!QFile::exists(defaults.fileName()));
    }
};

QTEST_MAIN(ScreensSettingsTableTest)
#include "tst_screens_settings_table.moc"
