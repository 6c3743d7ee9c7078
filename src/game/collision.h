#pragma once
#include "lang/value.h"

// Overlap tests, platformer physics (the `physics` table) and sprite-sheet
// cells.
Value collideCircleCircle(Args args);
Value collideRectRect(Args args);
Value collidePointCircle(Args args);
Value collidePointRect(Args args);
Value spriteFrame(Args args);
Value applyGravity(Args args);
// Their ways on numbers (checkAABB's: 1 for an overlap, 0 for none).
double applyGravityWay(const double* a);
double checkAABBWay(const double* a);
Value checkAABB(Args args);
