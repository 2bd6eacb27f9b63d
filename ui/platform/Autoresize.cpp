#include "ui/platform/Autoresize.h"

#include <QEvent>
#include <QPointer>

namespace ui::platform {

namespace {
// Found among the child's objects by name (it has no meta-object of its own to be found by type).
constexpr const char* name = "_veiltext_fill_parent";

class FillFilter : public QObject {
public:
    FillFilter(QWidget* child) : QObject(child), child(child)
    {
        setObjectName(QLatin1String(name));
        if (QWidget* parent = child->parentWidget()) {
            watched = parent;
            parent->installEventFilter(this);
            child->setGeometry(parent->rect());
        }
        child->installEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == child && event->type() == QEvent::ParentChange) {
            if (watched) {
                watched->removeEventFilter(this);
            }
            watched = child->parentWidget();
            if (watched) {
                watched->installEventFilter(this);
                child->setGeometry(watched->rect());
            }
        } else if (object == child && event->type() == QEvent::Show && watched) {
            child->setGeometry(watched->rect());
        } else if (object == watched && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            // A size set while hidden arrives as a resize only when the parent is shown.
            child->setGeometry(watched->rect());
        }
        return false;
    }

private:
    QWidget* child;
    QPointer<QWidget> watched;
};
}  // namespace

void fillParent(QWidget* child)
{
    if (child->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly) == nullptr) {
        new FillFilter(child);
    }
}

}  // namespace ui::platform
