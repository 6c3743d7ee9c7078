/*
 * Maps script key names to raylib key codes and answers held, pressed, released and typed-text
 * queries. Names such as "shift" carry both sides' codes, and keyDown, keyPressed and keyReleased
 * merge the two sides so that the pair acts as one key. keyTyped drains raylib's character queue
 * once per presented frame and caches the text under raylibState.frames. setExitKey records its
 * key in raylibState, so openWindow can apply it later, and applies it at once if a window is
 * already up.
 */
#include "gfx/keys.h"
#include "gfx/window.h"
#include "runner/error.h"

#include <raylib.h>
#include <string_view>

namespace {
struct NamedKey {
    std::string_view name;
    KeyCodes codes;
};

// raylib's whole keyboard. The first eleven are the names scripts always had.
constexpr NamedKey keyNames[] = {
    {"w", {KEY_W}},
    {"a", {KEY_A}},
    {"s", {KEY_S}},
    {"d", {KEY_D}},
    {"space", {KEY_SPACE}},
    {"escape", {KEY_ESCAPE}},
    {"enter", {KEY_ENTER}},
    {"up", {KEY_UP}},
    {"down", {KEY_DOWN}},
    {"left", {KEY_LEFT}},
    {"right", {KEY_RIGHT}},
    {"b", {KEY_B}},
    {"c", {KEY_C}},
    {"e", {KEY_E}},
    {"f", {KEY_F}},
    {"g", {KEY_G}},
    {"h", {KEY_H}},
    {"i", {KEY_I}},
    {"j", {KEY_J}},
    {"k", {KEY_K}},
    {"l", {KEY_L}},
    {"m", {KEY_M}},
    {"n", {KEY_N}},
    {"o", {KEY_O}},
    {"p", {KEY_P}},
    {"q", {KEY_Q}},
    {"r", {KEY_R}},
    {"t", {KEY_T}},
    {"u", {KEY_U}},
    {"v", {KEY_V}},
    {"x", {KEY_X}},
    {"y", {KEY_Y}},
    {"z", {KEY_Z}},
    {"0", {KEY_ZERO}},
    {"1", {KEY_ONE}},
    {"2", {KEY_TWO}},
    {"3", {KEY_THREE}},
    {"4", {KEY_FOUR}},
    {"5", {KEY_FIVE}},
    {"6", {KEY_SIX}},
    {"7", {KEY_SEVEN}},
    {"8", {KEY_EIGHT}},
    {"9", {KEY_NINE}},
    {"f1", {KEY_F1}},
    {"f2", {KEY_F2}},
    {"f3", {KEY_F3}},
    {"f4", {KEY_F4}},
    {"f5", {KEY_F5}},
    {"f6", {KEY_F6}},
    {"f7", {KEY_F7}},
    {"f8", {KEY_F8}},
    {"f9", {KEY_F9}},
    {"f10", {KEY_F10}},
    {"f11", {KEY_F11}},
    {"f12", {KEY_F12}},
    {"shift", {KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT}},
    {"ctrl", {KEY_LEFT_CONTROL, KEY_RIGHT_CONTROL}},
    {"alt", {KEY_LEFT_ALT, KEY_RIGHT_ALT}},
    {"super", {KEY_LEFT_SUPER, KEY_RIGHT_SUPER}},
    {"leftshift", {KEY_LEFT_SHIFT}},
    {"rightshift", {KEY_RIGHT_SHIFT}},
    {"leftctrl", {KEY_LEFT_CONTROL}},
    {"rightctrl", {KEY_RIGHT_CONTROL}},
    {"leftalt", {KEY_LEFT_ALT}},
    {"rightalt", {KEY_RIGHT_ALT}},
    {"leftsuper", {KEY_LEFT_SUPER}},
    {"rightsuper", {KEY_RIGHT_SUPER}},
    {"tab", {KEY_TAB}},
    {"backspace", {KEY_BACKSPACE}},
    {"delete", {KEY_DELETE}},
    {"insert", {KEY_INSERT}},
    {"home", {KEY_HOME}},
    {"end", {KEY_END}},
    {"pageup", {KEY_PAGE_UP}},
    {"pagedown", {KEY_PAGE_DOWN}},
    {"capslock", {KEY_CAPS_LOCK}},
    {"scrolllock", {KEY_SCROLL_LOCK}},
    {"numlock", {KEY_NUM_LOCK}},
    {"printscreen", {KEY_PRINT_SCREEN}},
    {"pause", {KEY_PAUSE}},
    {"menu", {KEY_KB_MENU}},
    {"apostrophe", {KEY_APOSTROPHE}},
    {"comma", {KEY_COMMA}},
    {"minus", {KEY_MINUS}},
    {"period", {KEY_PERIOD}},
    {"slash", {KEY_SLASH}},
    {"semicolon", {KEY_SEMICOLON}},
    {"equal", {KEY_EQUAL}},
    {"leftbracket", {KEY_LEFT_BRACKET}},
    {"backslash", {KEY_BACKSLASH}},
    {"rightbracket", {KEY_RIGHT_BRACKET}},
    {"grave", {KEY_GRAVE}},
    {"kp0", {KEY_KP_0}},
    {"kp1", {KEY_KP_1}},
    {"kp2", {KEY_KP_2}},
    {"kp3", {KEY_KP_3}},
    {"kp4", {KEY_KP_4}},
    {"kp5", {KEY_KP_5}},
    {"kp6", {KEY_KP_6}},
    {"kp7", {KEY_KP_7}},
    {"kp8", {KEY_KP_8}},
    {"kp9", {KEY_KP_9}},
    {"kpdecimal", {KEY_KP_DECIMAL}},
    {"kpdivide", {KEY_KP_DIVIDE}},
    {"kpmultiply", {KEY_KP_MULTIPLY}},
    {"kpsubtract", {KEY_KP_SUBTRACT}},
    {"kpadd", {KEY_KP_ADD}},
    {"kpenter", {KEY_KP_ENTER}},
    {"kpequal", {KEY_KP_EQUAL}},
    {"back", {KEY_BACK}},
    {"volumeup", {KEY_VOLUME_UP}},
    {"volumedown", {KEY_VOLUME_DOWN}},
};

// keyTyped's answer for the frame it was first asked in: raylib hands each
// typed character out once, and every call in a frame must see them all.
uint64_t typedFrame = UINT64_MAX;
std::string typedText;

// CodepointToUTF8 reports the encoded length through size, so the bytes are appended by that
// count, not read as a C string.
void appendUtf8(std::string& out, int codepoint) {
    int size = 0;
    const char* bytes = CodepointToUTF8(codepoint, &size);
    out.append(bytes, static_cast<size_t>(size));
}
} // namespace

// A linear scan after lower-casing: "SHIFT" returns {KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT}, and a name
// with no entry returns nullopt.
std::optional<KeyCodes> keyCodes(const Value& name) {
    std::string wanted = toLower(name.text());
    for (const NamedKey& k : keyNames)
        if (wanted == k.name) return k.codes;
    return std::nullopt;
}

bool keyDown(const KeyCodes& key) {
    // For single keys either is 0, so the second test is skipped.
    return IsKeyDown(key.code) || (key.either && IsKeyDown(key.either));
}

// For "shift": pressed when one side goes down while neither was held
// before, released when the last one held comes up.
bool keyPressed(const KeyCodes& key) {
    if (!key.either) return IsKeyPressed(key.code);
    bool pressed = IsKeyPressed(key.code) || IsKeyPressed(key.either);
    // A side that is down but was not pressed this frame was already down before it. Example: left
    // shift is held and right shift is pressed now, so pressed is true and heldBefore is true, and
    // "shift" does not count as pressed again.
    bool heldBefore = (IsKeyDown(key.code) && !IsKeyPressed(key.code)) ||
                      (IsKeyDown(key.either) && !IsKeyPressed(key.either));
    return pressed && !heldBefore;
}

bool keyReleased(const KeyCodes& key) {
    if (!key.either) return IsKeyReleased(key.code);
    bool released = IsKeyReleased(key.code) || IsKeyReleased(key.either);
    // Example: both shifts are held and left comes up, so released is true but right is still
    // down, giving false; when right comes up later, this gives true.
    return released && !IsKeyDown(key.code) && !IsKeyDown(key.either);
}

Value isKeyReleased(Args args) {
    if (args.empty()) error("isKeyReleased needs key name");
    if (!raylibState.initialized) return Value::boolean(false);
    std::optional<KeyCodes> key = keyCodes(args[0]);
    return Value::boolean(key && keyReleased(*key));
}

Value keyTyped(Args) {
    if (!raylibState.initialized) return Value::string("");
    // typedFrame starts at UINT64_MAX, so even frame 0 drains the queue on its first call, and
    // later calls in the same frame reuse typedText.
    if (typedFrame != raylibState.frames) {
        typedFrame = raylibState.frames;
        typedText.clear();
        // GetCharPressed returns 0 once the queue is empty, which ends the loop.
        while (int codepoint = GetCharPressed())
            appendUtf8(typedText, codepoint);
    }
    return Value::string(typedText);
}

Value setExitKey(Args args) {
    if (args.empty() || !args[0].is(ValueType::String))
        error("setExitKey needs a key name, or \"\" for none");
    // When the text is empty, KEY_NULL stays, which leaves the window with no exit key, matching
    // exitKey's 0 for none.
    int code = KEY_NULL;
    if (!args[0].text().empty()) {
        std::optional<KeyCodes> key = keyCodes(args[0]);
        if (!key) error("setExitKey doesn't know the key " + args[0].text());
        // Two-sided names are refused because SetExitKey takes a single code.
        if (key->either) error("setExitKey needs one key, say leftshift or rightshift");
        code = key->code;
    }
    // The key is stored even with no window, since openWindow applies raylibState.exitKey when it
    // opens one.
    raylibState.exitKey = code;
    if (raylibState.initialized) SetExitKey(code);
    return Value();
}
