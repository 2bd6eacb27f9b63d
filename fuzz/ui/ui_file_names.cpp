// File names from outside (whatever the user's directories hold) through the file list's name
// handling: LoadFileViewController::sectionKey, the list's NameOrder (in the collation of one of
// the application's languages) and NativeHelpers::makeNewFileForSteganogram in a directory that
// already holds some of the names it may choose. The first input byte picks the language; the
// rest is names, two bytes a UTF-16 unit, separated by "/" (which no file name holds).
//
// NameOrder is private to the file list's source, which is compiled into this target for it.
#include "ui/screens/filelist/LoadFileViewController.cpp"

#include "encengine/textengine/NativeHelpers.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"
#include "fuzz/ui/UiFuzz.h"

#include <QLocale>

#include <filesystem>
#include <system_error>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ui::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const languages[] = {"en", "es", "hi", "ja", "ko", "pt", "ru", "th", "zh"};
    QLocale::setDefault(QLocale(QString::fromLatin1(languages[data[0] % 9])));
    const QString all = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1),
                                           static_cast<qsizetype>((size - 1) / 2));
    QStringList names = all.split(u'/', Qt::SkipEmptyParts);
    names.removeIf([](const QString& name) { return name.contains(QChar(0)); });

    for (const QString& name : names) {
        const QString key = ui::screens::LoadFileViewController::sectionKey(name);
        fuzz::require(!key.isEmpty(), "a name has a section key");
        // (Upper case may change the length: "\u00df" becomes "SS". A first character may be
        // long: leading Hangul jamo join into one however many follow.)
        bool start = false;
        for (qsizetype k = 1; k <= name.size() && !start; ++k) {
            const QString upper = name.left(k).toUpper();
            if (upper.size() > key.size()) break;
            start = upper == key;
        }
        fuzz::require(start, "the key is the name's start, upper-cased");
    }

    QStringList sorted = names;
    ui::screens::NameOrder().sort(sorted);
    QStringList same = names;
    same.sort();
    QStringList check = sorted;
    check.sort();
    fuzz::require(check == same, "the order keeps every name");
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const int c = collator.compare(sorted[i - 1], sorted[i]);
        fuzz::require(c < 0 || (c == 0 && !(sorted[i] < sorted[i - 1])), "the names are in order");
    }

    // A fresh name beside what the directory holds: the first names, and the steganogram names
    // made of the last one.
    if (names.isEmpty()) return 0;
    QDir dir(fuzz::ui::scratchDirectory());
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(entry);
    for (qsizetype i = 0; i + 1 < names.size() && i < 4; ++i)
        QFile(dir.filePath(names[i])).open(QIODevice::WriteOnly);
    const QString carrier = names.last();
    try {
        const std::filesystem::path made = encengine::NativeHelpers::makeNewFileForSteganogram(
            dir.path().toStdU16String(), carrier.toStdU16String());
        // (A name too long for the file system is free too: nothing can lie there, and the
        // write that follows says why it fails.)
        std::error_code status;
        fuzz::require(!std::filesystem::exists(std::filesystem::symlink_status(made, status)),
                      "the steganogram's name is free");
        fuzz::require(made.parent_path() == std::filesystem::path(dir.path().toStdU16String()),
                      "the steganogram lies in the directory");
    } catch (const encengine::Exception&) {
        // (A name read from a directory has no unpaired surrogate: undecodable bytes become
        // U+FFFD. One made here may, and has no path.)
        fuzz::require(!carrier.contains(u'.') || !fuzz::plainUtf8(carrier.toStdU16String()),
                      "only a name without a dot or without a UTF-8 form is refused");
    }
    return 0;
}
