#pragma once
// The screens' and dialogs' small shared toolbox: rounding numbers for display, trimming checks,
// HTML escaping of outside text, and the queued toasts.

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace ui::dialogs {

class CommonHelpers {
public:
    // The value rounded to the nearest integer, halves away from zero, in plain decimal digits
    // ("-3" for -2.5). NaN gives "0"; values beyond the 64-bit range saturate.
    static QString getAsRoundedString(double value);
    // Without leading and trailing white space and line breaks.
    static QString trimString(const QString& text);
    // Empty once white space and line breaks are trimmed (a null text is empty).
    static bool hasZeroTrimmedLength(const QString& text);
    // Outside text (file names, engine messages) made safe to put into a dialog's HTML.
    static QString htmlEscaped(const QString& text);
    // Every placeholder of text replaced by its value in one pass, so that a value holding
    // another placeholder (a file name "{1}.txt") stays as it is.
    static QString fillPlaceholders(const QString& text, const std::vector<std::pair<QString, QString>>& values);
    // The first character upper-cased by word capitalisation, the rest unchanged.
    static QString capitalizingFirstLetter(const QString& text);
    // The image scaled by factor with the Lanczos-3 resampler of extResizeVIWithScalingFactor; a
    // null image where that gives none.
    static QImage resizeImageLanczos(const QImage& image, double factor);

    // Queued toasts with their icons ("Cancel", "Info", "OK"); 2.5 s unless a duration is given,
    // and never shorter than the text's reading time.
    static void showErrorToast(const QString& text, double duration = 2.5);
    static void showInfoToast(const QString& text, double duration = 2.5);
    static void showOKToast(const QString& text, double duration = 2.5);
    static void showToastWithIcon(const QString& text, const QString& iconName, double duration);
    // How long a person needs to read text, in seconds.
    static double readingTime(const QString& text);
};

}  // namespace ui::dialogs
