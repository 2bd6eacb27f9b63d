#include "ui/screens/shared/FlexRow.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace ui::screens {

namespace {

// A control whose minimum and maximum widths are equal counts as fixed; neededWidth and
// wantedWidth both return that width unchanged.
bool isFixedWidth(const QWidget* widget)
{
    return widget->minimumWidth() == widget->maximumWidth();
}

// The size hint clamped between need and the maximum width; the max keeps clamp's upper bound from
// falling below need. Example: need 60, hint 90, maximum 80 gives 80; with maximum 50 it gives 60.
int wantedWidth(QWidget* widget, int need)
{
    if (isFixedWidth(widget)) {
        return widget->minimumWidth();
    }
    return std::clamp(widget->sizeHint().width(), need, std::max(need, widget->maximumWidth()));
}

}  // namespace

// shownOn skips a hidden widget unless its policy retains size, so with this set the row is laid
// out as if the widget were shown.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

FlexRow::FlexRow(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // Spacing is added only between widgets, in gaps and setGeometry alike, never for a spacer on
    // its own.
    setSpacing(6);
}

FlexRow::~FlexRow()
{
    // The items came from addWidget, addStretch or addItem; any not handed back by takeAt are
    // deleted here.
    for (const Entry& entry : std::as_const(entries)) {
        delete entry.item;
    }
}

void FlexRow::addWidget(QWidget* widget, int stretch, int wrappedLine)
{
    // Reparents the widget to the layout's parent widget, as QLayout requires of child widgets.
    addChildWidget(widget);
    // A negative stretch becomes 0, which keeps the control out of share's stretch pool.
    entries.append({new QWidgetItem(widget), std::max(0, stretch), wrappedLine});
    invalidate();
}

void FlexRow::addStretch(int stretch, int wrappedLine)
{
    // A spacer has no widget, so it adds nothing to needs or gaps; its stretch is at least 1, so
    // share always puts it in the stretch pool.
    entries.append({new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), std::max(1, stretch),
                    wrappedLine});
    invalidate();
}

void FlexRow::setLineHeight(int height)
{
    rowHeight = height;
    invalidate();
}

void FlexRow::setMaximumRowWidth(int width)
{
    // A negative width becomes 0, which rowWidth reads as no limit.
    widest = std::max(0, width);
    invalidate();
}

void FlexRow::addItem(QLayoutItem* item)
{
    // Items added through QLayout's generic path get no stretch and go on the first line.
    entries.append({item, 0, 0});
    invalidate();
}

int FlexRow::count() const
{
    return static_cast<int>(entries.size());
}

QLayoutItem* FlexRow::itemAt(int index) const
{
    return index >= 0 && index < entries.size() ? entries[index].item : nullptr;
}

QLayoutItem* FlexRow::takeAt(int index)
{
    if (index < 0 || index >= entries.size()) {
        return nullptr;
    }
    // The item is not deleted; under QLayout's takeAt contract the caller now owns it.
    QLayoutItem* item = entries.takeAt(index).item;
    invalidate();
    return item;
}

// Precedence: fixed width, then a declared neededWidth property, then a nonzero minimum width,
// then the minimum size hint; the property and hint paths never go below the minimum width.
// Example: property 50 with minimum 70 gives 70.
int FlexRow::neededWidth(QWidget* widget)
{
    if (isFixedWidth(widget)) {
        return widget->minimumWidth();
    }
    int need = 0;
    // Buttons and labels that shrink their titles to fit say how narrow they may go.
    if (const QVariant declared = widget->property("neededWidth"); declared.isValid()) {
        need = declared.toInt();
    } else if (widget->minimumWidth() > 0) {
        // Set for its title: that is what it needs.
        return widget->minimumWidth();
    } else {
        need = widget->minimumSizeHint().width();
    }
    return std::max(need, widget->minimumWidth());
}

// Returns pointers into entries, valid only until entries changes. Unwrapped, every shown entry
// comes back whatever its line; wrapped, only those of that line.
QList<const FlexRow::Entry*> FlexRow::shownOn(int line, bool wrapped) const
{
    QList<const Entry*> shown;
    for (const Entry& entry : entries) {
        // A hidden control takes no room, unless it keeps its place for when it shows.
        if (const QWidget* widget = entry.item->widget();
            widget != nullptr && widget->isHidden() && !widget->sizePolicy().retainSizeWhenHidden()) {
            continue;
        }
        if (!wrapped || entry.line == line) {
            shown.append(&entry);
        }
    }
    return shown;
}

// Example: three controls and one spacer at spacing 6 give 12.
int FlexRow::gaps(const QList<const Entry*>& list) const
{
    // Spacing between controls; spare room takes none of its own.
    const auto controls = std::count_if(list.begin(), list.end(), [](const Entry* e) { return e->item->widget() != nullptr; });
    return spacing() * std::max<int>(0, static_cast<int>(controls) - 1);
}

// Spacers add no need; with the gaps included, the sum is the least width the list fills without
// shrinking any title.
int FlexRow::needs(const QList<const Entry*>& list) const
{
    int total = 0;
    for (const Entry* entry : list) {
        if (QWidget* widget = entry->item->widget()) {
            total += neededWidth(widget);
        }
    }
    return total + gaps(list);
}

int FlexRow::rowWidth(int width) const
{
    // setGeometry centres the capped width inside the wider room.
    return widest > 0 ? std::min(width, widest) : width;
}

bool FlexRow::wrapsAt(int width) const
{
    const bool breakable = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.line > 0; });
    return breakable && needs(shownOn(0, false)) > rowWidth(width);
}

// Each control starts at its need; if the needs exceed the room all are scaled down alike,
// otherwise each grows towards its wanted width and the rest is split among the stretching
// entries.
QList<int> FlexRow::share(const QList<const Entry*>& list, int width) const
{
    const int n = static_cast<int>(list.size());
    QList<int> widths(n, 0);
    QList<int> wants(n, 0);
    // The room excludes the gaps, so a very small width can make it negative.
    const int room = width - gaps(list);
    int needed = 0;
    for (int i = 0; i < n; ++i) {
        if (QWidget* widget = list[i]->item->widget()) {
            widths[i] = neededWidth(widget);
            wants[i] = wantedWidth(widget, widths[i]);
        }
        needed += widths[i];
    }
    if (needed > room) {
        // Too narrow even for the needs: all shrink alike (the titles are cut).
        for (int i = 0; i < n; ++i) {
            // Example: needs 60 and 40 in room 80 give 48 and 32; a negative room counts as 0,
            // giving every entry 0. The 64-bit product keeps the multiplication from overflowing.
            widths[i] = needed > 0 ? static_cast<int>(static_cast<long long>(widths[i]) * std::max(0, room) / needed) : 0;
        }
        return widths;
    }
    int spare = room - needed;
    // Every control grows towards what it would like, in proportion to what it lacks; only the
    // room beyond what all would like goes by stretch. (Titles that share one size are drawn
    // largest when each one's room follows its length.)
    int lacking = 0;
    for (int i = 0; i < n; ++i) {
        lacking += wants[i] - widths[i];
    }
    if (lacking > 0) {
        // Example: spare 30 and lacks 20 and 40 (60 in all) give 10 and 20; pixels lost to integer
        // division stay in spare for the stretch stage.
        const int given = std::min(spare, lacking);
        int handed = 0;
        for (int i = 0; i < n; ++i) {
            if (wants[i] > widths[i]) {
                const int part = static_cast<int>(static_cast<long long>(wants[i] - widths[i]) * given / lacking);
                widths[i] += part;
                handed += part;
            }
        }
        spare -= handed;
    }
    // The stretching ones share the rest by their stretch, none below its need: those whose share
    // would be too small keep their need and the others divide what remains.
    QList<int> open;
    // The pool is the spare room plus the current widths of the stretching entries, so their
    // widths are shared out again from scratch.
    int pool = spare;
    for (int i = 0; i < n; ++i) {
        if (list[i]->stretch > 0) {
            open.append(i);
            pool += widths[i];
        }
    }
    if (open.isEmpty()) {
        return widths;
    }
    // Drops the first stretching entry whose share would fall below its current width, taking that
    // width out of the pool, until none drops. Example: pool 100, stretches 1 and 3, widths 40 and
    // 10: the first's share 25 is under 40, so it keeps 40 and the second gets 60.
    for (bool changed = true; changed;) {
        changed = false;
        const int stretch = std::accumulate(open.begin(), open.end(), 0, [&](int s, int i) { return s + list[i]->stretch; });
        for (qsizetype k = 0; k < open.size(); ++k) {
            const int i = open[k];
            if (static_cast<long long>(pool) * list[i]->stretch / stretch < widths[i]) {
                pool -= widths[i];
                open.removeAt(k);
                changed = true;
                break;
            }
        }
    }
    const int stretch = std::accumulate(open.begin(), open.end(), 0, [&](int s, int i) { return s + list[i]->stretch; });
    int handed = 0;
    for (qsizetype k = 0; k < open.size(); ++k) {
        const int i = open[k];
        // The last entry takes the remainder, so rounding loses no pixel and the stretching widths
        // add up exactly to the pool.
        widths[i] = k + 1 == open.size() ? pool - handed
                                         : static_cast<int>(static_cast<long long>(pool) * list[i]->stretch / stretch);
        handed += widths[i];
    }
    return widths;
}

QSize FlexRow::sizeHint() const
{
    const QList<const Entry*> shown = shownOn(0, false);
    // The preferred width is the wanted widths of all shown controls on one line plus the gaps;
    // wrapping plays no part in it.
    int w = gaps(shown);
    for (const Entry* entry : shown) {
        if (QWidget* widget = entry->item->widget()) {
            w += wantedWidth(widget, neededWidth(widget));
        }
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), rowHeight + m.top() + m.bottom()};
}

QSize FlexRow::minimumSize() const
{
    const bool breakable = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.line > 0; });
    // A breakable row must fit the wider of its two lines' needs; an unbreakable one needs all
    // shown controls on one line.
    const int w = breakable ? std::max(needs(shownOn(0, true)), needs(shownOn(1, true))) : needs(shownOn(0, false));
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), rowHeight + m.top() + m.bottom()};
}

int FlexRow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Wrapping is judged on the width inside the margins. Example: line height 40, spacing 6 and
    // no margins give 86 when wrapped, 40 otherwise.
    const int lines = wrapsAt(width - m.left() - m.right()) ? 2 : 1;
    return lines * rowHeight + (lines - 1) * spacing() + m.top() + m.bottom();
}

void FlexRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int width = rowWidth(inner.width());
    // Half the room beyond the capped width goes on each side. Example: inner width 500 capped at
    // 400 starts the row 50 pixels in.
    const int left = inner.left() + (inner.width() - width) / 2;
    const bool wrapped = wrapsAt(inner.width());
    int y = inner.top();
    // Each line gets its own share over the same capped width, so the two lines are sized
    // independently.
    for (int line = 0; line < (wrapped ? 2 : 1); ++line) {
        const QList<const Entry*> list = shownOn(line, wrapped);
        const QList<int> widths = share(list, width);
        int x = left;
        bool afterControl = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QLayoutItem* item = list[i]->item;
            const bool control = item->widget() != nullptr;
            // Spacing goes only before a control that follows another control, matching the count
            // in gaps.
            if (control && afterControl) {
                x += spacing();
            }
            // An item whose maximum height is below the line height is centred vertically in the
            // line.
            const int h = std::min(rowHeight, item->maximumSize().height());
            item->setGeometry(QRect(x, y + (rowHeight - h) / 2, widths[i], h));
            x += widths[i];
            afterControl = afterControl || control;
        }
        // The line height plus the spacing per line matches heightForWidth's total for two lines.
        y += rowHeight + spacing();
    }
}

}  // namespace ui::screens
