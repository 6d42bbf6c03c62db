// The proxy for https addresses out of the lists that users' settings hold.
#include "app/proxy_list.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ProxyList, TheEntryForTheSchemeIsChosen) {
  struct Case {
    const char* list;
    const char* https;  // the proxy for https addresses
  } cases[] = {
      {"", ""},
      {"proxy:8080", "proxy:8080"},
      {"http://proxy:8080", "proxy:8080"},
      {"https=secure:443", "secure:443"},
      {"HTTPS=secure:443", "secure:443"},
      {"http=plain:80;https=secure:443", "secure:443"},
      {"http=plain:80 https=secure:443", "secure:443"},
      {"https=http://secure:443", "secure:443"},
      {"general:1;https=secure:443", "secure:443"},  // the scheme's own entry wins
      {"https=first:1;https=second:2", "first:1"},
      {"first:1;second:2", "first:1"},
      {"http=plain:80", ""},  // only for http: https goes directly
      {"ftp=f:21;socks=s:1080", ""},
      {"https=;general:1", "general:1"},  // an empty entry names nothing
      {";; proxy:8080 ;", "proxy:8080"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProxyForScheme(c.list, "https"), c.https) << c.list;
  EXPECT_EQ(ProxyForScheme("http=plain:80;https=secure:443", "http"), "plain:80");
}

}  // namespace
}  // namespace app
