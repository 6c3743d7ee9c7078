/*
 * Exposes keyboard and mouse queries to scripts as natives that take Args and return a Value. Key
 * names are resolved by keyCodes from keys.cpp and tested with its keyDown and keyPressed helpers,
 * while mouse button names use the small local table. The pressed, released and wheel queries
 * return false or zero while raylibState.initialized is false, but isKeyDown, mousePos and
 * isMouseDown call raylib without that check.
 */
#include "gfx/input.h"
#include "gfx/keys.h"
#include "gfx/window.h"
#include "runner/error.h"

#include <optional>
#include <raylib.h>

namespace {
struct NamedKey {
    const char* name;
    int code;
};

constexpr NamedKey buttonNames[] = {
    {"left", MOUSE_BUTTON_LEFT},
    {"right", MOUSE_BUTTON_RIGHT},
    {"middle", MOUSE_BUTTON_MIDDLE},
};

// The name is lower-cased before comparing, so "Right" and "RIGHT" both find MOUSE_BUTTON_RIGHT,
// and a name with no entry gives nullopt.
template <size_t N> std::optional<int> lookup(const NamedKey (&table)[N], const Value& name) {
    std::string wanted = toLower(name.text());
    for (const NamedKey& k : table)
        if (wanted == k.name) return k.code;
    return std::nullopt;
}
} // namespace

Value raylib_isKeyDown(Args args) {
    if (args.empty()) error("isKeyDown requires a key name");
    std::optional<KeyCodes> key = keyCodes(args[0]);
    return Value::boolean(key && keyDown(*key));
}

Value isKeyPressed(Args args) {
    if (args.empty()) error("isKeyPressed needs key name");
    if (!raylibState.initialized) return Value::boolean(false);
    // An unknown name is no key, and no key was pressed.
    std::optional<KeyCodes> key = keyCodes(args[0]);
    return Value::boolean(key && keyPressed(*key));
}

Value raylib_mousePos(Args) {
    ::Vector2 p = GetMousePosition();
    Value pos = Value::newTable();
    pos.env()->set("x", Value::number(p.x));
    pos.env()->set("y", Value::number(p.y));
    return pos;
}

Value raylib_isMouseDown(Args args) {
    if (args.empty()) return Value::boolean(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    std::optional<int> button = lookup(buttonNames, args[0]);
    // An unknown button name gives false instead of an error.
    return Value::boolean(button && IsMouseButtonDown(*button));
}

// As isMouseDown: no argument means the left button, unknown names give false.
static bool mouseEdge(Args args, bool (*edge)(int)) {
    if (!raylibState.initialized) return false;
    if (args.empty()) return edge(MOUSE_BUTTON_LEFT);
    std::optional<int> button = lookup(buttonNames, args[0]);
    return button && edge(*button);
}

Value isMousePressed(Args args) {
    return Value::boolean(mouseEdge(args, IsMouseButtonPressed));
}

Value isMouseReleased(Args args) {
    return Value::boolean(mouseEdge(args, IsMouseButtonReleased));
}

Value mouseWheelDelta(Args) {
    if (!raylibState.initialized) return Value::number(0);
    return Value::number(GetMouseWheelMove());
}
