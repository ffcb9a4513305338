#pragma once

// The browsing data the user clears on request, one kind per call. Each
// clears what it can and returns true only when all of it went; false names
// a kind that is (partly) still there: a database error, a folder the
// settings do not place inside the data folder, a file that could not be
// deleted (one the engine or another program holds open, say), or an
// engine without a cookie store.

// Every history row and every typed search.
bool ClearBrowsingRecords();
// The completed downloads, from the downloads list and the table; running,
// paused and cancelled ones stay.
bool ClearCompletedDownloads();
// The engine's cookies, in its cookie store (so that no signed-in site stays
// signed in) and in the cookie folder.
bool ClearCookies();
// Every file in the engine's cache folder.
bool ClearCache();

// Every file below the data folder that the setting |key| names
// ("appdata/cookie", "appdata/cache", "appdata/log"); the folders stay.
bool ClearDataFolder(const wchar_t* key);
