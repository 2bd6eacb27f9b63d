#include "ui/platform/Autoresize.h"

#include <QGridLayout>

namespace ui::platform {

namespace {
constexpr const char* layoutName = "_veiltext_fill_parent";
}

void fillParent(QWidget* child)
{
    QWidget* parent = child->parentWidget();
    if (parent == nullptr) {
        return;
    }
    // One zero-margin grid on the parent: every filling child sits in its one cell, so each takes
    // the parent's whole rect, and the parent's own size stays free.
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    if (grid == nullptr || grid->objectName() != QLatin1String(layoutName)) {
        if (parent->layout() != nullptr) {
            // A parent laid out by its own layout keeps it; the child takes its rect once.
            child->setGeometry(parent->rect());
            return;
        }
        grid = new QGridLayout(parent);
        grid->setObjectName(QLatin1String(layoutName));
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    if (grid->indexOf(child) < 0) {
        // Laid out while hidden too, so that a view shown later already has its frame (a layout
        // would place it only at the next turn of the event loop after show()).
        QSizePolicy policy = child->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        child->setSizePolicy(policy);
        grid->addWidget(child, 0, 0);
    }
    // Laid out now, not at the next turn of the event loop; from here on the grid follows every
    // resize of the parent as it happens.
    grid->activate();
    child->setGeometry(parent->rect());
}

}  // namespace ui::platform
