/*
 * Calls IDispEventImpl's Invoke directly on a Sink whose sink map routes five dispids to logging
 * handlers, with no connection made. Fire takes arguments in the handler's declared order,
 * reverses them into DISPPARAMS the way COM lays them out, invokes, then frees the strings it was
 * given. The cases check conversion to each parameter type, too few and too many arguments, writes
 * through references, a handler that throws, and entries under another control id. The last tests
 * check the sink's QueryInterface and fixed reference count, and advising on a real WebBrowser
 * control.
 */
#include <windows.h>

#include <exdisp.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atl/atlcom.h"
#include "platform/atl/atldispevent.h"

// An event sink's Invoke over its sink map: which handler runs, and how the
// event's arguments (in reverse order in DISPPARAMS) reach it.

namespace {

// Dispids chosen by these tests; the sink map sends each to the handler of the same name.
const DISPID kTwoTexts = 1;
const DISPID kEverything = 2;
const DISPID kOutParams = 3;
const DISPID kThrows = 4;
const DISPID kNothing = 5;

// IDispEventImpl's first argument, 7, is matched against each SINK_ENTRY_EX's first argument, so
// only entries under 7 are this sink's.
class Sink : public IDispEventImpl<7, Sink, &DIID_DWebBrowserEvents2> {
 public:
  BEGIN_SINK_MAP(Sink)
  SINK_ENTRY_EX(7, DIID_DWebBrowserEvents2, kTwoTexts, TwoTexts)
  SINK_ENTRY_EX(7, DIID_DWebBrowserEvents2, kEverything, Everything)
  SINK_ENTRY_EX(7, DIID_DWebBrowserEvents2, kOutParams, OutParams)
  SINK_ENTRY_EX(7, DIID_DWebBrowserEvents2, kThrows, Throws)
  SINK_ENTRY_EX(7, DIID_DWebBrowserEvents2, kNothing, Nothing)
  // An entry of another control of the owner's: never this sink's.
  SINK_ENTRY_EX(8, DIID_DWebBrowserEvents2, kNothing + 1, Nothing)
  END_SINK_MAP()

  std::vector<std::wstring> calls;

  void TwoTexts(BSTR first, BSTR second) {
    // A null BSTR is logged as "(null)", which shows an empty VARIANT arriving as null.
    calls.push_back(std::wstring(first ? first : L"(null)") + L"," + (second ? second : L"(null)"));
  }
  void Everything(IDispatch* disp, VARIANT* v, long number, DWORD flags, VARIANT_BOOL flag) {
    // The by-reference variant arrives as a VARIANT* pointing at the target, which is why "deep"
    // is read here.
    std::wstring text = v && v->vt == VT_BSTR ? v->bstrVal : L"?";
    calls.push_back((disp ? L"disp," : L"null,") + text + L"," + std::to_wstring(number) + L"," +
                    std::to_wstring(flags) + L"," + (flag ? L"true" : L"false"));
  }
  // Writes through both pointers; the refused cases check Invoke stops before this runs.
  void OutParams(IDispatch** out, VARIANT_BOOL* cancel) {
    *out = handOut;
    *cancel = VARIANT_TRUE;
    calls.push_back(L"out");
  }
  // The exception does not leave Invoke, which returns DISP_E_EXCEPTION.
  void Throws() { throw std::runtime_error("handler failed"); }
  void Nothing() { calls.push_back(L"nothing"); }

  IDispatch* handOut = nullptr;
};

// The string is allocated here and freed by Fire.
VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// Stores value in lVal under any type. On this little-endian platform a VT_I2 reads the low half,
// so 1 stays 1, and LONG_MIN under VT_UI4 reads as 2147483648.
VARIANT Long(long value, VARTYPE type = VT_I4) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  v.lVal = value;
  return v;
}

// Invokes dispid with args given in declared order.
HRESULT Fire(IDispatch* sink, DISPID dispid, std::vector<VARIANT> args) {
  // DISPPARAMS holds the last argument first, so e.g. {a, b} is passed as {b, a}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // With no arguments a null array and a count of 0 are passed.
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                       static_cast<UINT>(reversed.size()), 0};
  HRESULT hr = sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  // The copies in reversed share the same strings, so only args frees them, once each.
  for (VARIANT& v : args) {
    if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
  }
  return hr;
}

TEST(AtlDispEventTest, ArgumentsArriveInDeclaredOrder) {
  Sink sink;
  // Owns the text; byRef only points at it, so Fire never frees it.
  CComVariant byRefTarget(L"deep");
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = &byRefTarget;
  VARIANT flag;
  VariantInit(&flag);
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_TRUE;
  VARIANT disp;
  VariantInit(&disp);
  disp.vt = VT_DISPATCH;
  // Points at the sink itself without taking a reference.
  disp.pdispVal = &sink;

  struct Case {
    const char* name;
    DISPID dispid;
    std::vector<VARIANT> args;
    HRESULT result;
    const wchar_t* call;  // null: the handler is not called
  };
  // An empty VARIANT() reaches a BSTR parameter as a null BSTR and an IDispatch* parameter as
  // null. With three given for two, the handler gets the first two in declared order.
  const Case cases[] = {
      {"two texts", kTwoTexts, {Text(L"a"), Text(L"b")}, S_OK, L"a,b"},
      {"empty text is null", kTwoTexts, {VARIANT(), Text(L"b")}, S_OK, L"(null),b"},
      {"extra arguments are not read", kTwoTexts, {Text(L"a"), Text(L"b"), Text(L"c")}, S_OK, L"a,b"},
      {"too few", kTwoTexts, {Text(L"a")}, DISP_E_BADPARAMCOUNT, nullptr},
      {"wrong type", kTwoTexts, {Text(L"a"), Long(3)}, DISP_E_TYPEMISMATCH, nullptr},
      {"every kind",
       kEverything,
       {disp, byRef, Long(-5), Long(7, VT_UI4), flag},
       S_OK,
       L"disp,deep,-5,7,true"},
      {"unsigned flags with the top bit",
       kEverything,
       {VARIANT(), byRef, Long(1, VT_I2), Long(LONG_MIN, VT_UI4), flag},
       S_OK,
       L"null,deep,1,2147483648,true"},
      {"a flag that is no flag",
       kEverything,
       {disp, byRef, Long(1), Long(1), Text(L"yes")},
       DISP_E_TYPEMISMATCH,
       nullptr},
      {"no arguments wanted", kNothing, {}, S_OK, L"nothing"},
      {"no arguments wanted, some given", kNothing, {Long(1)}, S_OK, L"nothing"},
      {"another control's entry", kNothing + 1, {}, DISP_E_MEMBERNOTFOUND, nullptr},
      {"no entry", 4242, {}, DISP_E_MEMBERNOTFOUND, nullptr},
      {"the handler throws", kThrows, {}, DISP_E_EXCEPTION, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.calls.clear();
    // Fire frees each case's strings, so every case in the table is fired only once.
    EXPECT_EQ(c.result, Fire(&sink, c.dispid, c.args));
    if (c.call)
      EXPECT_EQ(std::vector<std::wstring>{c.call}, sink.calls);
    else
      EXPECT_TRUE(sink.calls.empty());
  }
  // No arguments and no DISPPARAMS at all both mean zero arguments, which satisfies Nothing but is
  // too few for TwoTexts.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(S_OK, sink.Invoke(kNothing, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  EXPECT_EQ(S_OK, sink.Invoke(kNothing, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(DISP_E_BADPARAMCOUNT,
            sink.Invoke(kTwoTexts, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
}

TEST(AtlDispEventTest, OutParametersAreWrittenThroughTheirReferences) {
  Sink sink;
  // The handler's output is the sink itself, compared at 509.
  sink.handOut = &sink;
  IDispatch* out = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT outArg, cancelArg;
  VariantInit(&outArg);
  outArg.vt = VT_BYREF | VT_DISPATCH;
  // out is written through this reference.
  outArg.ppdispVal = &out;
  VariantInit(&cancelArg);
  cancelArg.vt = VT_BYREF | VT_BOOL;
  cancelArg.pboolVal = &cancel;
  EXPECT_EQ(S_OK, Fire(&sink, kOutParams, {outArg, cancelArg}));
  EXPECT_EQ(static_cast<IDispatch*>(&sink), out);
  EXPECT_EQ(VARIANT_TRUE, cancel);

  // By value where a reference is needed: refused, nothing written.
  sink.calls.clear();
  VARIANT byValue;
  VariantInit(&byValue);
  byValue.vt = VT_BOOL;
  // A VARIANT_BOOL* parameter given a plain VT_BOOL is refused.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Fire(&sink, kOutParams, {outArg, byValue}));
  VARIANT nullRef = outArg;
  nullRef.ppdispVal = nullptr;
  // A reference type holding a null pointer is refused as well.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Fire(&sink, kOutParams, {nullRef, cancelArg}));
  EXPECT_TRUE(sink.calls.empty());
}

TEST(AtlDispEventTest, TheSinkAnswersAsItsDispinterfaceAndCountsNoReferences) {
  Sink sink;
  struct Case {
    IID iid;
    HRESULT result;
  };
  const Case cases[] = {{DIID_DWebBrowserEvents2, S_OK},
                        {IID_IDispatch, S_OK},
                        {IID_IUnknown, S_OK},
                        {DIID_DWebBrowserEvents, E_NOINTERFACE},
                        {IID_IWebBrowser2, E_NOINTERFACE}};
  for (const Case& c : cases) {
    // Preset to a non-null value so that a failed query is seen to clear it.
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.result, sink.QueryInterface(c.iid, &found));
    // All three accepted ids return the same pointer, the sink's IDispatch base.
    EXPECT_EQ(c.result == S_OK ? static_cast<void*>(static_cast<IDispatch*>(&sink)) : nullptr, found);
  }
  EXPECT_EQ(E_POINTER, sink.QueryInterface(IID_IDispatch, nullptr));
  // AddRef and Release both return 1: the sink lives on the stack and Release never deletes it.
  EXPECT_EQ(1u, sink.AddRef());
  EXPECT_EQ(1u, sink.Release());
  UINT count = 9;
  // The sink has no type information, so the preset 9 becomes 0.
  EXPECT_EQ(S_OK, sink.GetTypeInfoCount(&count));
  EXPECT_EQ(0u, count);
}

TEST(AtlDispEventTest, TheSinkConnectsToAControlsEventsAndDisconnectsOnce) {
  // OLE must be up to create the WebBrowser control.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    CComPtr<IWebBrowser2> control;
    ASSERT_EQ(S_OK, control.CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER));
    Sink sink;
    EXPECT_FALSE(sink.IsAdvised());
    // Unadvising before any advise does nothing and says so with S_FALSE.
    EXPECT_EQ(S_FALSE, sink.DispEventUnadvise(control));
    ASSERT_EQ(S_OK, sink.DispEventAdvise(control));
    EXPECT_TRUE(sink.IsAdvised());
    // A second advise while connected is refused.
    EXPECT_EQ(E_UNEXPECTED, sink.DispEventAdvise(control));
    EXPECT_EQ(S_OK, sink.DispEventUnadvise(control));
    EXPECT_FALSE(sink.IsAdvised());
    EXPECT_EQ(S_FALSE, sink.DispEventUnadvise(control));
    EXPECT_EQ(E_POINTER, sink.DispEventAdvise(nullptr));

    // An object without connection points has no events to give.
    Sink other;
    EXPECT_EQ(E_NOINTERFACE, sink.DispEventAdvise(static_cast<IDispatch*>(&other)));
    // The failed advise leaves the sink unconnected.
    EXPECT_FALSE(sink.IsAdvised());
  }
  // The inner block releases the control and the sink before OLE is shut down.
  OleUninitialize();
}

}  // namespace
