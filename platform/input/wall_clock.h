#pragma once
#include <cstdint>

#include "platform/machine.h"

// What the PC's clock says when a program starts, read from this computer's local time: the BIOS
// tick count since midnight and the date.
uint32_t ticks_since_midnight();
Date local_date();
