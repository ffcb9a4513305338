#pragma once

// The last steps of the browser's process, shared by the application's
// shutdown, its early exits at start-up and the main window's close.

// Ends an open VPN connection at the web service the way it was opened: the
// signed-in user's connection, or the anonymous one. Nothing without one.
void CancelVpnConnection();

// Ends the process at once with exit code 0: ExitProcess, as the start-up
// does when another program takes over (the system's settings, an update
// installer).
void ExitBrowserProcess();
// Ends the process at once with exit code 0 without running anything else
// of it (TerminateProcess), as the main window's close does.
void TerminateBrowserProcess();

// Replaces what ends the process in both functions above with |end|, which
// returns; null restores the real end.
void SetProcessEndForTesting(void (*end)());
