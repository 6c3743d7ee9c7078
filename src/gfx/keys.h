#pragma once
#include "lang/value.h"

#include <optional>

// A key name's raylib codes: `either` is the other side's code for names
// such as "shift" that mean either key, else 0.
struct KeyCodes {
    int code;
    int either = 0;
};
// Every key raylib knows, by lower-case name; nothing for unknown names.
std::optional<KeyCodes> keyCodes(const Value& name);

bool keyDown(const KeyCodes& key);
bool keyPressed(const KeyCodes& key);
bool keyReleased(const KeyCodes& key);

// Keyboard natives beyond the held and pressed tests (keys.cpp).
Value isKeyReleased(Args args);
Value keyTyped(Args args);
Value setExitKey(Args args);
