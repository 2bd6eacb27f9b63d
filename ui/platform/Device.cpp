/*
 * Reads the idiom from an atomic test override, falling back to phone, and judges dark style from
 * the application palette's window colour.
 */
#include "ui/platform/Device.h"

#include <QGuiApplication>
#include <QPalette>

#include <atomic>

namespace ui::platform {

namespace {
// A sentinel outside the raw idiom values, so any idiom a test stores, even -1, reads back as set.
constexpr int noOverride = -1000;  // not a raw idiom value (unspecified is -1)
std::atomic<int> idiomOverride{noOverride};
}  // namespace

int Device::userInterfaceIdiom()
{
    const int idiom = idiomOverride.load();
    return idiom == noOverride ? phoneIdiom : idiom;
}

void Device::setIdiomForTesting(int idiom)
{
    idiomOverride.store(idiom);
}

void Device::clearIdiomForTesting()
{
    idiomOverride.store(noOverride);
}

bool Device::isDarkStyle()
{
    if (qGuiApp == nullptr) {
        return false;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace ui::platform
