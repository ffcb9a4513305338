#pragma once

// The paint manager of one window: it owns the window's control tree, lays
// it out and paints it, turns window messages into control events, keeps
// focus, capture, timers and option groups, and passes notifications to the
// registered notifiers. A click gives the window the keyboard focus, unless
// the window is one that is never activated (WS_EX_NOACTIVATE).
//
// Controls removed from the tree while a message or notification is being
// handled are destroyed later, when no handler of any kit window and no
// nested modal loop is running any more (AddDelayedCleanup).

#include <map>
#include <string>
#include <vector>

#include "platform/duilib/uicontrol.h"
#include "platform/duilib/uiimage.h"

struct TFontInfo {
  HFONT hFont = nullptr;
  CDuiString sFontName;
  int iSize = 0;
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
  TEXTMETRICW tm = {};
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Process-wide resource settings (see CSkinResources).
  static void SetInstance(HINSTANCE hInst);
  static HINSTANCE GetInstance();
  static CDuiString GetInstancePath();
  static void SetResourcePath(LPCTSTR pStrPath);
  static CDuiString GetResourcePath();
  static void SetResourceZip(LPCTSTR pStrZip, bool bCachedResourceZip = false);
  static CDuiString GetResourceZip();
  static bool IsCachedResourceZip();

  // Keyboard accelerators and pre-message filters of the window that owns
  // the message (or an ancestor of it); true when the message was taken.
  static bool TranslateMessage(const LPMSG pMsg);

  void Init(HWND hWnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  HDC GetPaintDC() const { return m_hDcPaint; }
  POINT GetMousePos() const { return m_ptLastMousePos; }
  SIZE GetClientSize() const;

  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  const RECT& GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  const RECT& GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy);

  // Fonts by id; -1 or an unknown id means the default font.
  HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  HFONT GetFont(int id);
  TFontInfo* GetFontInfo(int id);
  TFontInfo* GetDefaultFontInfo();
  void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }

  // Attribute lists applied to every control of a class (the Default tag).
  void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
  CDuiString GetDefaultAttributeList(LPCTSTR pStrControlName) const;

  // Pictures through the process-wide cache.
  const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);

  bool AttachDialog(CControlUI* pControl);
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  void ReapObjects(CControlUI* pControl);

  bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  std::vector<CControlUI*>* GetOptionGroup(LPCTSTR pStrGroupName);
  void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  void RemoveAllOptionGroups();

  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* pControl);
  // Moves the focus to the next (or previous) control that stops the Tab
  // key; false when there is none.
  bool SetNextTabControl(bool bForward = true);
  CControlUI* GetHover() const { return m_pEventHover; }

  bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
  bool KillTimer(CControlUI* pControl, UINT nTimerID);
  void KillTimer(CControlUI* pControl);
  void RemoveAllTimers();

  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const;

  bool AddNotifier(INotifyUI* pControl);
  bool RemoveNotifier(INotifyUI* pControl);
  void SendNotify(TNotifyUI& Msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool bAsync = false);

  bool AddPreMessageFilter(IMessageFilterUI* pFilter);
  bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
  bool AddMessageFilter(IMessageFilterUI* pFilter);
  bool RemoveMessageFilter(IMessageFilterUI* pFilter);

  bool AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
  bool RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
  bool TranslateAccelerator(LPMSG pMsg);

  // Takes a control that left the tree; see the class comment.
  void AddDelayedCleanup(CControlUI* pControl);

  CControlUI* GetRoot() const { return m_pRoot; }
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(LPCTSTR pstrName) const;
  CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  void Invalidate(const RECT& rcItem);
  void NeedUpdate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays the tree out if needed and paints rcPaint into hDC (client
  // coordinates); used for WM_PAINT and WM_PRINTCLIENT.
  void PaintTo(HDC hDC, const RECT& rcPaint);

 private:
  struct TimerInfo {
    CControlUI* pSender;
    UINT nLocalID;
    UINT_PTR uWinTimer;
  };

  void ForgetSubtree(CControlUI* pControl);
  // Whether the paint window may take the keyboard focus.
  bool TakesFocus() const;
  void SendEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
  void UpdateLayout();
  void ProcessAsyncNotify();
  void ShowToolTip(CControlUI* pControl, POINT pt);
  void HideToolTip();

  HWND m_hWndPaint = nullptr;
  HDC m_hDcPaint = nullptr;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventRClick = nullptr;
  POINT m_ptLastMousePos = {-1, -1};
  bool m_bFirstLayout = true;
  bool m_bUpdateNeeded = false;
  bool m_bMouseTracking = false;
  SIZE m_szInitWindowSize = {0, 0};
  RECT m_rcSizeBox = {0, 0, 0, 0};
  RECT m_rcCaption = {0, 0, 0, 0};
  SIZE m_szMinWindow = {0, 0};
  SIZE m_szMaxWindow = {0, 0};
  std::vector<INotifyUI*> m_aNotifiers;
  std::vector<IMessageFilterUI*> m_aPreMessageFilters;
  std::vector<IMessageFilterUI*> m_aMessageFilters;
  std::vector<ITranslateAccelerator*> m_aTranslateAccelerators;
  std::vector<TimerInfo> m_aTimers;
  UINT_PTR m_uNextTimerId = 0x1000;
  std::map<CDuiString, std::vector<CControlUI*>> m_mOptionGroups;
  std::map<int, TFontInfo> m_mFonts;
  TFontInfo m_DefaultFont;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  std::map<CDuiString, CDuiString> m_mDefaultAttrs;
  std::vector<TNotifyUI> m_aAsyncNotify;
  HWND m_hwndTooltip = nullptr;
  CControlUI* m_pTooltipControl = nullptr;
};
