#pragma once

// Resources of the program's own resource script. The accelerator table and
// the command ids it sends are in base/windowmessages.h.

// The program icon: the first icon resource, shown for the executable.
#define IDI_ZRBROWSER 101
