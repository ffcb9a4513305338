#pragma once

#include <windows.h>

#include <string>

// Fills the settings dictionary (Config) at start-up and creates the per-user
// data folders. False, after telling the user in a message box, when a data
// folder cannot be created; the caller must then end the start-up, since the
// data paths stay unset. Runs on the main thread before any other thread.
//
// The web-API addresses and the cipher and update settings come from the
// deployment's settings.json beside the executable; a missing or malformed
// file is said in a message box captioned "Error" (SettingsFileFailedText)
// and leaves them empty, so the calls that need them fail, while the rest
// of the start-up goes on.
bool InitConfig();

// The message for a settings file at |path| that cannot be read.
std::wstring SettingsFileFailedText(const std::wstring& path);

// Where InitConfig looks: the folder that holds the data folder (default: the
// user's roaming application-data folder) and the settings file (default:
// settings.json beside the executable). Empty restores the default.
void SetInitConfigAppDataRoot(const std::wstring& root);
void SetInitConfigSettingsFileForTesting(const std::wstring& path);
