/*
 * Builds the scripts' starting names in one pass over three fixed tables: plain global natives,
 * namespace tables each filled with its own natives, and short `raylib` aliases for names already
 * defined. Every native goes through nativeValue, which decides whether its numeric way rides
 * along. setupGlobals defines globals first, then namespaces, then `args`, and builds `raylib`
 * last, because each of its entries is read back from the scope by its long name. The `args` table
 * comes from the words recorded by setProgramArguments, so that call has to come before
 * setupGlobals.
 */
#include "lib/registry.h"
#include "audio/audio.h"
#include "game/animation.h"
#include "game/collision.h"
#include "game/vectors.h"
#include "gfx/camera.h"
#include "gfx/color.h"
#include "gfx/draw.h"
#include "gfx/fonts.h"
#include "gfx/gamepad.h"
#include "gfx/images.h"
#include "gfx/input.h"
#include "gfx/keys.h"
#include "gfx/window.h"
#include "lib/collections.h"
#include "lib/core.h"
#include "lib/json.h"
#include "lib/lists.h"
#include "lib/modules.h"
#include "lib/program.h"
#include "lib/services.h"
#include "lib/text_format.h"

namespace {
// One namespace global, such as `camera`: the name it is defined under, and its members, which
// become keys of a new table in the order they are listed.
struct Namespace {
    const char* name;
    std::initializer_list<NativeEntry> members;
};

// Every global native, family by family. A name whose native does not exist
// is simply absent.
const NativeEntry globals[] = {
    // core
    {"print", print},
    {"printnn", printnn},
    {"random", random},
    {"rand_float", rand_float},
    {"table", table},
    {"type", type},
    {"tostring", tostring},
    {"tonumber", tonumber},
    {"strlen", strlen},
    {"strupper", strupper},
    {"strlower", strlower},
    {"substr", substr},
    {"sqrt", sqrt, {sqrtWay, 1}},
    {"pow", pow, {powWay, 2}},
    {"floor", floor, {floorWay, 1}},
    {"ceil", ceil, {ceilWay, 1}},
    {"round", round, {roundWay, 1}},
    {"abs", abs, {absWay, 1}},
    {"sin", sin, {sinWay, 1}},
    {"cos", cos, {cosWay, 1}},
    {"min", min, {minWay, 2}},
    {"max", max, {maxWay, 2}},
    {"nand", nand},
    {"nor", nor},
    {"xnor", xnor},
    {"xor", xor_},
    {"input", input},
    {"sleep", sleep},
    {"wait", wait},
    // collections and strings
    {"push", push},
    {"pop", pop},
    {"split", split},
    {"trim", trim},
    {"replace", replace},
    {"repeat", repeat},
    {"keys", keys},
    {"range", range},
    {"join", join},
    // tables by a computed key, lists edited in the middle
    {"get", get},
    {"set", set},
    {"has", has},
    {"remove", removeKey},
    {"insert", insert},
    {"removeAt", removeAt},
    {"indexOf", indexOf},
    {"sort", sort},
    // searching and formatting text
    {"find", find},
    {"format", format},
    // the clock, the program's files and saves
    {"time", timeSinceStart},
    {"fps", fps},
    {"exists", exists},
    {"dataDir", dataDir},
    // json
    {"toJson", toJson},
    {"fromJson", fromJson},
    // modules and data files
    {"import", import},
    {"load", load},
    {"save", save},
    // window, drawing, input
    {"raylib_init", raylib_init},
    {"raylib_close", raylib_close},
    {"raylib_clear", raylib_clear},
    {"raylib_drawRect", raylib_drawRect},
    {"raylib_drawCircle", raylib_drawCircle},
    {"raylib_drawLine", raylib_drawLine},
    {"raylib_drawText", raylib_drawText},
    {"raylib_display", raylib_display},
    {"raylib_shouldClose", raylib_shouldClose},
    {"raylib_isKeyDown", raylib_isKeyDown},
    {"raylib_mousePos", raylib_mousePos},
    {"raylib_isMouseDown", raylib_isMouseDown},
    {"window_title", window_title},
    {"window_clear", window_clear},
    {"window_color", window_color},
    {"window_size", window_size},
    {"deltaTime", deltaTime},
    {"fillRect", fillRect},
    {"fillCircle", fillCircle},
    {"drawTriangle", drawTriangle},
    {"drawPoly", drawPoly},
    {"drawArc", drawArc},
    {"isKeyPressed", isKeyPressed},
    {"textWidth", textWidth},
    {"textHeight", textHeight},
    {"mouseWheelDelta", mouseWheelDelta},
    {"isKeyReleased", isKeyReleased},
    {"keyTyped", keyTyped},
    {"setExitKey", setExitKey},
    {"isMousePressed", isMousePressed},
    {"isMouseReleased", isMouseReleased},
    {"drawImage", drawImage},
    {"drawRectLines", drawRectLines},
    {"drawCircleLines", drawCircleLines},
    {"drawLineThick", drawLineThick},
    {"drawRectRotated", drawRectRotated},
    {"drawTriangleLines", drawTriangleLines},
    // vectors, collision, physics
    {"Vector2", makeVector2},
    {"Vector3", makeVector3},
    {"CFrame", makeCFrame},
    {"vec2Add", vec2Add},
    {"vec2Sub", vec2Sub},
    {"vec2Mul", vec2Mul},
    {"vec2Len", vec2Len},
    {"vec3Add", vec3Add},
    {"vec3Sub", vec3Sub},
    {"vec3Mul", vec3Mul},
    {"vec3Len", vec3Len},
    {"collideCircleCircle", collideCircleCircle},
    {"collideRectRect", collideRectRect},
    {"collidePointCircle", collidePointCircle},
    {"collidePointRect", collidePointRect},
    {"lerp", lerp, {lerpWay, 3}},
    {"easeInQuad", easeInQuad, {easeInQuadWay, 1}},
    {"easeOutQuad", easeOutQuad, {easeOutQuadWay, 1}},
    {"easeInOutQuad", easeInOutQuad, {easeInOutQuadWay, 1}},
    {"spriteFrame", spriteFrame},
    {"distance", distance, {distanceWay, 4}},
    {"angle", angle, {angleWay, 4}},
    {"easeInCubic", easeInCubic, {easeInCubicWay, 1}},
    {"easeOutCubic", easeOutCubic, {easeOutCubicWay, 1}},
    {"easeInOutCubic", easeInOutCubic, {easeInOutCubicWay, 1}},
    {"easeInSine", easeInSine, {easeInSineWay, 1}},
    {"easeOutSine", easeOutSine, {easeOutSineWay, 1}},
    {"easeInOutSine", easeInOutSine, {easeInOutSineWay, 1}},
    {"clamp", clamp, {clampWay, 3}},
    {"smoothstep", smoothstep, {smoothstepWay, 3}},
};

// Namespace tables, members in the order they are made.
const Namespace namespaces[] = {
    // window
    {"Window", {{"new", windowNew}}},
    // gamepads
    {"gamepad",
     {{"isConnected", gamepadIsConnected},
      {"isDown", gamepadIsDown},
      {"isPressed", gamepadIsPressed},
      {"axis", gamepadAxis}}},
    // images, camera, fonts
    {"camera",
     {{"set", cameraSet},
      {"reset", cameraReset},
      {"toWorld", cameraToWorld},
      {"toScreen", cameraToScreen}}},
    {"font", {{"load", fontLoad}, {"draw", fontDraw}, {"measure", fontMeasure}}},
    // shell services: http, audio
    {"http", {{"get", httpGet}, {"post", httpPost}, {"json", httpJson}}},
    {"audio", {{"play", audioPlay}, {"stream", audioStream}}},
    // sound effects and music, in-process
    {"sound", {{"play", soundPlay}, {"stop", soundStop}, {"isPlaying", soundIsPlaying}}},
    {"music",
     {{"play", musicPlay},
      {"stop", musicStop},
      {"pause", musicPause},
      {"resume", musicResume},
      {"isPlaying", musicIsPlaying}}},
    // game: physics, particles, timer, Tween
    {"physics",
     {{"applyGravity", applyGravity, {applyGravityWay, 4}},
      {"checkAABB", checkAABB, {checkAABBWay, 8, true}}}},
    {"particles", {{"create", createParticles}}},
    {"timer", {{"wait", timerWait}}},
    {"Tween", {{"new", tweenNew}, {"update", tweenUpdate}, {"getValue", tweenGetValue}}},
    // colors
    {"Color",
     {{"new", colorNew},
      {"fromRGB", colorFromRGB},
      {"fromRGBA", colorFromRGBA},
      {"fromHEX", colorFromHEX}}},
};

// `raylib` repeats these globals under short names; a missing global
// becomes a null variable and a null entry.
const std::pair<const char*, const char*> raylibCopies[] = {
    {"init", "raylib_init"},
    {"close", "raylib_close"},
    {"clear", "raylib_clear"},
    {"drawRect", "raylib_drawRect"},
    {"drawCircle", "raylib_drawCircle"},
    {"drawLine", "raylib_drawLine"},
    {"drawText", "raylib_drawText"},
    {"fillRect", "fillRect"},
    {"fillCircle", "fillCircle"},
    {"display", "raylib_display"},
    {"shouldClose", "raylib_shouldClose"},
    {"isKeyDown", "raylib_isKeyDown"},
    {"mousePos", "raylib_mousePos"},
    {"isMouseDown", "raylib_isMouseDown"},
    {"deltaTime", "deltaTime"},
    {"checkCircleCircle", "checkCircleCircle"},
    {"checkRectRect", "checkRectRect"},
    {"checkPointCircle", "checkPointCircle"},
    {"checkRectCircle", "checkRectCircle"},
    {"drawPolygon", "drawPolygon"},
    {"drawTriangle", "drawTriangle"},
    {"drawArc", "drawArc"},
    {"drawSpline", "drawSpline"},
    {"Color", "Color"},
    {"distance", "distance"},
    {"angle", "angle"},
    {"easeInCubic", "easeInCubic"},
    {"easeOutCubic", "easeOutCubic"},
    {"easeInOutCubic", "easeInOutCubic"},
    {"easeInSine", "easeInSine"},
    {"easeOutSine", "easeOutSine"},
    {"easeInOutSine", "easeInOutSine"},
    {"clamp", "clamp"},
    {"smoothstep", "smoothstep"},
};

// A way on more numbers than the evaluator reads into place is left out:
// the native alone gives the same results.
Value nativeValue(const NativeEntry& e) {
    // The callable itself always carries the function pointer, whether or not a numeric way is
    // attached below.
    Value native = Value::native(e.fn);
    // Only ways whose arity is within kMaxNumericArity are attached; one with more numbers is
    // dropped and every call goes through e.fn.
    if (e.onNumbers.arity <= kMaxNumericArity) native.nativeObj()->onNumbers = e.onNumbers;
    return native;
}
} // namespace

// The order of the four steps matters: `raylib` reads its entries from `env` by their long names,
// so it only finds natives and namespaces (its "Color" entry is the Color namespace table) that
// were defined before it.
void setupGlobals(Scope& env) {
    // Each global is defined under the name in its entry, in the order of the globals array.
    for (const NativeEntry& e : globals)
        env.define(e.name, nativeValue(e));
    for (const Namespace& ns : namespaces) {
        // Each namespace gets its own new table, filled through its scope with set before the
        // table is defined as a global.
        Value table = Value::newTable();
        for (const NativeEntry& m : ns.members)
            table.env()->set(m.name, nativeValue(m));
        env.define(ns.name, table);
    }
    // `args` holds the words after the script path, indexed from 0, with a `length` key; it is
    // empty unless setProgramArguments ran earlier.
    env.define("args", argsTable());
    // A separate table whose keys are the short names in raylibCopies, not the long names of the
    // globals.
    Value raylib = Value::newTable();
    // Each entry takes whatever env.get returns for the long name once globals and namespaces are
    // in place, so several short names can share one value (drawTriangle here and the global
    // drawTriangle).
    for (auto& [key, global] : raylibCopies)
        raylib.env()->set(key, env.get(global));
    env.define("raylib", raylib);
}
