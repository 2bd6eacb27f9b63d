#pragma once
// Where a line of text may break, as a reader counts words, and a balanced break of a short
// centred text.
//
// The line breaker may break between any two characters of Chinese, Japanese and Korean, which
// cuts words: a Katakana word ("メー/ター"), a Korean word between its syllables, a short Kanji
// compound of Japanese, a Japanese word from the kana that end it. wordJoins names the places
// inside such words.

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace ui::platform {

// The positions i (0 < i < size) where the text must not break between i-1 and i because both
// belong to one word of Chinese, Japanese or Korean.
std::vector<qsizetype> wordJoins(const QString& text);

// The positions where a line may break (a line then starts at the position).
std::vector<qsizetype> lineBreakOpportunities(const QString& text);

// text in as few lines of at most width (in font) as it needs, the lines as even in length as
// those breaks allow, so that a centred text never leaves a word alone on its last line where
// a more even break exists. A word wider than width alone is broken where it must. The lines
// keep their characters; the spaces at the breaks are dropped.
QStringList balancedLines(const QString& text, const QFont& font, qreal width);

}  // namespace ui::platform
