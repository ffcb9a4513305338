#pragma once

// A window station and desktop of the test process's own, not shown on the
// display. The display is shared by the tests that run at the same time, and
// with it the foreground window, the focus and activation; windows on a
// station of their own keep all three whatever other tests do. They still
// paint into their own surfaces (PrintWindow, WM_PRINTCLIENT, GetDC).
//
// Call it before the calling thread has any window; false when the station
// or desktop cannot be had (the thread then stays where it was).
bool UsePrivateDesktop();
