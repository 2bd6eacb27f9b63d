// The main screen's steganogram flows.

#include "ui/screens/FirstViewController.h"

namespace ui::screens {

void FirstViewController::openSteganography()
{
    qWarning("veiltext: steganography is not wired yet");
}

bool FirstViewController::makeSteganogramFromFile(const QString&)
{
    return true;
}

bool FirstViewController::readSteganogramFromFile(const QString&)
{
    return true;
}

void FirstViewController::steganogramFileNameEntered(const QString&)
{
}

}  // namespace ui::screens
