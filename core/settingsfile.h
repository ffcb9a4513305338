#pragma once

#include <map>
#include <string>

// Reads the deployment settings file (settings.json beside the executable): a
// JSON object whose string members are the settings, in UTF-8 with or without
// a byte-order mark. Members that are not strings are skipped. False, with
// |values| empty, when the file is missing, unreadable or not such an object.
bool ReadSettingsFile(const std::wstring& path, std::map<std::wstring, std::wstring>* values);
