// The name a download is suggested under, made from what its server said.

#include "platform/cef/suggested_download_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The long cases are sized from this limit rather than from fixed numbers.
const size_t kMax = kSuggestedDownloadNameMax;

// Joins times copies of text, and zero or fewer copies give an empty string. Here it builds 40
// surrogate pairs, 80 code units in all.
std::wstring Repeat(const std::wstring& text, int times) {
  std::wstring out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Each row pairs a server-given name with the exact name expected. In 'cut before spaces', kMax -
// 3 w's, six spaces and 100 q's become just the w's: a cut at kMax leaves three trailing spaces,
// which are then dropped. In 'no half surrogate pair', kMax - 5 s's plus .txt leave room for one
// more unit, too few for a two-unit pair, so none is kept. In 'device name at the limit', the
// underscore fits: 1 + 3 + (kMax - 8) + 4 = kMax.
TEST(SuggestedDownloadNameTest, ServerNamesBecomeSafeFileNames) {
  // what labels the case in failure output, server is the input, and name is the exact output
  // expected.
  struct Case {
    const char* what;
    std::wstring server;
    std::wstring name;
  };
  // clang-format off
  const Case cases[] = {
    {"a plain name",                L"report.pdf",                        L"report.pdf"},
    {"spaces inside",               L"report 2024 final.pdf",             L"report 2024 final.pdf"},
    {"not Latin",                   L"\u4E2D\u6587.txt",                  L"\u4E2D\u6587.txt"},
    {"folders, backslashes",        L"..\\..\\Windows\\a.exe",            L"a.exe"},
    {"folders, slashes",            L"dir/sub/b.txt",                     L"b.txt"},
    {"reserved characters",         L"a:b*c?d\"e<f>g|h.txt",              L"a_b_c_d_e_f_g_h.txt"},
    // Characters that reorder the text, so that an .exe reads as a .pdf.
    {"right-to-left override",      L"invoice\u202Efdp.exe",              L"invoice_fdp.exe"},
    {"left-to-right override",      L"a\u202Db.txt",                      L"a_b.txt"},
    {"embeddings",                  L"\u202Aa\u202Bb.txt",                L"_a_b.txt"},
    {"pop directional formatting",  L"a\u202Cb.txt",                      L"a_b.txt"},
    {"marks",                       L"\u200Ea\u200Fb\u061C.txt",          L"_a_b_.txt"},
    {"isolates",                    L"\u2066a\u2067b\u2068c\u2069.txt",   L"_a_b_c_.txt"},
    // Control characters, C0 and C1.
    {"a tab",                       L"tab\there.txt",                     L"tab_here.txt"},
    {"a line break",                L"two\r\nlines.txt",                  L"two__lines.txt"},
    {"a nul",                       std::wstring(L"nul\0x.txt", 9),       L"nul_x.txt"},
    {"delete",                      L"del\u007F.txt",                     L"del_.txt"},
    {"C1 controls",                 L"c\u0080\u0085\u009F.txt",           L"c___.txt"},
    {"just past C1",                L"nbsp\u00A0.txt",                    L"nbsp\u00A0.txt"},
    // Trailing dots and spaces, which the file system drops.
    {"trailing dots",               L"a.txt...",                          L"a.txt"},
    {"trailing spaces",             L"a.txt   ",                          L"a.txt"},
    {"trailing dots and spaces",    L"a.txt. . ",                         L"a.txt"},
    {"leading dot",                 L".profile",                          L".profile"},
    // Device names, alone or before a dot, in any case.
    {"CON",                         L"CON",                               L"_CON"},
    {"CON.txt with dots",           L"CON.txt...",                        L"_CON.txt"},
    {"con lower case",              L"con.txt",                           L"_con.txt"},
    {"two extensions",              L"Aux.tar.gz",                        L"_Aux.tar.gz"},
    {"PRN",                         L"prn.doc",                           L"_prn.doc"},
    {"NUL",                         L"NUL",                               L"_NUL"},
    {"a space before the dot",      L"NUL .txt",                          L"_NUL .txt"},
    {"COM1",                        L"COM1.log",                          L"_COM1.log"},
    {"COM9",                        L"com9",                              L"_com9"},
    {"LPT1",                        L"LPT1.txt",                          L"_LPT1.txt"},
    {"LPT9",                        L"lpt9.bin",                          L"_lpt9.bin"},
    // Superscript one, two and three count as the digits.
    {"COM superscript one",         L"COM\u00B9",                         L"_COM\u00B9"},
    {"COM superscript two",         L"com\u00B2.txt",                     L"_com\u00B2.txt"},
    {"COM superscript three",       L"Com\u00B3.log",                     L"_Com\u00B3.log"},
    {"LPT superscript one",         L"LPT\u00B9.txt",                     L"_LPT\u00B9.txt"},
    {"LPT superscript two",         L"lpt\u00B2",                         L"_lpt\u00B2"},
    {"LPT superscript three",       L"LPT\u00B3 .bin",                    L"_LPT\u00B3 .bin"},
    {"superscript four is none",    L"COM\u2074.txt",                     L"COM\u2074.txt"},
    {"device name in a folder",     L"x/CON",                             L"_CON"},
    {"COM0 is no device",           L"COM0.txt",                          L"COM0.txt"},
    {"COM10 is no device",          L"COM10.txt",                         L"COM10.txt"},
    {"longer than a device",        L"CONSOLE.txt",                       L"CONSOLE.txt"},
    {"device name not first",       L"my CON.txt",                        L"my CON.txt"},
    // Nothing left.
    {"empty",                       L"",                                  L"download"},
    {"dots alone",                  L"..",                                L"download"},
    {"spaces alone",                L"   ",                               L"download"},
    {"a folder",                    L"folder\\",                          L"download"},
    // Too long: cut before the extension.
    {"long with an extension",      std::wstring(300, L'x') + L".pdf",    std::wstring(kMax - 4, L'x') + L".pdf"},
    {"long without one",            std::wstring(300, L'x'),              std::wstring(kMax, L'x')},
    {"just long enough",            std::wstring(kMax - 4, L'y') + L".txt", std::wstring(kMax - 4, L'y') + L".txt"},
    {"long, controls inside",       std::wstring(250, L'z') + L"\u202E.exe", std::wstring(kMax - 4, L'z') + L".exe"},
    {"an extension too long",       L"a." + std::wstring(300, L'e'),      L"a." + std::wstring(kMax - 2, L'e')},
    {"cut before spaces",           std::wstring(kMax - 3, L'w') + L"      " + std::wstring(100, L'q'),
                                    std::wstring(kMax - 3, L'w')},
    {"no half surrogate pair",      std::wstring(kMax - 5, L's') + Repeat(L"\xD83D\xDE00", 40) + L".txt",
                                    std::wstring(kMax - 5, L's') + L".txt"},
    // A device name that the cut leaves: its '_' does not take it past the limit.
    {"device name at the limit",    L"CON" + std::wstring(250, L' ') + L"x.txt",
                                    L"_CON" + std::wstring(kMax - 8, L' ') + L".txt"},
    {"device name of the limit",    L"LPT\u00B3" + std::wstring(kMax - 4, L' ') + L"y",
                                    L"_LPT\u00B3"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Tags every failure with the case's label; without it, a failure would show only the shared
    // line inside the loop.
    SCOPED_TRACE(c.what);
    // An input may hold a nul, as in 'a nul', which is why that input is a std::wstring built with
    // an explicit length of 9.
    std::wstring name = SuggestedDownloadName(c.server);
    // An exact comparison, so case, inner spaces, non-Latin characters and the leading dot of
    // .profile must all survive as they are.
    EXPECT_EQ(name, c.name);
    // The limit holds for every case, including the download fallback and names that gain an
    // underscore, such as CON becoming _CON.
    EXPECT_LE(name.size(), kMax);
    // A suggested name is suggested unchanged.
    EXPECT_EQ(SuggestedDownloadName(name), name);
  }
}

}  // namespace
