// The window as the program starts it.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

VEILTEXT_SCENE("smoke")
{
    ctx.settle();
    ctx.shot();
}
