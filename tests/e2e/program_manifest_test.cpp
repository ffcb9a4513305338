// The manifest the built program carries, as the system reads it: its
// resource, and the activation context the system makes from it.

#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "tests/support/core/browser_process.h"

namespace {

// Maps the program as a data file, so none of its code runs, and copies the manifest resource with
// ID 1 into a string; yields empty text when the file cannot be mapped or carries no such
// resource.
std::string ManifestOf(const std::wstring& program) {
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return std::string();
  std::string text;
  HRSRC found = FindResourceW(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  // The copy is taken before FreeLibrary, because the locked bytes point into the mapped image
  // that it unmaps.
  if (bytes) text.assign(bytes, SizeofResource(module, found));
  FreeLibrary(module);
  return text;
}

TEST(ProgramManifestTest, TheProgramRunsAsItsStarterWithTheVersion6CommonControls) {
  std::wstring program = TestProgramFolder() + L"zrbrowser.exe";
  std::string manifest = ManifestOf(program);
  ASSERT_FALSE(manifest.empty()) << "the program carries no manifest";
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"Microsoft.Windows.Common-Controls\""), std::string::npos) << manifest;
  // No supported Windows versions, and the engine, not the manifest, sets
  // the DPI awareness.
  for (const char* absent : {"supportedOS", "compatibility", "dpiAware", "dpiAwareness"}) {
    // Each word is a plain substring search, so "dpiAware" also catches any attribute that merely
    // starts with it.
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }

  // The system makes a context of it, and in that context comctl32.dll
  // comes from the version-6 common controls.
  ACTCTXW request = {};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program.c_str();
  request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ULONG_PTR cookie = 0;
  // The lookup below passes no context and so searches the active one; without this activation it
  // would read the test process's own context instead.
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  ACTCTX_SECTION_KEYED_DATA found = {};
  found.cbSize = sizeof(found);
  bool redirected =
      FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                               ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &found);
  // FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX hands back a referenced context in found.hActCtx, which
  // is why it is released separately further down.
  DeactivateActCtx(0, cookie);
  std::wstring identity;
  if (redirected) {
    DWORD index = found.ulAssemblyRosterIndex;
    SIZE_T size = 0;
    // The first call, with no buffer, only reports the size the details need; the second call
    // fills the buffer of that size.
    QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size > 0 && QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                                 buffer.data(), size, &size)) {
      auto* assembly = reinterpret_cast<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
      if (assembly->lpAssemblyEncodedAssemblyIdentity) identity = assembly->lpAssemblyEncodedAssemblyIdentity;
    }
    ReleaseActCtx(found.hActCtx);
  }
  ReleaseActCtx(context);
  ASSERT_TRUE(redirected) << "comctl32.dll is not redirected";
  // The identity must begin with the assembly name and a comma, so a longer name that merely
  // contains it does not match.
  EXPECT_EQ(identity.find(L"Microsoft.Windows.Common-Controls,"), 0u) << identity;
  EXPECT_NE(identity.find(L"version=\"6.0."), std::wstring::npos) << identity;
}

}  // namespace
