/*
 * Plain C enums and structs that the engine's interfaces pass by value: thread and process ids,
 * callback return codes, network error codes, URL-request flags and states, menu and context-menu
 * ids and flags, input-event flags, geometry, time and the settings structs. The flag enums hold
 * single bits meant to be combined with |, while the other enums list values that exclude one
 * another. String members are cef_string_t structures, so a settings struct is filled through
 * CefString wrappers that refer to its members. The typedefs after the extern block give C++ names
 * to the enums the class interfaces use.
 */
#pragma once

#include "include/base/cef_basictypes.h"
#include "include/internal/cef_string.h"

extern "C" {

typedef uint32 cef_color_t;

// Logging levels of the engine's log file.
typedef enum {
  LOGSEVERITY_DEFAULT,
  LOGSEVERITY_VERBOSE,
  // An alias, not a new level: DEBUG and VERBOSE are both 1, and counting resumes from there, so
  // INFO is 2, WARNING 3 and ERROR 4, with DISABLE set far above them at 99.
  LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_DISABLE = 99
} cef_log_severity_t;

// Zero is STATE_DEFAULT, so every cef_state_t field of a zero-initialized cef_browser_settings_t
// starts as default, and only fields set to STATE_ENABLED or STATE_DISABLED differ from it.
typedef enum {
  STATE_DEFAULT = 0,
  STATE_ENABLED,
  STATE_DISABLED,
} cef_state_t;

// The engine's named threads (browser process).
typedef enum {
  // Named through the CefThreadId typedef by CefCurrentlyOn, CefPostTask and
  // CefTaskRunner::GetForThread; posting to a thread that does not run returns false.
  TID_UI,
  TID_DB,
  TID_FILE,
  TID_FILE_USER_BLOCKING,
  TID_PROCESS_LAUNCHER,
  TID_CACHE,
  TID_IO,
  TID_RENDERER,
} cef_thread_id_t;

typedef enum {
  PID_BROWSER,
  PID_RENDERER,
} cef_process_id_t;

// Passed to CefRequestHandler::OnRenderProcessTerminated as its TerminationStatus.
typedef enum {
  TS_ABNORMAL_TERMINATION,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED,
} cef_termination_status_t;

// The answer of CefRequestHandler::OnBeforeResourceLoad: RV_CANCEL (0) stops the request,
// RV_CONTINUE (1) sends it now, and RV_CONTINUE_ASYNC (2) holds it until the handler answers
// through its CefRequestCallback.
typedef enum {
  RV_CANCEL = 0,
  RV_CONTINUE,
  RV_CONTINUE_ASYNC,
} cef_return_value_t;

typedef enum {
  // VTYPE_INVALID (0) and VTYPE_NULL (1) are distinct values, so a value holding null is not the
  // same as one that holds nothing valid.
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
} cef_value_type_t;

// How a new window or tab was asked for.
typedef enum {
  // Passed to CefRequestHandler::OnOpenURLFromTab as target_disposition.
  WOD_UNKNOWN,
  WOD_SUPPRESS_OPEN,
  WOD_CURRENT_TAB,
  WOD_SINGLETON_TAB,
  WOD_NEW_FOREGROUND_TAB,
  WOD_NEW_BACKGROUND_TAB,
  WOD_NEW_POPUP,
  WOD_NEW_WINDOW,
  WOD_SAVE_TO_DISK,
  WOD_OFF_THE_RECORD,
  WOD_IGNORE_ACTION
} cef_window_open_disposition_t;

// Navigation transition: a source value in the low byte, qualifier flags above.
typedef enum {
  // Split a value with the masks rather than comparing it whole. For example, a reload reached by
  // Back gives TT_RELOAD | TT_FORWARD_BACK_FLAG = 0x01000008; masking with TT_SOURCE_MASK gives 8,
  // which is TT_RELOAD, and masking with TT_QUALIFIER_MASK gives 0x01000000.
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_MANUAL_SUBFRAME = 4,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8,
  TT_SOURCE_MASK = 0xFF,
  TT_BLOCKED_FLAG = 0x00800000,
  TT_FORWARD_BACK_FLAG = 0x01000000,
  TT_CHAIN_START_FLAG = 0x10000000,
  TT_CHAIN_END_FLAG = 0x20000000,
  TT_CLIENT_REDIRECT_FLAG = 0x40000000,
  TT_SERVER_REDIRECT_FLAG = 0x80000000,
  // The two redirect flags together (0x40000000 | 0x80000000), so a nonzero value &
  // TT_IS_REDIRECT_MASK means a redirect of either kind.
  TT_IS_REDIRECT_MASK = 0xC0000000,
  TT_QUALIFIER_MASK = 0xFFFFFF00,
} cef_transition_type_t;

typedef enum {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_FONT_RESOURCE,
  RT_SUB_RESOURCE,
  RT_OBJECT,
  RT_MEDIA,
  RT_WORKER,
  RT_SHARED_WORKER,
  RT_PREFETCH,
  RT_FAVICON,
  RT_XHR,
  RT_PING,
  RT_SERVICE_WORKER,
} cef_resource_type_t;

// Single bits to be OR-ed into a request's flags, for example UR_FLAG_SKIP_CACHE |
// UR_FLAG_ALLOW_CACHED_CREDENTIALS = 3. Bits 2, 4 and 5 have no name here.
typedef enum {
  UR_FLAG_NONE = 0,
  UR_FLAG_SKIP_CACHE = 1 << 0,
  UR_FLAG_ALLOW_CACHED_CREDENTIALS = 1 << 1,
  UR_FLAG_REPORT_UPLOAD_PROGRESS = 1 << 3,
  UR_FLAG_NO_DOWNLOAD_DATA = 1 << 6,
  UR_FLAG_NO_RETRY_ON_5XX = 1 << 7,
  // A redirect ends the request: it completes as cancelled, with the
  // redirect's answer (its status and Location) as its response.
  UR_FLAG_STOP_ON_REDIRECT = 1 << 8,
} cef_urlrequest_flags_t;

// Where a URL request stands.
typedef enum {
  // CefURLRequest::GetRequestStatus reports UR_IO_PENDING until OnRequestComplete. UR_CANCELED is
  // what follows Cancel() or a redirect under UR_FLAG_STOP_ON_REDIRECT.
  UR_UNKNOWN = 0,
  UR_SUCCESS,
  UR_IO_PENDING,
  UR_CANCELED,
  UR_FAILED,
} cef_urlrequest_status_t;

typedef enum {
  REFERRER_POLICY_ALWAYS,
  REFERRER_POLICY_DEFAULT,
  REFERRER_POLICY_NEVER,
  REFERRER_POLICY_ORIGIN,
} cef_referrer_policy_t;

// Network error codes reported to OnLoadError (negative; 0 is no error).
typedef enum {
  // Grouped by hundreds, going by their names: -1xx connection and SSL failures, -2xx certificate
  // errors, -3xx URL and HTTP answer errors, and -400 a cache miss. CefURLRequest::GetRequestError
  // reports 0 when there is no error.
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_INVALID_HANDLE = -5,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_UNEXPECTED = -9,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_INVALID = -108,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
  ERR_TUNNEL_CONNECTION_FAILED = -111,
  ERR_NO_SSL_VERSIONS_ENABLED = -112,
  ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
  ERR_SSL_RENEGOTIATION_REQUESTED = -114,
  ERR_PROXY_AUTH_UNSUPPORTED = -115,
  ERR_PROXY_CONNECTION_FAILED = -130,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  // The certificate range runs from BEGIN (-200) down to END (-213), so a code c is a certificate
  // error when ERR_CERT_END <= c && c <= ERR_CERT_BEGIN. That test also admits -209, which has no
  // name here.
  ERR_CERT_BEGIN = ERR_CERT_COMMON_NAME_INVALID,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_CERT_WEAK_SIGNATURE_ALGORITHM = -208,
  ERR_CERT_NON_UNIQUE_NAME = -210,
  ERR_CERT_WEAK_KEY = -211,
  ERR_CERT_NAME_CONSTRAINT_VIOLATION = -212,
  ERR_CERT_VALIDITY_TOO_LONG = -213,
  ERR_CERT_END = ERR_CERT_VALIDITY_TOO_LONG,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_INVALID_CHUNKED_ENCODING = -321,
  ERR_METHOD_NOT_SUPPORTED = -322,
  ERR_UNEXPECTED_PROXY_AUTH = -323,
  ERR_EMPTY_RESPONSE = -324,
  ERR_RESPONSE_HEADERS_TOO_BIG = -325,
  ERR_CONTENT_DECODING_FAILED = -330,
  ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH = -349,
  // These two end a URL request whose body was cut short: a body shorter than its stated length
  // gives -354, and a chunked body whose last chunk never arrived gives -355.
  ERR_CONTENT_LENGTH_MISMATCH = -354,
  ERR_INCOMPLETE_CHUNKED_ENCODING = -355,
  ERR_INVALID_HTTP_RESPONSE = -370,
  ERR_CACHE_MISS = -400,
  ERR_INSECURE_RESPONSE = -501,
} cef_errorcode_t;

// Supported certificate status flags (a few the engine reports).
typedef enum {
  // Bits returned by CefSSLInfo::GetCertStatus; several can be set at once, for example
  // DATE_INVALID | AUTHORITY_INVALID = 6. Bits 3 to 5 have no name here.
  CERT_STATUS_NONE = 0,
  CERT_STATUS_COMMON_NAME_INVALID = 1 << 0,
  CERT_STATUS_DATE_INVALID = 1 << 1,
  CERT_STATUS_AUTHORITY_INVALID = 1 << 2,
  CERT_STATUS_REVOKED = 1 << 6,
  CERT_STATUS_INVALID = 1 << 7,
} cef_cert_status_t;

// Built-in context-menu command ids. Ids from MENU_ID_USER_FIRST to
// MENU_ID_USER_LAST belong to the client.
typedef enum {
  MENU_ID_BACK = 100,
  MENU_ID_FORWARD = 101,
  MENU_ID_RELOAD = 102,
  MENU_ID_RELOAD_NOCACHE = 103,
  MENU_ID_STOPLOAD = 104,
  MENU_ID_UNDO = 110,
  MENU_ID_REDO = 111,
  MENU_ID_CUT = 112,
  MENU_ID_COPY = 113,
  MENU_ID_PASTE = 114,
  MENU_ID_DELETE = 115,
  MENU_ID_SELECT_ALL = 116,
  MENU_ID_FIND = 130,
  MENU_ID_PRINT = 131,
  MENU_ID_VIEW_SOURCE = 132,
  // Five suggestion slots: suggestion i (0 to 4) has id MENU_ID_SPELLCHECK_SUGGESTION_0 + i, so
  // the last one, 204, is MENU_ID_SPELLCHECK_SUGGESTION_LAST.
  MENU_ID_SPELLCHECK_SUGGESTION_0 = 200,
  MENU_ID_SPELLCHECK_SUGGESTION_LAST = 204,
  MENU_ID_NO_SPELLING_SUGGESTIONS = 205,
  MENU_ID_ADD_TO_DICTIONARY = 206,
  // Both ends are included, giving the client 2001 ids (26500 through 28500), well clear of the
  // built-in ids below 300.
  MENU_ID_USER_FIRST = 26500,
  MENU_ID_USER_LAST = 28500,
} cef_menu_id_t;

typedef enum {
  MENUITEMTYPE_NONE,
  MENUITEMTYPE_COMMAND,
  MENUITEMTYPE_CHECK,
  MENUITEMTYPE_RADIO,
  MENUITEMTYPE_SEPARATOR,
  MENUITEMTYPE_SUBMENU,
} cef_menu_item_type_t;

// What a context menu was opened on.
typedef enum {
  // Bits that combine to describe the click target; for example, a link inside a selection gives
  // CM_TYPEFLAG_LINK | CM_TYPEFLAG_SELECTION = 4 | 16 = 20.
  CM_TYPEFLAG_NONE = 0,
  CM_TYPEFLAG_PAGE = 1 << 0,
  CM_TYPEFLAG_FRAME = 1 << 1,
  CM_TYPEFLAG_LINK = 1 << 2,
  CM_TYPEFLAG_MEDIA = 1 << 3,
  CM_TYPEFLAG_SELECTION = 1 << 4,
  CM_TYPEFLAG_EDITABLE = 1 << 5,
} cef_context_menu_type_flags_t;

typedef enum {
  CM_MEDIATYPE_NONE,
  CM_MEDIATYPE_IMAGE,
  CM_MEDIATYPE_VIDEO,
  CM_MEDIATYPE_AUDIO,
  CM_MEDIATYPE_FILE,
  CM_MEDIATYPE_PLUGIN,
} cef_context_menu_media_type_t;

typedef enum {
  CM_MEDIAFLAG_NONE = 0,
  CM_MEDIAFLAG_ERROR = 1 << 0,
  CM_MEDIAFLAG_PAUSED = 1 << 1,
  CM_MEDIAFLAG_MUTED = 1 << 2,
  CM_MEDIAFLAG_LOOP = 1 << 3,
  CM_MEDIAFLAG_CAN_SAVE = 1 << 4,
  CM_MEDIAFLAG_HAS_AUDIO = 1 << 5,
  CM_MEDIAFLAG_HAS_VIDEO = 1 << 6,
  CM_MEDIAFLAG_CONTROL_ROOT_ELEMENT = 1 << 7,
  CM_MEDIAFLAG_CAN_PRINT = 1 << 8,
  CM_MEDIAFLAG_CAN_ROTATE = 1 << 9,
} cef_context_menu_media_state_flags_t;

// Each bit says whether that edit command can be offered for the field under the menu.
typedef enum {
  CM_EDITFLAG_NONE = 0,
  CM_EDITFLAG_CAN_UNDO = 1 << 0,
  CM_EDITFLAG_CAN_REDO = 1 << 1,
  CM_EDITFLAG_CAN_CUT = 1 << 2,
  CM_EDITFLAG_CAN_COPY = 1 << 3,
  CM_EDITFLAG_CAN_PASTE = 1 << 4,
  CM_EDITFLAG_CAN_DELETE = 1 << 5,
  CM_EDITFLAG_CAN_SELECT_ALL = 1 << 6,
  CM_EDITFLAG_CAN_TRANSLATE = 1 << 7,
} cef_context_menu_edit_state_flags_t;

typedef enum {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
  // A separate bit from EVENTFLAG_CONTROL_DOWN, so a test for one modifier does not match the
  // other.
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
  EVENTFLAG_NUM_LOCK_ON = 1 << 8,
  EVENTFLAG_IS_KEY_PAD = 1 << 9,
  EVENTFLAG_IS_LEFT = 1 << 10,
  EVENTFLAG_IS_RIGHT = 1 << 11,
} cef_event_flags_t;

typedef struct _cef_rect_t {
  int x;
  int y;
  int width;
  int height;
} cef_rect_t;

typedef struct _cef_point_t {
  int x;
  int y;
} cef_point_t;

typedef struct _cef_size_t {
  int width;
  int height;
} cef_size_t;

// A calendar time in UTC.
typedef struct _cef_time_t {
  int year;
  // Only these fields state their ranges: month starts at 1, day_of_month starts at 1, and
  // day_of_week starts at 0 for Sunday.
  int month;         // 1-12
  int day_of_week;   // 0 = Sunday
  int day_of_month;  // 1-31
  int hour;
  int minute;
  int second;
  int millisecond;
} cef_time_t;

int cef_time_to_timet(const cef_time_t* cef_time, time_t* time);
int cef_time_from_timet(time_t time, cef_time_t* cef_time);

// Settings of the whole engine, given to CefInitialize.
typedef struct _cef_settings_t {
  // Every cef_string_t member of this struct is usually set through a referring CefString, for
  // example CefString(&settings.cache_path) = path, which writes into the struct itself.
  size_t size;
  int single_process;
  int no_sandbox;
  cef_string_t browser_subprocess_path;
  int multi_threaded_message_loop;
  int windowless_rendering_enabled;
  int command_line_args_disabled;
  cef_string_t cache_path;
  cef_string_t user_data_path;
  int persist_session_cookies;
  int persist_user_preferences;
  cef_string_t user_agent;
  cef_string_t product_version;
  cef_string_t locale;
  cef_string_t log_file;
  cef_log_severity_t log_severity;
  cef_string_t javascript_flags;
  cef_string_t resources_dir_path;
  cef_string_t locales_dir_path;
  int pack_loading_disabled;
  int remote_debugging_port;
  int uncaught_exception_stack_size;
  int context_safety_implementation;
  int ignore_certificate_errors;
  int enable_net_security_expiration;
  cef_color_t background_color;
  cef_string_t accept_language_list;
} cef_settings_t;

// Settings of one browser.
typedef struct _cef_browser_settings_t {
  size_t size;
  int windowless_frame_rate;
  cef_string_t standard_font_family;
  cef_string_t fixed_font_family;
  cef_string_t serif_font_family;
  cef_string_t sans_serif_font_family;
  int default_font_size;
  int default_fixed_font_size;
  int minimum_font_size;
  cef_string_t default_encoding;
  cef_state_t remote_fonts;
  cef_state_t javascript;
  cef_state_t javascript_open_windows;
  cef_state_t javascript_close_windows;
  cef_state_t javascript_access_clipboard;
  cef_state_t javascript_dom_paste;
  cef_state_t plugins;
  cef_state_t universal_access_from_file_urls;
  cef_state_t file_access_from_file_urls;
  cef_state_t web_security;
  cef_state_t image_loading;
  cef_state_t image_shrink_standalone_to_fit;
  cef_state_t text_area_resize;
  cef_state_t tab_to_links;
  cef_state_t local_storage;
  cef_state_t databases;
  cef_state_t application_cache;
  cef_state_t webgl;
  cef_color_t background_color;
  cef_string_t accept_language_list;
} cef_browser_settings_t;

// Given to CefRequestContext::CreateContext. The fields repeat the same-named ones of
// cef_settings_t for a single context.
typedef struct _cef_request_context_settings_t {
  size_t size;
  cef_string_t cache_path;
  int persist_session_cookies;
  int persist_user_preferences;
  int ignore_certificate_errors;
  int enable_net_security_expiration;
  cef_string_t accept_language_list;
} cef_request_context_settings_t;

// Window features asked for by window.open.
typedef struct _cef_popup_features_t {
  // Each coordinate and extent is paired with a ...Set field that tells whether window.open gave
  // that value.
  int x;
  int xSet;
  int y;
  int ySet;
  int width;
  int widthSet;
  int height;
  int heightSet;
  int menuBarVisible;
  int statusBarVisible;
  int toolBarVisible;
  int locationBarVisible;
  int scrollbarsVisible;
  int resizable;
  int fullscreen;
  int dialog;
} cef_popup_features_t;

typedef struct _cef_cookie_t {
  cef_string_t name;
  cef_string_t value;
  cef_string_t domain;
  cef_string_t path;
  int secure;
  int httponly;
  cef_time_t creation;
  cef_time_t last_access;
  // Tells whether expires holds a time; without it, the expires field carries no date.
  int has_expires;
  cef_time_t expires;
} cef_cookie_t;

}  // extern "C"

// C++ names for the enums above, as used by the class interfaces, for example CefThreadId in
// CefPostTask and CefErrorCode in CefURLRequest.
typedef cef_thread_id_t CefThreadId;
typedef cef_process_id_t CefProcessId;
typedef cef_value_type_t CefValueType;
typedef cef_window_open_disposition_t CefWindowOpenDisposition;
typedef cef_transition_type_t CefTransitionType;
typedef cef_errorcode_t CefErrorCode;
typedef cef_log_severity_t CefLogSeverity;
typedef cef_menu_item_type_t CefMenuItemType;
typedef cef_event_flags_t CefEventFlags;
typedef cef_resource_type_t CefResourceType;
typedef cef_return_value_t CefReturnValue;
typedef cef_referrer_policy_t CefReferrerPolicy;
typedef cef_termination_status_t CefTerminationStatus;
typedef cef_cert_status_t CefCertStatus;
