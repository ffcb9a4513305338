#pragma once

// The popup menu whose loop runs now (CDuiMenu::GetRunningForTesting), as a
// user's mouse meets it: its items on show, moved over and clicked with the
// mouse messages a mouse sends. The steps of a LoopScript use it from inside
// the menu's loop.

#include <string>

// Moves the mouse over the item with |command| of any menu on show (and
// clicks it); false while there is none.
bool HoverRunningMenuItem(const std::wstring& command);
bool ClickRunningMenuItem(const std::wstring& command);
