#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "lib/options.h"
#include "runner/error.h"

#include <raylib.h>
#include <string>

namespace {
// The last camera given to camera.set: conversions keep using it after the
// frame ends, since a click is read before the next frame sets the camera.
Camera2D current{{0, 0}, {0, 0}, 0, 1};
bool active = false;

::Vector2 pointOption(Environment* options, const char* key) {
    const Value* v = optionVector2(options, "camera", key);
    return v ? ::Vector2{narrow(v->x()), narrow(v->y())} : ::Vector2{0, 0};
}

const Value& pointArg(Args args, const char* message) {
    if (args.empty() || !args[0].is(ValueType::Vector2)) error(message);
    return args[0];
}
} // namespace

Value cameraSet(Args args) {
    if (args.empty()) error("camera.set needs a table of options");
    requireWindow();
    if (!args[0].is(ValueType::Table)) error("camera.set needs a table of options");
    Environment* options = args[0].env();
    Camera2D camera;
    camera.target = pointOption(options, "target");
    camera.offset = pointOption(options, "offset");
    camera.rotation = narrow(optionNumber(options, "camera", "rotation", 0.0));
    double zoom = optionNumber(options, "camera", "zoom", 1.0);
    // A zoom of 0 folds the world into a point nothing can be converted back from.
    if (!(zoom > 0.0)) error("camera zoom must be above 0");
    camera.zoom = narrow(zoom);
    if (active) EndMode2D();
    current = camera;
    BeginMode2D(current);
    active = true;
    return Value();
}

Value cameraReset(Args) {
    if (active && raylibState.initialized && IsWindowReady()) EndMode2D();
    active = false;
    return Value();
}

Value cameraToWorld(Args args) {
    const Value& p = pointArg(args, "camera.toWorld needs a Vector2");
    ::Vector2 world = GetScreenToWorld2D({narrow(p.x()), narrow(p.y())}, current);
    return Value::vector2(world.x, world.y);
}

Value cameraToScreen(Args args) {
    const Value& p = pointArg(args, "camera.toScreen needs a Vector2");
    ::Vector2 screen = GetWorldToScreen2D({narrow(p.x()), narrow(p.y())}, current);
    return Value::vector2(screen.x, screen.y);
}

void endCameraForFrame() {
    active = false;
}
