// A file's size as the file list and the picture picker write it: bytes below 1024, then units of
// 1024 with two decimals, the unit chosen before rounding, ties to even, the decimal point and the
// grouping of the language (grouped only where it groups four-digit numbers), ASCII digits.

#include "ui/platform/FileSize.h"

#include <QLocale>
#include <QTest>

#include <cstdint>

using ui::platform::formattedFileSize;

// Each row of sizes_data gives a size, a locale and the expected text, and sizes() compares
// formattedFileSize(size, locale) with that text.
class PlatformFileSizeTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("written");
        const QLocale en(QLocale::English);
        const QLocale ru(QLocale::Russian);
        const QLocale de(QLocale::German);
        const QLocale es(QLocale::Spanish);
        const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
        const QLocale hi(QLocale::Hindi);
        const QLocale th(QLocale::Thai);
        QTest::newRow("nothing") << qint64(0) << en << "0 B";
        QTest::newRow("one byte") << qint64(1) << ru << "1 B";
        QTest::newRow("999 bytes") << qint64(999) << de << "999 B";
        QTest::newRow("1000 bytes, not grouped") << qint64(1000) << en << "1000 B";
        QTest::newRow("1023 bytes, the last in bytes") << qint64(1023) << de << "1023 B";
        // A negative size is below 1024, so it stays in bytes with its sign.
        QTest::newRow("below nothing") << qint64(-5) << en << "-5 B";
        QTest::newRow("1024 bytes, the first kB") << qint64(1024) << en << "1.00 kB";
        QTest::newRow("a decimal comma") << qint64(1024) << ru << "1,00 kB";
        QTest::newRow("1536") << qint64(1536) << es << "1,50 kB";
        // 1152 / 1024 = 1.125 exactly, a tie between 1.12 and 1.13, and it rounds to the even
        // 1.12; in the next row 1408 / 1024 = 1.375 rounds to the even 1.38.
        QTest::newRow("a tie rounds to even, down") << qint64(1152) << en << "1.12 kB";
        QTest::newRow("a tie rounds to even, up") << qint64(1408) << en << "1.38 kB";
        // Hindi and Thai must still give ASCII digits and a point: 677 * 1024 is exactly 677.00
        // kB, and 1023990 / 1024 = 999.990... gives 999.99.
        QTest::newRow("677 kB") << qint64(677 * 1024) << hi << "677.00 kB";
        QTest::newRow("999.99 kB") << qint64(1023990) << th << "999.99 kB";
        // 1048575 is one byte below 1048576, so kB is chosen; 1048575 / 1024 = 1023.999... then
        // rounds to 1024.00 and stays in kB instead of becoming 1.00 MB.
        QTest::newRow("the unit before rounding, grouped") << qint64(1048575) << en << "1,024.00 kB";
        QTest::newRow("the unit before rounding, German") << qint64(1048575) << de << "1.024,00 kB";
        QTest::newRow("the unit before rounding, Brazilian") << qint64(1048575) << pt << "1.024,00 kB";
        // Russian groups with a no-break space (U+00A0), not an ASCII blank, so the expected text
        // is spelled with that escape.
        QTest::newRow("the unit before rounding, Russian")
            << qint64(1048575) << ru << QStringLiteral("1\u00A0024,00 kB");
        // Spanish leaves four-digit numbers ungrouped, so 1024,00 has no separator.
        QTest::newRow("Spanish groups no four digits") << qint64(1048575) << es << "1024,00 kB";
        QTest::newRow("1 MB") << qint64(1048576) << en << "1.00 MB";
        // 1000 MiB plus 512 KiB is 1000.5 MiB exactly, written with its thousands grouped.
        QTest::newRow("1000.5 MB") << qint64(1000LL * 1024 * 1024 + 512LL * 1024) << en << "1,000.50 MB";
        QTest::newRow("1000.5 MB in German") << qint64(1000LL * 1024 * 1024 + 512LL * 1024) << de << "1.000,50 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << ru << "1,00 GB";
        QTest::newRow("1 TB") << qint64(1099511627776) << en << "1.00 TB";
        QTest::newRow("1 PB") << qint64(1125899906842624) << en << "1.00 PB";
        QTest::newRow("1 EB") << qint64(1152921504606846976) << en << "1.00 EB";
        // INT64_MAX is 2^63 - 1 bytes, one byte short of 8 EiB (2^63), so 7.99999... EB rounds to
        // 8,00.
        QTest::newRow("the largest, in EB") << qint64(INT64_MAX) << de << "8,00 EB";
    }
    void sizes()
    {
        QFETCH(qint64, size);
        QFETCH(QLocale, locale);
        QFETCH(QString, written);
        QCOMPARE(formattedFileSize(size, locale), written);
    }
};

QTEST_GUILESS_MAIN(PlatformFileSizeTest)
#include "tst_platform_filesize.moc"
