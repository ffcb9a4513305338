/*
 * Tests ATL's COM layer on small test classes. Thing has two interfaces and a FinalConstruct that
 * can be made to fail, MoreThing adds one interface and chains to Thing's table, and Aggregate
 * serves as an outer object. The fixture notes _Module's lock count before each test and checks in
 * TearDown that it came back, so an object left alive fails the test that made it. g_deleted
 * counts Thing destructor runs, which tells when an object really goes. The last two tests check
 * CComBSTR and CComVariant without the fixture.
 */
#include <windows.h>

#include <docobj.h>
#include <gtest/gtest.h>
#include <oleidl.h>

#include "platform/atl/atlcom.h"

// COM objects of plain classes: interface tables, reference counts, the
// module's count of live objects, aggregation, and the owning holders.

namespace {

// Counts destructor runs of Thing, including when it is the base of MoreThing or sits inside
// CComPolyObject<Thing>; SetUp sets it back to zero for each test.
int g_deleted = 0;

// Two interfaces of its own.
class Thing : public CComObjectRootEx<CComSingleThreadModel>, public IPersist, public IOleWindow {
 public:
  BEGIN_COM_MAP(Thing)
  COM_INTERFACE_ENTRY(IPersist)
  COM_INTERFACE_ENTRY(IOleWindow)
  END_COM_MAP()

  ~Thing() { ++g_deleted; }
  // Reads the static failConstruct switch, so every Thing made while it is set fails its creation;
  // SetUp clears it so one test's setting never reaches the next.
  HRESULT FinalConstruct() { return failConstruct ? E_OUTOFMEMORY : S_OK; }

  STDMETHOD(GetClassID)(CLSID* id) override {
    *id = CLSID_NULL;
    return S_OK;
  }
  STDMETHOD(GetWindow)(HWND* window) override {
    *window = nullptr;
    return S_OK;
  }
  STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }

  static bool failConstruct;
};
bool Thing::failConstruct = false;

// One more interface, then the base's table.
class MoreThing : public Thing, public IOleCommandTarget {
 public:
  BEGIN_COM_MAP(MoreThing)
  COM_INTERFACE_ENTRY(IOleCommandTarget)
  COM_INTERFACE_ENTRY_CHAIN(Thing)
  END_COM_MAP()

  STDMETHOD(QueryStatus)(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) override { return E_NOTIMPL; }
  STDMETHOD(Exec)(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
};

// Returns the object's IUnknown identity but releases it at once, so the pointer carries no
// reference and is only fit for comparing while other references keep the object alive; it is null
// if the query fails.
IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();
  return identity;
}

// Reads the current count without changing it: AddRef raises it and Release returns the lowered
// value, e.g. 2 goes to 3 and back, and 2 is returned.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

class AtlComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deleted = 0;
    Thing::failConstruct = false;
    // Live objects counted before the test, which TearDown compares against.
    objects = _Module.GetLockCount();
  }
  void TearDown() override { EXPECT_EQ(objects, _Module.GetLockCount()) << "an object outlived its test"; }

  LONG objects = 0;
};

TEST_F(AtlComTest, TheTableAnswersItsInterfacesAndTheChainedOnes) {
  CComObject<MoreThing>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<MoreThing>::CreateInstance(&made));
  CComPtr<IOleCommandTarget> object(made);
  IUnknown* identity = Identity(object);
  ASSERT_NE(nullptr, identity);

  struct Case {
    const char* name;
    IID iid;
    HRESULT result;
  };
  // clang-format off
  const Case cases[] = {
      {"IUnknown",          IID_IUnknown,          S_OK},
      {"own interface",     IID_IOleCommandTarget, S_OK},
      {"chained",           IID_IPersist,          S_OK},
      {"chained, second",   IID_IOleWindow,        S_OK},
      {"not in any table",  IID_IDispatch,         E_NOINTERFACE},
      {"not in any either", IID_IOleObject,        E_NOINTERFACE},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to a non-null value so that a failing query is seen to clear it.
    void* found = reinterpret_cast<void*>(1);
    // Taken each round, because earlier rounds release the reference they got.
    ULONG before = Count(object);
    EXPECT_EQ(c.result, object->QueryInterface(c.iid, &found));
    if (c.result != S_OK) {
      EXPECT_EQ(nullptr, found);
      EXPECT_EQ(before, Count(object));
      continue;
    }
    ASSERT_NE(nullptr, found);
    auto* unknown = static_cast<IUnknown*>(found);
    // E.g. with only the CComPtr holding it, before is 1 and a successful query makes 2.
    EXPECT_EQ(before + 1, Count(object)) << "the answer carries one reference";
    EXPECT_EQ(identity, Identity(unknown)) << "every interface leads to one identity";
    unknown->Release();
  }
  // A null out pointer is refused with E_POINTER.
  EXPECT_EQ(E_POINTER, object->QueryInterface(IID_IPersist, nullptr));
}

TEST_F(AtlComTest, AnObjectLivesFromItsFirstReferenceToItsLast) {
  CComObject<Thing>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<Thing>::CreateInstance(&made));
  // The object adds one to the module's lock count even though its reference count is still zero,
  // which is why the first AddRef returns 1.
  EXPECT_EQ(objects + 1, _Module.GetLockCount());
  EXPECT_EQ(1u, made->AddRef());
  EXPECT_EQ(2u, made->AddRef());
  EXPECT_EQ(1u, made->Release());
  EXPECT_EQ(0, g_deleted);
  // The last Release deletes the object, as g_deleted going from 0 to 1 shows.
  EXPECT_EQ(0u, made->Release());
  EXPECT_EQ(1, g_deleted);

  Thing::failConstruct = true;
  // A failing FinalConstruct fails CreateInstance, leaves the out pointer null and destroys the
  // half-made object, so g_deleted goes from 1 to 2.
  EXPECT_EQ(E_OUTOFMEMORY, CComObject<Thing>::CreateInstance(&made));
  EXPECT_EQ(nullptr, made);
  EXPECT_EQ(2, g_deleted);
  EXPECT_EQ(E_POINTER, CComObject<Thing>::CreateInstance(nullptr));
}

// An aggregate that keeps an inner object's own IUnknown and hands out its
// interfaces as the aggregate's.
class Aggregate : public CComObjectRootEx<CComSingleThreadModel>, public IOleCommandTarget {
 public:
  BEGIN_COM_MAP(Aggregate)
  COM_INTERFACE_ENTRY(IOleCommandTarget)
  END_COM_MAP()
  STDMETHOD(QueryStatus)(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) override { return E_NOTIMPL; }
  STDMETHOD(Exec)(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
};

TEST_F(AtlComTest, APolyObjectIsItsOwnOuterObjectAloneAndTheAggregatesInside) {
  {
    CComPolyObject<Thing>* alone = nullptr;
    // With no outer object, the poly object acts as its own outer, so its IUnknown is the identity
    // every interface leads to.
    ASSERT_EQ(S_OK, CComPolyObject<Thing>::CreateInstance(nullptr, &alone));
    CComPtr<IUnknown> holder(static_cast<IUnknown*>(alone));
    CComQIPtr<IPersist> persist(holder);
    ASSERT_TRUE(persist);
    EXPECT_EQ(static_cast<IUnknown*>(alone), Identity(persist));
    // holder and persist each keep one reference on the same object.
    EXPECT_EQ(2u, Count(holder)) << "both holders count on the one object";
  }
  // Leaving the block releases both holders, which deletes the object.
  EXPECT_EQ(1, g_deleted);

  CComObject<Aggregate>* outerMade = nullptr;
  ASSERT_EQ(S_OK, CComObject<Aggregate>::CreateInstance(&outerMade));
  CComPtr<IOleCommandTarget> outer(outerMade);
  CComPolyObject<Thing>* inner = nullptr;
  // The inner object is made with outer as its controlling unknown; innerOwn keeps the inner
  // object's own IUnknown, which answers for the inner object itself.
  ASSERT_EQ(S_OK, CComPolyObject<Thing>::CreateInstance(outer, &inner));
  CComPtr<IUnknown> innerOwn(static_cast<IUnknown*>(inner));
  CComQIPtr<IOleWindow> innerWindow(innerOwn);
  ASSERT_TRUE(innerWindow);
  // Inside the aggregate, the inner interface's identity and count are the
  // aggregate's; the inner object's own IUnknown stays its own.
  EXPECT_EQ(Identity(outer), Identity(innerWindow));
  ULONG outerCount = Count(outer);
  innerWindow->AddRef();
  // An AddRef through the inner interface lands on the outer object's count.
  EXPECT_EQ(outerCount + 1, Count(outer));
  innerWindow->Release();
  innerWindow.Release();
  innerOwn.Release();
  // Releasing the inner interface and the inner's own IUnknown deletes it, the second Thing to go
  // after the one from the first block; Aggregate is not a Thing and is not counted.
  EXPECT_EQ(2, g_deleted);
}

TEST_F(AtlComTest, HoldersCountTheirReferences) {
  CComObject<Thing>* made = nullptr;
  ASSERT_EQ(S_OK, CComObject<Thing>::CreateInstance(&made));
  IPersist* raw = made;
  raw->AddRef();  // this test's own reference
  {
    CComPtr<IPersist> a(raw);
    CComPtr<IPersist> b(a);
    // The test's own reference plus a and b make 3.
    EXPECT_EQ(3u, Count(raw));
    // Moving hands over b's reference, so the count stays and b is empty.
    CComPtr<IPersist> c(std::move(b));
    EXPECT_FALSE(b);
    EXPECT_EQ(3u, Count(raw));
    // Assigning null releases c's reference.
    c = nullptr;
    EXPECT_EQ(2u, Count(raw));
    // Self-assignment must leave the count as it was.
    a = a;
    EXPECT_EQ(2u, Count(raw));
    IPersist* out = nullptr;
    // CopyTo hands out one more reference, which the next line gives back.
    EXPECT_EQ(S_OK, a.CopyTo(&out));
    EXPECT_EQ(3u, Count(raw));
    out->Release();
    EXPECT_EQ(E_POINTER, a.CopyTo(nullptr));
    // Detach gives up the reference without releasing it, and Attach takes it back without an
    // AddRef, so the count stays 2.
    IPersist* detached = a.Detach();
    EXPECT_FALSE(a);
    a.Attach(detached);
    EXPECT_EQ(2u, Count(raw));
    CComQIPtr<IOleWindow> window(a);
    EXPECT_TRUE(window);
    CComQIPtr<IOleObject> none(a);
    EXPECT_FALSE(none);
    // IsEqualObject compares identities, so two different interfaces of one object count as equal.
    EXPECT_TRUE(a.IsEqualObject(window));
    CComPtr<IOleWindow> empty;
    EXPECT_FALSE(empty.IsEqualObject(a));
    // An empty holder equals only null.
    EXPECT_TRUE(empty.IsEqualObject(nullptr));
  }
  // After the block only the test's own reference is left and the object is still alive.
  EXPECT_EQ(1u, Count(raw));
  EXPECT_EQ(0, g_deleted);
  raw->Release();
  EXPECT_EQ(1, g_deleted);
}

TEST(AtlTextsTest, BstrHoldersCopyAndLetGo) {
  CComBSTR empty;
  // A default CComBSTR holds no string at all, and its length is 0.
  EXPECT_EQ(nullptr, empty.m_str);
  EXPECT_EQ(0u, empty.Length());
  CComBSTR text(L"银行 bank");
  // Two CJK characters, a space and four letters make 7 characters.
  EXPECT_EQ(7u, text.Length());
  CComBSTR copy(text);
  // A copy allocates its own string.
  EXPECT_NE(text.m_str, copy.m_str);
  EXPECT_STREQ(L"银行 bank", copy);
  copy = L"other";
  EXPECT_STREQ(L"other", copy);
  // Assigning a holder its own buffer must not free the buffer before copying from it.
  copy = copy.m_str;  // the same text: kept
  EXPECT_STREQ(L"other", copy);
  BSTR out = nullptr;
  // Copying out an empty holder succeeds and gives null.
  EXPECT_EQ(S_OK, empty.CopyTo(&out));
  EXPECT_EQ(nullptr, out);
  BSTR taken = text.Detach();
  EXPECT_EQ(nullptr, text.m_str);
  text.Attach(taken);
  EXPECT_STREQ(L"银行 bank", text);
  // Moving leaves the source empty.
  CComBSTR moved(std::move(text));
  EXPECT_EQ(nullptr, text.m_str);
  EXPECT_STREQ(L"银行 bank", moved);
}

TEST(AtlTextsTest, VariantHoldersKeepTheirValueTypes) {
  CComVariant text(L"http://bank.example/");
  EXPECT_EQ(VT_BSTR, text.vt);
  EXPECT_STREQ(L"http://bank.example/", text.bstrVal);
  CComVariant flag(true);
  EXPECT_EQ(VT_BOOL, flag.vt);
  EXPECT_EQ(VARIANT_TRUE, flag.boolVal);
  CComVariant number(404L);
  EXPECT_EQ(VT_I4, number.vt);
  CComVariant copy(text);
  // Copying a string variant allocates a new string.
  EXPECT_NE(text.bstrVal, copy.bstrVal);
  // Converts number into copy, so copy becomes a VT_I4 holding 404.
  EXPECT_EQ(S_OK, copy.ChangeType(VT_I4, &number));
  EXPECT_EQ(VT_I4, copy.vt);
  EXPECT_EQ(404, copy.lVal);
  // Converts in place, so 404 becomes the text "404".
  EXPECT_EQ(S_OK, number.ChangeType(VT_BSTR));
  EXPECT_STREQ(L"404", number.bstrVal);
  VARIANT out;
  VariantInit(&out);
  // Detach moves the value out and leaves text empty; VariantClear then frees the moved string.
  EXPECT_EQ(S_OK, text.Detach(&out));
  EXPECT_EQ(VT_EMPTY, text.vt);
  EXPECT_EQ(VT_BSTR, out.vt);
  VariantClear(&out);
  CComVariant none;
  EXPECT_EQ(VT_EMPTY, none.vt);
  // A null interface pointer still gives a variant of dispatch type.
  CComVariant nothing(static_cast<IDispatch*>(nullptr));
  EXPECT_EQ(VT_DISPATCH, nothing.vt);
}

}  // namespace
