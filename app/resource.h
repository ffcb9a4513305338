#pragma once

// Resources of the program's own resource script. The accelerator table is
// base/windowmessages.rc, with its ids in base/windowmessages.h.

// The program icon: the first icon resource, shown for the executable.
#define IDI_ZRBROWSER 101
