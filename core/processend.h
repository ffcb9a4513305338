#pragma once

// The last steps of the browser's process, shared by the application's
// shutdown, its early exits at start-up and the main window's close. What
// ends the process goes through System(), the table of system calls.

// Ends an open VPN connection at the web service the way it was opened: the
// signed-in user's connection, or the anonymous one. Nothing without one.
void CancelVpnConnection();

// The steps both ends of the browser take, in this order: the open VPN
// connection ends (CancelVpnConnection), the task queue stops, and the
// browsing data the user asked to clear at exit goes (RunExitClean). The
// application's shutdown runs them after the main loop; the main window's
// close runs them after the engine has shut down, before the process ends.
void RunEndSteps();

// Ends the process at once with exit code 0: ExitProcess, as the start-up
// does when another program takes over (the system's settings, an update
// installer).
void ExitBrowserProcess();
// Ends the process at once with exit code 0 without running anything else
// of it (TerminateProcess), as the main window's close does.
void TerminateBrowserProcess();
