#pragma once
#include "lang/value.h"

// Searching text and formatting values into it (text_format.cpp).
Value find(Args args);
Value format(Args args);
