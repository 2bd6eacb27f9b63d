/*
 * Sorts an engine message into a Kind by matching the part before its first "::" against three
 * fixed numeric codes, keeping the whole message as text; the string_view overload decodes UTF-8
 * and hands the result to the QString one.
 */
#include "ui/screens/services/EngineMessage.h"

#include <array>
#include <utility>

namespace ui::screens {

EngineMessage EngineMessage::read(const QString& message) {
    static constexpr std::array<std::pair<QLatin1String, Kind>, 3> codes{{
        {QLatin1String("1000"), Kind::IncompleteSteganogram},
        {QLatin1String("2000"), Kind::VerificationFailed},
        {QLatin1String("3000"), Kind::UnsupportedFormatVersion},
    }};
    EngineMessage out;
    out.text = message;
    out.detail = message;
    // The code is what comes before the first "::", or the whole message without one.
    const qsizetype separator = message.indexOf(QLatin1String("::"));
    const QStringView code =
        separator < 0 ? QStringView(message) : QStringView(message).left(separator);
    for (const auto& [known, kind] : codes) {
        if (code == known) {
            out.kind = kind;
            // "3000::4" gives UnsupportedFormatVersion with detail "4", and a bare "1000" gives an
            // empty detail; an unmatched code keeps the whole message as detail.
            out.detail = separator < 0 ? QString() : message.mid(separator + 2);
            break;
        }
    }
    return out;
}

EngineMessage EngineMessage::read(std::string_view message) {
    return read(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

}  // namespace ui::screens
