#pragma once

// When the user asked for browsing data to be cleared at exit (the database's
// exit-clean setting): empties the typed searches and the history and deletes
// every file in the cookie, cache and log folders. Does nothing otherwise.
// Returns true when the setting was on.
bool RunExitClean();
