/*
 * Sets up each account-dialog test against a local web service. The session's proxy switch is
 * replaced by one that records connects and disconnects, and system message boxes are captured and
 * answered automatically. Helpers build service data, sign in, read service state, and find, click
 * and read controls of the running dialog. TearDown removes the box hook and the switch before the
 * base teardown and stops the service last.
 */
#include "tests/views/account_dialog_fixture.h"

#include <commctrl.h>

#include "base/config.h"
#include "base/strconv.h"
#include "net/accountsession.h"

const char AccountDialogTest::kInternalGroup[] = "内部用户";
const char AccountDialogTest::kPassword[] = "secret123";

// Reads the node address at the moment of the call, so it records whatever node the session holds
// when the proxy task runs.
bool RecordedProxySwitch::PostConnect() {
  AccountSession* session = AccountSession::Instance();
  proxy = session->GetNodeIp() + L":" + session->GetNodePort();
  log += L"connect " + proxy + L";";
  return true;
}

bool RecordedProxySwitch::PostDisconnect() {
  proxy.clear();
  log += L"disconnect;";
  return true;
}

void AccountDialogTest::SetUp() {
  DialogTest::SetUp();
  // A failed base setup leaves nothing to build on.
  if (HasFatalFailure()) return;
  // The only language, so every text is the Chinese one.
  UseLanguages(L"china");
  ASSERT_TRUE(m_service.Start()) << m_service.Error();
  Json::Value noMirrors;
  noMirrors["domain_changes"] = Json::Value(Json::arrayValue);
  SetServiceState(noMirrors);
  Config* config = Config::Instance();
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"cipher/key", L"plumtree_harbor1");
  config->Set(L"cipher/iv", L"lantern_mosaic42");
  config->Set(L"appdata/path", m_dir.Path());
  config->Set(L"app/apiurl", m_service.Url());
  AccountSession* session = AccountSession::Instance();
  session->SetAutoMeasurePingsForTesting(false);
  session->SetWhiteListEnabled(false);
  // The session reports proxy changes to m_engine until TearDown clears it.
  session->SetProxySwitch(&m_engine);
  m_systemBoxes =
      std::make_unique<SystemBoxWatch>([this](const SystemBoxSeen& box) { m_boxes.push_back(box); });
  ASSERT_TRUE(m_systemBoxes->IsActive());
}

void AccountDialogTest::TearDown() {
  m_systemBoxes.reset();
  // Clearing the switch keeps the process-wide session from keeping a pointer to this test's
  // m_engine after the test object is gone.
  AccountSession::Instance()->SetProxySwitch(nullptr);
  DialogTest::TearDown();
  m_service.Stop();
}

Json::Value AccountDialogTest::User(const std::string& name, int id, const std::string& group, bool canSelect,
                                    int minutesLeft) {
  return ServiceUser(name, id, group, canSelect, true, minutesLeft);
}

Json::Value AccountDialogTest::Node(Json::Int64 id, Json::Int64 countryId, const std::string& country,
                                    const std::string& area, int port) {
  Json::Value node;
  node["id"] = id;
  node["country_id"] = countryId;
  node["country"] = country;
  node["ip"] = "127.0.0.1";
  node["area"] = area;
  node["port"] = port;
  node["status"] = 1;
  return node;
}

void AccountDialogTest::SetServiceState(const Json::Value& parts) {
  ASSERT_TRUE(m_service.SetState(parts));
}

void AccountDialogTest::SignIn(const std::string& name) {
  AccountSession* session = AccountSession::Instance();
  session->SetUsername(Utf8ToWide(name));
  session->SetPassword(Utf8ToWide(kPassword));
  // Both return 0 on success. A failed assert returns only from this helper, so callers check
  // HasFatalFailure before going on.
  ASSERT_EQ(session->Login(), 0);
  ASSERT_EQ(session->FetchNodeList(), 0);
}

std::vector<std::string> AccountDialogTest::ApiCalls() {
  std::vector<std::string> calls;
  for (const std::string& call : m_service.ApiCalls()) {
    // The user_info calls are dropped, so an expected list needs no entries for them.
    if (call != "user_info") calls.push_back(call);
  }
  return calls;
}

std::vector<std::string> AccountDialogTest::OpenConnections() {
  std::vector<std::string> ids;
  Json::Value state = m_service.State();
  // Node ids are read with asString, which also turns numbers into text, whatever JSON type the
  // service stores.
  for (const Json::Value& connection : state["connections"]) ids.push_back(connection["node_id"].asString());
  return ids;
}

CControlUI* AccountDialogTest::Find(const wchar_t* name) const {
  return Dialog() ? Dialog()->GetManager()->FindControl(name) : nullptr;
}

CContainerUI* AccountDialogTest::FindContainer(const wchar_t* name) const {
  CControlUI* control = Find(name);
  // GetInterface gives null for a control that is not a container, so the result is null rather
  // than a wrong cast.
  return control ? static_cast<CContainerUI*>(control->GetInterface(L"Container")) : nullptr;
}

bool AccountDialogTest::Running(const wchar_t* className) const {
  // IsWindow rules out a dialog object whose window has already been destroyed.
  if (!Dialog() || !IsWindow(DialogHwnd())) return false;
  wchar_t name[64] = {};
  GetClassNameW(DialogHwnd(), name, 64);
  return wcscmp(name, className) == 0;
}

bool AccountDialogTest::PostClick(const wchar_t* name) const {
  CControlUI* control = Shown(name);
  if (!control) return false;
  const RECT& rc = control->GetPos();
  // The middle of the control's rectangle in client coordinates: for example (10,20)-(110,60)
  // gives (60,40).
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // The move comes first so that the control sees the pointer over it before the press.
  PostMessageW(DialogHwnd(), WM_MOUSEMOVE, 0, at);
  PostMessageW(DialogHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(DialogHwnd(), WM_LBUTTONUP, 0, at);
  return true;
}

bool AccountDialogTest::MouseQueueEmpty() {
  MSG msg;
  // Looks at the calling thread's queue only, without removing anything.
  return !PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

bool AccountDialogTest::WatchDestroy(std::function<void()> seen) {
  if (!Dialog() || !IsWindow(DialogHwnd())) return false;
  m_destroySeen = std::move(seen);
  // Subclass id 1, with |this| as reference data, which DestroyWatch reads back.
  return SetWindowSubclass(DialogHwnd(), &AccountDialogTest::DestroyWatch, 1,
                           reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK AccountDialogTest::DestroyWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR id, DWORD_PTR data) {
  if (message == WM_DESTROY) {
    auto* test = reinterpret_cast<AccountDialogTest*>(data);
    if (test->m_destroySeen) test->m_destroySeen();
    // Cleared after one call and the subclass removed, so nothing fires for this window again.
    test->m_destroySeen = nullptr;
    RemoveWindowSubclass(window, &AccountDialogTest::DestroyWatch, id);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

AccountDialogTest::RowSeen AccountDialogTest::RowOf(CContainerUI* box) {
  RowSeen row;
  // A row needs at least six items: the picture column at index 1, the name at 3 and the figure at
  // 5.
  if (!box || box->GetCount() < 6) return row;
  auto* column = static_cast<CContainerUI*>(box->GetItemAt(1)->GetInterface(L"Container"));
  // The picture is read only when the column holds exactly three items; the middle one carries the
  // image.
  if (column && column->GetCount() == 3) row.picture = column->GetItemAt(1)->GetBkImage();
  row.name = box->GetItemAt(3)->GetText();
  row.figure = box->GetItemAt(5)->GetText();
  return row;
}

std::vector<CContainerUI*> AccountDialogTest::ListRows() const {
  std::vector<CContainerUI*> rows;
  CContainerUI* list = FindContainer(L"list_layout");
  for (int i = 0; list && i < list->GetCount(); ++i) {
    // Items that are not containers are skipped.
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i)->GetInterface(L"Container"));
    if (row) rows.push_back(row);
  }
  return rows;
}

CControlUI* AccountDialogTest::RowButton(const std::wstring& id) const {
  for (CContainerUI* row : ListRows()) {
    // The button is the row's last item; a row matches only when that item is named button_name
    // and its user data equals |id|.
    CControlUI* button = row->GetItemAt(row->GetCount() - 1);
    if (button && button->GetName() == L"button_name" && button->GetUserData() == id) return button;
  }
  return nullptr;
}
