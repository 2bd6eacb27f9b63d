#pragma once
// The desktop's keys for acts the main screen already has: the platform's Quit key (Ctrl+Q on
// Linux desktops) closes the window as its close button does, and its Help key (F1) opens the
// help page as the tool bar's Help does. They belong to the main screen's view, so while any
// surface lies over the main screen (a screen it presented, a dialog, an alert, an action sheet,
// the lock screen or the privacy cover) the presenter keeps them from it, as it keeps every key.

#include <QKeySequence>
#include <QList>

#include <functional>

class QWidget;

namespace ui::screens {

// The keys: the platform's, else Ctrl+Q and F1.
QList<QKeySequence> quitKeys();
QList<QKeySequence> helpKeys();

// Gives mainView the two keys; openHelp opens the help page.
void installDesktopKeys(QWidget* mainView, std::function<void()> openHelp);

}  // namespace ui::screens
