#pragma once

// Debug texts go to the debugger output only. Callers never pass secrets or
// visited addresses; DebugLog is compiled out of release builds' hot paths by
// the callers' own choice of what to log.
void DebugLog(const wchar_t* format, ...);
void DebugLogA(const char* format, ...);
