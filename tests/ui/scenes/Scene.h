#pragma once
// Scenes for screenshots: each sets the real window up in some state and takes pictures of it.
// They run in ui-scenes under Xvfb (scripts/screenshot); the pictures are for a person to look at.

#include "ui/platform/Clock.h"

#include <QString>

class QWidget;

#include <functional>

namespace ui::scenes {

class SceneContext {
public:
    // Moves the stepping clock on (milliseconds): animations and timers advance exactly.
    virtual void advance(double ms) = 0;
    // Runs the clock until nothing moves any more.
    virtual void settle() = 0;
    // Saves the screen as <scene>[-suffix].png.
    virtual void shot(const QString& suffix = QString()) = 0;
    // Saves a window of its own (a file dialog) as <scene>[-suffix].png.
    virtual void shotOf(QWidget* window, const QString& suffix = QString()) = 0;
    // Resizes the window (logical pixels).
    virtual void resize(int width, int height) = 0;
    // The scene's own folder for documents, pictures and settings.
    virtual QString root() const = 0;
    virtual ~SceneContext() = default;
};

using SceneFunction = std::function<void(SceneContext&)>;

struct SceneRegistrar {
    SceneRegistrar(const char* name, SceneFunction function);
};

}  // namespace ui::scenes

#define VEILTEXT_SCENE_CAT2(a, b) a##b
#define VEILTEXT_SCENE_CAT(a, b) VEILTEXT_SCENE_CAT2(a, b)
// VEILTEXT_SCENE("name") { ... uses ctx ... }
#define VEILTEXT_SCENE(name)                                                                       \
    static void VEILTEXT_SCENE_CAT(veiltextScene, __LINE__)(::ui::scenes::SceneContext & ctx);    \
    static const ::ui::scenes::SceneRegistrar VEILTEXT_SCENE_CAT(veiltextSceneRegistrar, __LINE__)( \
        name, VEILTEXT_SCENE_CAT(veiltextScene, __LINE__));                                        \
    static void VEILTEXT_SCENE_CAT(veiltextScene, __LINE__)(::ui::scenes::SceneContext & ctx)
