#include "ui/screens/shared/CharacterCounter.h"

#include "ui/platform/TextView.h"

#include <QLabel>
#include <QPointer>
#include <QTextDocument>

namespace ui::screens {

void followCharacterCount(platform::TextView* area, QLabel* counter)
{
    if (area == nullptr || counter == nullptr) {
        return;
    }
    // The document's count holds the closing paragraph mark; without it, it is text().size()
    // (one unit per paragraph break), read without copying the text.
    QPointer<platform::TextView> source(area);
    const auto update = [source, counter] {
        if (source) {
            counter->setText(QString::number(source->document()->characterCount() - 1));
        }
    };
    QObject::connect(area, &QPlainTextEdit::textChanged, counter, update);
    update();
}

}  // namespace ui::screens
