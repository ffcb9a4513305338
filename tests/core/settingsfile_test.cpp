/*
 * Tests ReadSettingsFile, which fills a map of wide strings from the string members of a JSON
 * object stored in a file. The file may begin with a UTF-8 BOM. Input that is empty, truncated,
 * not an object, followed by trailing text, or not a file makes the call fail and leaves the map
 * empty.
 */
#include "core/settingsfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/platform/temp_dir.h"

namespace {

// The number, nested object and boolean members are dropped, while an empty string is kept.
TEST(SettingsFileTest, ReadsStringMembersOfAnObject) {
  TempDir temp;
  std::wstring path = temp.File(L"设置.json");
  ASSERT_TRUE(WriteFileBytes(
      path,
      "\xEF\xBB\xBF{\"cipher/key\": \"0123456789ABCDEF\", \"brand\": \"\xE7\xBB\xB4\xE6\xB4\x9B\","
      " \"count\": 5, \"nested\": {\"a\": \"b\"}, \"flag\": true, \"empty\": \"\"}"));
  std::map<std::wstring, std::wstring> values;
  ASSERT_TRUE(ReadSettingsFile(path, &values));
  std::map<std::wstring, std::wstring> expected = {
      {L"cipher/key", L"0123456789ABCDEF"}, {L"brand", L"维洛"}, {L"empty", L""}};
  EXPECT_EQ(expected, values);
}

TEST(SettingsFileTest, RejectsWhatIsNotAJsonObject) {
  TempDir temp;
  // The last case is a 2 MiB run of spaces (2 << 20 = 2097152) before an otherwise valid object.
  const std::string bad[] = {"",        "\xEF\xBB\xBF", "{",          "{\"a\": \"b\"} trailing",
                             "[\"a\"]", "\"text\"",     "{'a': 'b'}", std::string(2 << 20, ' ') + "{}"};
  for (const std::string& content : bad) {
    ASSERT_TRUE(WriteFileBytes(temp.File(L"settings.json"), content));
    // Pre-filling the map shows that a failed read clears earlier contents.
    std::map<std::wstring, std::wstring> values = {{L"old", L"value"}};
    EXPECT_FALSE(ReadSettingsFile(temp.File(L"settings.json"), &values)) << content.substr(0, 40);
    EXPECT_TRUE(values.empty());
  }
  std::map<std::wstring, std::wstring> values;
  EXPECT_FALSE(ReadSettingsFile(temp.File(L"missing.json"), &values));
  EXPECT_FALSE(ReadSettingsFile(temp.Path(), &values));  // A folder.
}

}  // namespace
