#pragma once
#include "lang/value.h"

// The `camera` namespace: a 2-D camera over everything drawn after camera.set.
Value cameraSet(Args args);
Value cameraReset(Args args);
Value cameraToWorld(Args args);
Value cameraToScreen(Args args);

// The frame is over: the camera no longer applies (raylib resets the matrix).
void endCameraForFrame();
