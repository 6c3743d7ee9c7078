/*
 * Gamepad queries for scripts, answered from raylib's pad state. Buttons and axes are named in two
 * constant tables. lookup lowercases the script's name, scans the table for the raylib code and
 * errors on an unknown name. connected answers true only with an open window, an index from 0 to 3
 * and an available pad, and each query gives false or 0 when it fails.
 */
#include "gfx/gamepad.h"
#include "gfx/window.h"
#include "runner/error.h"

#include <raylib.h>
#include <string_view>

namespace {
struct Named {
    std::string_view name;
    int code;
};

// Buttons by where they sit on a common pad: a, b, x, y are the right-hand
// face buttons bottom, right, left, top.
constexpr Named buttonNames[] = {
    {"a", GAMEPAD_BUTTON_RIGHT_FACE_DOWN},
    {"b", GAMEPAD_BUTTON_RIGHT_FACE_RIGHT},
    {"x", GAMEPAD_BUTTON_RIGHT_FACE_LEFT},
    {"y", GAMEPAD_BUTTON_RIGHT_FACE_UP},
    {"up", GAMEPAD_BUTTON_LEFT_FACE_UP},
    {"down", GAMEPAD_BUTTON_LEFT_FACE_DOWN},
    {"left", GAMEPAD_BUTTON_LEFT_FACE_LEFT},
    {"right", GAMEPAD_BUTTON_LEFT_FACE_RIGHT},
    {"lb", GAMEPAD_BUTTON_LEFT_TRIGGER_1},
    {"rb", GAMEPAD_BUTTON_RIGHT_TRIGGER_1},
    {"lt", GAMEPAD_BUTTON_LEFT_TRIGGER_2},
    {"rt", GAMEPAD_BUTTON_RIGHT_TRIGGER_2},
    {"start", GAMEPAD_BUTTON_MIDDLE_RIGHT},
    {"select", GAMEPAD_BUTTON_MIDDLE_LEFT},
    {"home", GAMEPAD_BUTTON_MIDDLE},
    {"leftstick", GAMEPAD_BUTTON_LEFT_THUMB},
    {"rightstick", GAMEPAD_BUTTON_RIGHT_THUMB},
};

// lt and rt also name trigger buttons in buttonNames; here they name the analogue trigger axes.
constexpr Named axisNames[] = {
    {"leftx", GAMEPAD_AXIS_LEFT_X},    {"lefty", GAMEPAD_AXIS_LEFT_Y},
    {"rightx", GAMEPAD_AXIS_RIGHT_X},  {"righty", GAMEPAD_AXIS_RIGHT_Y},
    {"lt", GAMEPAD_AXIS_LEFT_TRIGGER}, {"rt", GAMEPAD_AXIS_RIGHT_TRIGGER},
};

// raylib reads its pad arrays by index unchecked below 0.
constexpr int maxPads = 4;

// The pad's index when a window is open and the pad is plugged in.
bool connected(const Value& index, int& pad) {
    pad = intView(index);
    // The window check comes first so raylib is not asked about pads before it is set up, and &&
    // stops before IsGamepadAvailable for any index outside 0 to 3.
    return raylibState.initialized && pad >= 0 && pad < maxPads && IsGamepadAvailable(pad);
}

template <size_t N> int lookup(const Named (&table)[N], const Value& name, const char* what) {
    std::string wanted = toLower(name.text());
    for (const Named& n : table)
        if (wanted == n.name) return n.code;
    error(std::string("gamepad doesn't know the ") + what + " " + valueToString(name, 0));
}
} // namespace

Value gamepadIsConnected(Args args) {
    if (args.empty()) error("gamepad.isConnected needs (index)");
    int pad;
    return Value::boolean(connected(args[0], pad));
}

Value gamepadIsDown(Args args) {
    if (args.size() < 2) error("gamepad.isDown needs (index, button)");
    // The name is looked up before the pad is checked, so an unknown button errors even for an
    // index with no pad.
    int button = lookup(buttonNames, args[1], "button");
    int pad;
    return Value::boolean(connected(args[0], pad) && IsGamepadButtonDown(pad, button));
}

Value gamepadIsPressed(Args args) {
    if (args.size() < 2) error("gamepad.isPressed needs (index, button)");
    int button = lookup(buttonNames, args[1], "button");
    int pad;
    return Value::boolean(connected(args[0], pad) && IsGamepadButtonPressed(pad, button));
}

Value gamepadAxis(Args args) {
    if (args.size() < 2) error("gamepad.axis needs (index, axis)");
    int axis = lookup(axisNames, args[1], "axis");
    int pad;
    if (!connected(args[0], pad)) return Value::number(0);
    return Value::number(GetGamepadAxisMovement(pad, axis));
}
