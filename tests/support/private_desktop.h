#pragma once

// A desktop of the test process's own for the calling thread. The display is
// shared by the tests that run at the same time, and so is its foreground
// window; windows on a desktop of their own keep their foreground, focus and
// activation whatever other tests do. Call it before the thread has any
// window; false when the desktop cannot be had (the thread then stays where
// it was).
bool UsePrivateDesktop();
