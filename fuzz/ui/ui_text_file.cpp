// A .txt file from outside through the main screen's loader, FirstViewController::readTextFile:
// the size bound, the UTF-8 check, the byte-order mark, the Windows line ends and the bound on the
// text areas, against what Qt's own decoder makes of the same bytes.
#include "ui/screens/main/FirstViewController.h"

#include "fuzz/FuzzInput.h"
#include "fuzz/ui/UiFuzz.h"

#include <QStringDecoder>

using ui::screens::FirstViewController;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ui::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ui::scratchFile(QStringLiteral("text.txt"), data, size);
    const FirstViewController::TextFileContents contents = FirstViewController::readTextFile(path);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString expected = decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (decoder.hasError()) {
        fuzz::require(!contents.text, "a file that is no UTF-8 is refused");
        return 0;
    }
    if (expected.startsWith(QChar(0xFEFF))) expected.remove(0, 1);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (contents.tooLarge) {
        fuzz::require(!contents.text, "a text too large is not given");
        return 0;
    }
    fuzz::require(contents.text && *contents.text == expected, "the text is the file's");
    return 0;
}
