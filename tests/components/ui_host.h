#pragma once

// A real skinned window for the tests of the custom controls: built from an
// inline layout (custom tags through |createControl|), it records its
// notifications and the private messages and commands posted to it, and can
// be driven with mouse messages.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/duilib/UIlib.h"

struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class UiHostWnd : public WindowImplBase {
 public:
  explicit UiHostWnd(std::wstring layout) : m_layout(std::move(layout)) {}
  ~UiHostWnd() override;

  // Created shown (without activation) at 40,40 with the client size given.
  HWND CreateShown(int width = 800, int height = 300);
  void Destroy();

  CControlUI* Find(const wchar_t* name) { return m_PaintManager.FindControl(name); }
  CPaintManagerUI& Manager() { return m_PaintManager; }
  // Lays the controls out now (as the next paint would).
  void Layout();

  // Mouse messages in client coordinates, sent to the window.
  void Press(POINT pt);
  void MoveTo(POINT pt);
  void Release(POINT pt);

  // "type:name" of every notification, in order.
  std::vector<std::wstring> log;
  std::function<void(TNotifyUI&)> onNotify;
  // WM_USER messages and WM_COMMANDs that reached the window.
  std::vector<PostedMessage> posted;
  // Called for each of them as it arrives; returning true keeps it out of
  // |posted| (the message was taken, e.g. its object deleted).
  std::function<bool(const PostedMessage&)> onPosted;
  // The controls of the layout's custom tags; null leaves a tag to the kit.
  std::function<CControlUI*(const std::wstring&)> createControl;

  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;

 protected:
  CDuiString GetSkinFile() override { return m_layout; }
  LPCTSTR GetWindowClassName() const override { return L"ZRTestUiHost"; }
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return 0; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  std::wstring m_layout;
};

// Dispatches queued messages (through the kit, as the modal loop does) until
// pred() holds or about three seconds pass; false on time-out.
bool PumpMessagesUntil(const std::function<bool()>& pred);
// Dispatches what is queued now.
void PumpPendingMessages();

// Messages of |posted| equal to |message|.
std::vector<PostedMessage> MessagesOf(const std::vector<PostedMessage>& posted, UINT message);
int CountLog(const std::vector<std::wstring>& log, const std::wstring& entry);

// Loads the shipped language files into the process-wide language texts (the
// program does this at start-up).
void UseShippedLanguages();
