#pragma once
// The screens' own toast (not queued): a notice of a type (1 error, 2 information, 3 warning,
// other values confirmation) shown over everything for a few seconds.

#include <QString>
#include <QWidget>

#include <optional>

namespace ui::screens {

void showScreenToast(QWidget* view, const QString& text, int type, std::optional<float> seconds = std::nullopt);

}  // namespace ui::screens
