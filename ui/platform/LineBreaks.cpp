#include "ui/platform/LineBreaks.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace ui::platform {

namespace {

enum class Run { Other, Katakana, Kanji, Hiragana, Hangul };

Run runOf(char32_t c)
{
    if ((c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) {
        return Run::Katakana;
    }
    if ((c >= 0x3041 && c <= 0x309F) && c != 0x3001 && c != 0x3002) {
        return Run::Hiragana;
    }
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) {
        return Run::Kanji;
    }
    if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF)) {
        return Run::Hangul;
    }
    return Run::Other;
}

// The width of a line as drawn: without the spaces at its ends.
qreal lineWidth(const QFontMetricsF& metrics, const QString& text, qsizetype from, qsizetype to)
{
    return metrics.horizontalAdvance(text.mid(from, to - from).trimmed());
}

// A piece wider than width on its own, broken where it must (anywhere).
QStringList hardBreaks(const QString& piece, const QFont& font, qreal width)
{
    QTextLayout layout(piece, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << piece.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

std::vector<qsizetype> wordJoins(const QString& text)
{
    std::vector<Run> runs;
    bool kana = false;
    for (const QChar c : text) {
        runs.push_back(runOf(c.unicode()));
        kana = kana || runs.back() == Run::Katakana || runs.back() == Run::Hiragana;
    }
    std::vector<qsizetype> joins;
    const qsizetype n = text.size();
    for (qsizetype i = 1; i < n; ++i) {
        const Run before = runs[static_cast<std::size_t>(i - 1)];
        const Run here = runs[static_cast<std::size_t>(i)];
        bool join = false;
        if (here == before && (here == Run::Katakana || here == Run::Hangul)) {
            join = true;
        } else if (kana && here == Run::Kanji && before == Run::Kanji) {
            // A Japanese compound of up to four Kanji stays together.
            qsizetype start = i - 1;
            while (start > 0 && runs[static_cast<std::size_t>(start - 1)] == Run::Kanji) {
                --start;
            }
            qsizetype end = i;
            while (end + 1 < n && runs[static_cast<std::size_t>(end + 1)] == Run::Kanji) {
                ++end;
            }
            join = end - start + 1 <= 4;
        } else if (here == Run::Hiragana && (before == Run::Kanji || before == Run::Katakana || before == Run::Hiragana)) {
            // Kana endings and particles stay with the word they follow, up to three of them.
            qsizetype start = i;
            while (start > 0 && runs[static_cast<std::size_t>(start - 1)] == Run::Hiragana) {
                --start;
            }
            join = i - start < 3 && start > 0;
        }
        if (join) {
            joins.push_back(i);
        }
    }
    return joins;
}

std::vector<qsizetype> lineBreakOpportunities(const QString& text)
{
    std::vector<qsizetype> places;
    const std::vector<qsizetype> joins = wordJoins(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        if (!std::binary_search(joins.begin(), joins.end(), at)) {
            places.push_back(at);
        }
    }
    return places;
}

QStringList balancedLines(const QString& text, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    if (text.isEmpty() || width <= 0 || metrics.horizontalAdvance(text) <= width) {
        return {text};
    }
    // The pieces between the places to break; a line is a run of whole pieces.
    std::vector<qsizetype> cuts{0};
    for (qsizetype at : lineBreakOpportunities(text)) {
        cuts.push_back(at);
    }
    cuts.push_back(text.size());
    const std::size_t pieces = cuts.size() - 1;
    // best[j][i]: the widest line of the most even way to set the first i pieces in j lines
    // (every line within width); lines[..] the fewest lines that can hold them all.
    constexpr qreal none = std::numeric_limits<qreal>::infinity();
    std::vector<std::vector<qreal>> best(pieces + 1, std::vector<qreal>(pieces + 1, none));
    std::vector<std::vector<std::size_t>> from(pieces + 1, std::vector<std::size_t>(pieces + 1, 0));
    best[0][0] = 0;
    std::size_t fewest = 0;
    for (std::size_t lines = 1; lines <= pieces && fewest == 0; ++lines) {
        for (std::size_t i = 1; i <= pieces; ++i) {
            for (std::size_t k = lines - 1; k < i; ++k) {
                if (best[lines - 1][k] == none) {
                    continue;
                }
                const qreal w = lineWidth(metrics, text, cuts[k], cuts[i]);
                if (w > width) {
                    continue;
                }
                const qreal widest = std::max(best[lines - 1][k], w);
                if (widest < best[lines][i]) {
                    best[lines][i] = widest;
                    from[lines][i] = k;
                }
            }
        }
        if (best[lines][pieces] != none) {
            fewest = lines;
        }
    }
    if (fewest == 0) {
        // Some piece is wider than the line: break as the text layout does, then each line
        // that is still too wide where it must.
        QStringList lines;
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
            lines << (metrics.horizontalAdvance(piece) > width ? hardBreaks(piece, font, width) : QStringList{piece});
        }
        layout.endLayout();
        return lines;
    }
    QStringList lines;
    for (std::size_t lines_left = fewest, i = pieces; lines_left > 0; --lines_left) {
        const std::size_t k = from[lines_left][i];
        lines.prepend(text.mid(cuts[k], cuts[i] - cuts[k]).trimmed());
        i = k;
    }
    return lines;
}

}  // namespace ui::platform
