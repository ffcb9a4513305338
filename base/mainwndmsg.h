#pragma once

#include <windows.h>

#include <functional>
#include <memory>

// Free functions through which code on any thread reaches the main window,
// and the message hook that turns keys pressed inside the engine's browser
// windows (whose thread never sees the main window's accelerators) into the
// main window's commands.

// Answers the main window's handle, null while there is none. The main window
// installs its provider when it is created; until then every post fails.
typedef HWND (*MainWindowProvider)();
void SetMainWindowProvider(MainWindowProvider provider);
HWND GetMainWindowHandle();

// WM_COMMAND with notification code 1 and the low 16 bits of |id|, lParam 0.
// FALSE when there is no window to post to.
BOOL PostCommandToMainWindow(UINT id);
BOOL PostCommandToWindow(HWND window, UINT id);

// Posts (or sends, on the main thread) to the main window. A post without a
// main window fails rather than landing in the calling thread's queue.
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

// Posts |message| carrying a heap object. When the post succeeds the main
// window owns the object and deletes it; when it fails the object is deleted
// here, so nothing leaks either way.
template <typename T>
bool PostObjectInLParamToMainWindow(UINT message, WPARAM wParam, std::unique_ptr<T> object) {
  if (!PostToMainWindow(message, wParam, reinterpret_cast<LPARAM>(object.get()))) return false;
  object.release();
  return true;
}

template <typename T>
bool PostObjectInWParamToMainWindow(UINT message, std::unique_ptr<T> object, LPARAM lParam) {
  if (!PostToMainWindow(message, reinterpret_cast<WPARAM>(object.get()), lParam)) return false;
  object.release();
  return true;
}

// The one way for work that must run on the main thread: posts
// WM_RUN_POSTED_WORK carrying |work| to the main window, whose handler passes
// it to RunPostedWork. False, and |work| dropped unrun, when there is no main
// window. Modal loops on the main thread (message boxes, the Save dialog)
// dispatch the post too, so the work also runs while one of them is open.
bool PostToMainThread(std::function<void()> work);
// The main window's handling of WM_RUN_POSTED_WORK: takes the work its
// |lParam| carries (0: none), runs it once and deletes it.
void RunPostedWork(LPARAM lParam);

// A WH_GETMESSAGE hook for the threads of the engine's browser windows. On a
// key release it posts Ctrl+W, Ctrl+H, Alt+H, F11 and F5 as commands (lParam:
// the browser window), and it forwards Ctrl+wheel to the main window. It acts
// only on messages being removed from the queue, so one key press is one
// command however often the message is peeked at. 1 when it posted, else the
// next hook's result. The message itself still reaches the browser window.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// A subclass procedure forwarding Ctrl+wheel to the main window (answered
// with 1); everything else goes on to DefSubclassProc.
LRESULT CALLBACK WheelSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);
