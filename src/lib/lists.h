#pragma once
#include "lang/value.h"

// Tables by a computed key, and array tables edited in the middle (lists.cpp).
Value get(Args args);
Value set(Args args);
Value has(Args args);
Value removeKey(Args args);
Value insert(Args args);
Value removeAt(Args args);
Value indexOf(Args args);
Value sort(Args args);
