#pragma once
// The user defaults: a small key-value store of settings in an INI file. Every write goes to the
// file at once and then posts NotificationCenter::userDefaultsDidChange (these defaults and the
// key written), on the writing thread; each observer has it on its own thread. Calls may come
// from any thread.
//
// A write the file does not take (the file is a folder, its folder cannot be made or written) is
// kept in memory for the rest of the run: what it wrote is in force all the same, it is written
// with the next write that succeeds, and it posts the change notice as any write does. The first
// failed write after a success (or after the start) also posts
// NotificationCenter::userDefaultsWriteDidFail (the key and the file), once, so that a screen
// says so once rather than at every write; its observers show it later, never inside the write.
//
// Strings are stored unchanged; numbers and booleans are stored as their text (booleans as "1" and
// "0"), so a value reads back the same after the program starts again, and every reader sees the
// same thing whether or not the file was re-read meanwhile. An empty key names nothing: reads give
// nothing, writes are ignored.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <mutex>

namespace ui::platform {

class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Defaults kept in the INI file at iniPath.
    explicit UserDefaults(QString iniPath);

    // The application's defaults, in Paths::settingsFile(). The file is looked up again on every
    // call, so the shared instance follows a change of VEILTEXT_ROOT.
    static UserDefaults& standard();

    QString fileName() const;

    // The stored value; an invalid QVariant when the key is absent.
    QVariant objectForKey(const QString& key) const;
    // The stored text, numbers and booleans included; a null string when the key is absent or
    // holds something else (a list, bytes).
    QString stringForKey(const QString& key) const;
    // integerFromText / boolFromText of stringForKey (0 and false when absent).
    qint64 integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;

    // An invalid value removes the key.
    void setObject(const QString& key, const QVariant& value);
    void setInteger(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void removeObject(const QString& key);

    // Writes whatever is pending to the file (the writes it did not take before); true when the
    // file is up to date.
    bool synchronize();

    // The text conversions of the stored values. Both skip leading blanks (spaces, tabs and other
    // space separators) and one sign. integerFromText then reads decimal digits up to the first
    // other character ("12abc" gives 12, "x1" and "" give 0), saturating at the 64-bit limits.
    // boolFromText then skips zeros and is true when the next character is Y, y, T, t or 1-9
    // ("007" and "-1" are true, "0" and "no" false).
    static qint64 integerFromText(QStringView text);
    static bool boolFromText(QStringView text);

private:
    // The writes a file did not take: the stored form by key, an invalid value for a removal.
    using Unsaved = QMap<QString, QVariant>;

    void follow(const QString& iniPath);
    // Stores value (invalid: removes the key), writes the file, posts the notice (and the
    // failure's, when writes start failing).
    void write(const QString& key, const QVariant& value);
    // Writes what the file has not taken yet, with the lock held; true when the file took it.
    bool writeUnsaved();

    mutable std::mutex lock;
    QString path;
    // By file: the shared defaults follow VEILTEXT_ROOT, and one file's values never stand in
    // for another's.
    QHash<QString, Unsaved> unsaved;
    // Files whose failure has been reported since their last successful write.
    QSet<QString> failing;
};

}  // namespace ui::platform
