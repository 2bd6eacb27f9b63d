#include "ui/platform/Autoresize.h"

#include <QEvent>
#include <QPointer>

namespace ui::platform {

namespace {
class FillFilter : public QObject {
public:
    FillFilter(QWidget* child) : QObject(child), child(child)
    {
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
        } else if (object == watched && event->type() == QEvent::Resize) {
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
    if (child->findChild<FillFilter*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new FillFilter(child);
    }
}

}  // namespace ui::platform
