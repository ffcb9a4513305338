#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Free helpers over the Windows API: folders, the current user's registry,
// process lookup, the Windows version, elevation, time texts and ASCII case.
// None keeps state; all may be called from any thread.

// Deletes every file under |folder| and its sub-folders; the folders stay, and
// so do entries whose names begin with '.'. Because it runs unattended (exit
// clean-up, clear-data window) it only works inside the browser's data folder
// (the "appdata/path" setting): an empty, relative or outside folder, or one
// reached through a junction or link, is refused and false is returned.
// Reparse points met below the folder are neither followed nor removed.
// Every path goes to the system in the "\\?\" form ("\\?\UNC\" for shares),
// so long paths and names that end in a dot or a space are reached too.
// True only when every file below the folder is gone (dot names and folder
// links aside), also when the folder does not exist; false as soon as one
// could not be deleted (held open, read only, refused) or a folder could not
// be listed.
bool DeleteFolderFiles(const wchar_t* folder);

// 0 when |path| is a folder or was created, -1 when it could not be created.
// Only the last element of the path is created.
int CreateFolder(const std::wstring& path);
// Creates each folder in turn; -1 at the first one that fails (the rest are
// not tried), else 0.
int CreateFolders(const std::vector<std::wstring>& paths);

// Writes the file |from| through to the disk, then moves it to |to| with
// MoveFileExW (|flags| and MOVEFILE_WRITE_THROUGH): after a power cut the
// target is never a file whose bytes had not reached the disk. False, with
// the system's error set, when either step fails.
bool MoveFileToDisk(const std::wstring& from, const std::wstring& to, DWORD flags);

// The user's roaming application-data folder, without a trailing backslash;
// empty when the system cannot name it.
std::wstring GetAppDataFolder();
// The running executable's folder, with a trailing backslash.
std::wstring GetExeFolder();
// The running executable's file name ("zrbrowser.exe"); empty when it cannot
// be read.
std::wstring GetExeFileName();

// The id of the first running process whose executable file name equals
// |exeName| exactly (case-sensitive), 0 when none.
DWORD FindProcessId(const std::wstring& exeName);
// Whether a process other than this one runs an executable of this program's
// file name (in any letter case): another window of the browser, or its
// engine. True too when this program's own name cannot be read.
bool AnotherProcessRunsThisProgram();

// The current time in seconds since 1970 as decimal text.
void TimeStringW(std::wstring* out);
void TimeStringA(std::string* out);

// Windows version checks (the version the system reports to this program).
bool IsVistaOrLater();
bool IsWin8OrLater();
// Whether the version |major|.|minor| is Windows 8 (6.2) or later.
bool IsWin8OrLaterVersion(DWORD major, DWORD minor);

// The REG_SZ value |valueName| of HKEY_CURRENT_USER\|keyPath|; empty when the
// key or value cannot be read or holds 260 UTF-16 units or more.
std::wstring RegReadUserString(const std::wstring& keyPath, const std::wstring& valueName);
// Writes |text| as REG_SZ. A key that cannot be opened for writing is created
// as a volatile key (gone at the next system start). 0 on success, -1 when the
// key can be neither opened nor created or the value cannot be written.
int RegWriteUserString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text);

// Starts |file| in |folder| elevated ("runas"). 0 on success, -1 when the user
// refused elevation, -2 when the file was not found.
int RunElevated(const std::wstring& file, const std::wstring& folder);

// Copies with only the ASCII letters changed.
std::wstring ToLowerW(std::wstring text);
std::wstring ToUpperW(std::wstring text);
