#include "app/download_info.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(DownloadInfo, CarriedManifestDecodes) {
  auto info = LoadDownloadInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Ver, "0.55");
  EXPECT_EQ(info->Outputprefix, "젤파");
  EXPECT_TRUE(info->Title.ends_with("다운로더"));
  std::vector<std::string> names64, names32;
  for (const LinkInfo& link : info->Link64) {
    names64.push_back(link.Name);
    EXPECT_TRUE(link.URL.starts_with("https://")) << link.URL;
    EXPECT_NE(link.URL.find('&'), std::string::npos) << "the escaped ampersand decodes";
  }
  for (const LinkInfo& link : info->Link32) names32.push_back(link.Name);
  EXPECT_EQ(names64, (std::vector<std::string>{"Zelfa_x64.zip", "Zelfa_x64.z03", "Zelfa_x64.z04", "Zelfa_x64.z01",
                                               "Zelfa_x64.z02"}));
  EXPECT_EQ(names32, (std::vector<std::string>{"Zelfa_x86.zip", "Zelfa_x86.z02", "Zelfa_x86.z03", "Zelfa_x86.z01"}));
}

TEST(DownloadInfo, DecodingCases) {
  struct Case {
    const char* name;
    const char* json;
    bool decodes;
  };
  const Case cases[] = {
      {"minimal", R"({"Title":"t","Ver":"1","OutputPrefix":"p","Link64":[{"Name":"a.zip","Url":"https://x/a"}]})", true},
      {"no Link32", R"({"Title":"t","Link64":[]})", true},
      {"empty object", "{}", true},
      {"unknown keys ignored", R"({"Title":"t","Extra":{"deep":[1,2]},"Link64":[{"Name":"a","Url":"u","Size":3}]})", true},
      {"null leaves empty", R"({"Title":null,"Link32":null})", true},
      {"broken syntax", R"({"Title":"t",)", false},
      {"empty text", "", false},
      {"not an object", R"(["Title"])", false},
      {"title of wrong type", R"({"Title":5})", false},
      {"list of wrong type", R"({"Link64":{"Name":"a"}})", false},
      {"part of wrong type", R"({"Link64":["a.zip"]})", false},
      {"url of wrong type", R"({"Link64":[{"Name":"a","Url":true}]})", false},
      {"invalid UTF-8", "{\"Title\":\"\xff\"}", false},
      {"trailing garbage", R"({"Title":"t"} x)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDownloadInfo(c.json) != nullptr, c.decodes) << c.name;
}

TEST(DownloadInfo, FieldsAndKeyNames) {
  auto info = DecodeDownloadInfo(
      R"({"Title":"제목","Ver":"2","OutputPrefix":"접두","outputprefix":"ignored","Link64":[{"Name":"a.zip","Url":"https://h/a?x=1\u0026y=2"},{"Name":"a.z01"}]})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Title, "제목");
  EXPECT_EQ(info->Outputprefix, "접두");
  EXPECT_TRUE(info->Link32.empty());
  ASSERT_EQ(info->Link64.size(), 2u);
  EXPECT_EQ(info->Link64[0].URL, "https://h/a?x=1&y=2");
  EXPECT_EQ(info->Link64[1].Name, "a.z01");
  EXPECT_EQ(info->Link64[1].URL, "");
}

}  // namespace
}  // namespace app

#include "tessel/visiblezeroes.h"

namespace app {
namespace {

using tessel::VisibleZeroes;

TEST(Notice, ZeroCharactersAreShownAsTheNullSymbol) {
  using namespace std::string_literals;
  EXPECT_EQ(VisibleZeroes("알림"), "알림");
  EXPECT_EQ(VisibleZeroes("a\0b\0"s), "a\u2400b\u2400");
  EXPECT_EQ(VisibleZeroes(""), "");
}

}  // namespace
}  // namespace app
