#pragma once
#include "lang/value.h"

// Vector values, their arithmetic, and the small numeric helpers games use
// every frame. The constructors are the globals `Vector2`, `Vector3` and
// `CFrame`; their C++ names keep clear of raylib's own `Vector2` type.
Value makeVector2(Args args);
Value makeVector3(Args args);
Value makeCFrame(Args args);
Value vec2Add(Args args);
Value vec2Sub(Args args);
Value vec2Mul(Args args);
Value vec2Len(Args args);
Value vec3Add(Args args);
Value vec3Sub(Args args);
Value vec3Mul(Args args);
Value vec3Len(Args args);

Value lerp(Args args);
Value distance(Args args);
Value angle(Args args);
Value clamp(Args args);
Value smoothstep(Args args);
// Their ways on numbers (lerp: when its start is a number).
double lerpWay(const double* a);
double distanceWay(const double* a);
double angleWay(const double* a);
double clampWay(const double* a);
double smoothstepWay(const double* a);

// Easing curves over t; t is not clamped.
Value easeInQuad(Args args);
Value easeOutQuad(Args args);
Value easeInOutQuad(Args args);
Value easeInCubic(Args args);
Value easeOutCubic(Args args);
Value easeInOutCubic(Args args);
Value easeInSine(Args args);
Value easeOutSine(Args args);
Value easeInOutSine(Args args);
// Their ways on numbers.
double easeInQuadWay(const double* a);
double easeOutQuadWay(const double* a);
double easeInOutQuadWay(const double* a);
double easeInCubicWay(const double* a);
double easeOutCubicWay(const double* a);
double easeInOutCubicWay(const double* a);
double easeInSineWay(const double* a);
double easeOutSineWay(const double* a);
double easeInOutSineWay(const double* a);

// Shared by the angle-based natives so every one rounds the same way.
inline constexpr double kPi = 3.141592653589793;
