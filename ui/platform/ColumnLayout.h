#pragma once
// A vertical layout that keeps its rows in the centred column of a wide window: it lays them out
// as a QVBoxLayout would in the middle widestColumn pixels of its rectangle (its margins inside
// that), and as one over the whole rectangle where it is no wider.

#include <QVBoxLayout>

namespace ui::platform {

class ColumnLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect& rect) override;
};

}  // namespace ui::platform
