#pragma once
#include "lang/value.h"

// The `gamepad` namespace: pads by index from 0, buttons and axes by name.
Value gamepadIsConnected(Args args);
Value gamepadIsDown(Args args);
Value gamepadIsPressed(Args args);
Value gamepadAxis(Args args);
