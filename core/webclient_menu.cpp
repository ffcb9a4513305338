// The context-menu handlers of WebClient: the page's right-click menu, built
// by the browser in place of the engine's own, and its commands.

#include "base/messagebus.h"
#include "core/jsliteral.h"
#include "core/webclient.h"
#include "platform/cef/file_address.h"

namespace {

struct MenuLabel {
  int id;
  const wchar_t* label;
};

// The menu over page text, links and images, in order; 0 is a separator.
const MenuLabel kPageMenu[] = {
    {MENU_ID_OPEN_LINK_IN_NEW_TAB, L"在新标签页中打开(T)"},
    {MENU_ID_OPEN_LINK_IN_NEW_WINDOW, L"在新窗口中打开链接(W)"},
    {MENU_ID_OPEN_LINK_IN_INCOGNITO_WINDOW, L"在隐身窗口中打开(G)"},
    {0, nullptr},
    {MENU_ID_SAVE_LINK_AS, L"目标另存为(A)"},
    {MENU_ID_ADD_TO_FAVORITES, L"添加到收藏夹(F)"},
    {MENU_ID_COPY_LINK_ADDRESS, L"复制链接地址(E)"},
    {MENU_ID_COPY, L"复制"},
    {0, nullptr},
    {MENU_ID_SAVE_IMAGE_AS, L"图片另存为(V)"},
    {MENU_ID_COPY_IMAGE_ADDRESS, L"复制图片网址(O)"},
    {MENU_ID_COPY_IMAGE, L"复制图片(Y)"},
    {0, nullptr},
    {MENU_ID_RELOAD, L"刷新(L)"},
    {0, nullptr},
    {MENU_ID_IMAGE_PROPERTIES, L"属性(P)"},
};

// The menu over an editable field.
const MenuLabel kEditMenu[] = {
    {MENU_ID_UNDO, L"撤销"},       {MENU_ID_REDO, L"重做"}, {MENU_ID_COPY, L"复制"},
    {MENU_ID_PASTE, L"粘贴"},      {MENU_ID_CUT, L"剪切"},  {MENU_ID_DELETE, L"删除"},
    {MENU_ID_SELECT_ALL, L"全选"},
};

// Whether the link of the menu's page may be opened from it: the page
// could not reach a file: address itself, so its menu does not either.
bool MayOpenLink(CefRefPtr<CefContextMenuParams> params) {
  return PageMayOpenAddress(params->GetFrameUrl().ToWString(), params->GetLinkUrl().ToWString());
}

void SetEnabled(CefRefPtr<CefMenuModel> model, std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) model->SetEnabled(id, enabled);
}

// Selects the page's first image showing |src| and copies it.
std::wstring CopyImageScript(const std::wstring& src) {
  return L"(function(){var src=" + JsStringLiteral(src) +
         L";var images=document.getElementsByTagName('img');"
         L"for(var i=0;i<images.length;i++){if(images[i].src==src){"
         L"var range=document.createRange();range.selectNode(images[i]);"
         L"var selection=window.getSelection();selection.removeAllRanges();selection.addRange(range);"
         L"document.execCommand('copy');selection.removeAllRanges();break;}}})();";
}

// Shows the image's size.
std::wstring ImageSizeScript(const std::wstring& src) {
  return L"(function(){var image=new Image();image.src=" + JsStringLiteral(src) +
         L";alert('图片尺寸：'+image.width+' x '+image.height);})();";
}

}  // namespace

void WebClient::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                    CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  if (!m_enabled || !model || !params) return;
  // The engine's own menu is always replaced.
  if (model->GetCount() > 0) model->Clear();
  int flags = params->GetTypeFlags();

  if (flags & CM_TYPEFLAG_EDITABLE) {
    for (const MenuLabel& item : kEditMenu) model->AddItem(item.id, item.label);
    return;
  }

  for (const MenuLabel& item : kPageMenu) {
    if (item.id == 0)
      model->AddSeparator();
    else
      model->AddItem(item.id, item.label);
  }
  SetEnabled(
      model,
      {MENU_ID_OPEN_LINK_IN_NEW_TAB, MENU_ID_OPEN_LINK_IN_NEW_WINDOW, MENU_ID_OPEN_LINK_IN_INCOGNITO_WINDOW,
       MENU_ID_SAVE_LINK_AS, MENU_ID_ADD_TO_FAVORITES, MENU_ID_COPY_LINK_ADDRESS, MENU_ID_COPY,
       MENU_ID_SAVE_IMAGE_AS, MENU_ID_COPY_IMAGE_ADDRESS, MENU_ID_COPY_IMAGE, MENU_ID_IMAGE_PROPERTIES},
      false);
  if ((flags & CM_TYPEFLAG_MEDIA) && params->HasImageContents())
    SetEnabled(
        model,
        {MENU_ID_SAVE_IMAGE_AS, MENU_ID_COPY_IMAGE_ADDRESS, MENU_ID_COPY_IMAGE, MENU_ID_IMAGE_PROPERTIES},
        true);
  if ((flags & CM_TYPEFLAG_MEDIA) && params->GetMediaType() == CM_MEDIATYPE_FILE)
    SetEnabled(model, {MENU_ID_SAVE_LINK_AS}, true);
  // There is no private window: its item stays greyed. A link the page
  // may not open itself (a file: address) is not opened from its menu
  // either.
  if (flags & CM_TYPEFLAG_LINK) {
    SetEnabled(model, {MENU_ID_ADD_TO_FAVORITES, MENU_ID_COPY_LINK_ADDRESS}, true);
    if (MayOpenLink(params))
      SetEnabled(model, {MENU_ID_OPEN_LINK_IN_NEW_TAB, MENU_ID_OPEN_LINK_IN_NEW_WINDOW}, true);
  }
  if (flags & CM_TYPEFLAG_SELECTION) SetEnabled(model, {MENU_ID_COPY}, true);
}

bool WebClient::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefContextMenuParams> params, int command_id, EventFlags) {
  if (!params) return false;
  std::wstring link = params->GetLinkUrl().ToWString();
  std::wstring image = params->GetSourceUrl().ToWString();
  switch (command_id) {
    case MENU_ID_OPEN_LINK_IN_NEW_TAB:
      if (MayOpenLink(params)) PostBusText(kTopicTabOpenUrl, link.c_str());
      return true;
    case MENU_ID_OPEN_LINK_IN_NEW_WINDOW:
      if (MayOpenLink(params)) PostBusText(kTopicWindowOpenUrl, link.c_str());
      return true;
    case MENU_ID_OPEN_LINK_IN_INCOGNITO_WINDOW:
      // No private window exists; an ordinary one is not offered in its
      // place.
      return true;
    case MENU_ID_SAVE_LINK_AS:
      if (browser && browser->GetHost()) browser->GetHost()->StartDownload(link);
      return true;
    case MENU_ID_ADD_TO_FAVORITES:
      PostBusText(kTopicShowFavorWnd, link.c_str());
      return true;
    case MENU_ID_COPY_LINK_ADDRESS:
      PostBusText(kTopicCopyUrl, link.c_str());
      return true;
    case MENU_ID_SAVE_IMAGE_AS:
      if (browser && browser->GetHost()) browser->GetHost()->StartDownload(image);
      return true;
    case MENU_ID_COPY_IMAGE_ADDRESS:
      PostBusText(kTopicCopyUrl, image.c_str());
      return true;
    case MENU_ID_COPY_IMAGE:
      if (frame) frame->ExecuteJavaScript(CopyImageScript(image), frame->GetURL(), 0);
      return true;
    case MENU_ID_IMAGE_PROPERTIES:
      if (frame) frame->ExecuteJavaScript(ImageSizeScript(image), frame->GetURL(), 0);
      return true;
    default:
      // Reload, copy, undo and the rest: the engine's own commands.
      return false;
  }
}
