#pragma once

// Favourites written through the favourites store of the process-wide
// database, as the browser's windows write them.

#include <string>

// The new row's id; 0, and a failure of the running test, when the store
// refuses it.
int StoreFolder(int parentId, const std::wstring& title);
int StoreFavorite(int parentId, const std::wstring& title, const std::wstring& url);
