#pragma once
// A file's size as the program writes it, in the file list's detail lines and the picture
// picker's size column alike.

#include <QLocale>
#include <QString>

namespace ui::platform {

// Bytes below 1024 ("512 B"), else kB, MB, GB, TB, PB or EB of 1024 with two decimals: the unit
// is chosen before rounding (1048575 bytes are "1024.00 kB"), a tie of the exact binary value
// rounds to even (1152 bytes are "1.12 kB"). The decimal point and the digit grouping are the
// locale's, grouped only where the locale groups four-digit numbers; the digits and the units
// are the same in every language.
QString formattedFileSize(qint64 size, const QLocale& locale);

}  // namespace ui::platform
