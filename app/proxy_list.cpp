#include "app/proxy_list.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The server of an entry without a leading "http://".
std::string_view server(std::string_view entry) {
  constexpr std::string_view plain = "http://";
  if (entry.size() > plain.size() && sameLetters(entry.substr(0, plain.size()), plain)) entry.remove_prefix(plain.size());
  return entry;
}

}  // namespace

std::string ProxyForScheme(std::string_view list, std::string_view scheme) {
  std::string_view general;
  std::size_t at = 0;
  while (at < list.size()) {
    // One entry: up to the next separator.
    const std::size_t end = std::min(list.find_first_of("; \t", at), list.size());
    const std::string_view entry = list.substr(at, end - at);
    // Skips the separator. At the last entry end equals list.size(), so at passes the end and the
    // loop stops.
    at = end + 1;
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (general.empty()) general = server(entry);
    } else if (sameLetters(entry.substr(0, equals), scheme) && equals + 1 < entry.size()) {
      // An entry such as "https=" with nothing after '=' fails the test above and is passed over.
      // For "http=a:80;https=b:8080" and "https", "http" differs in length from "https", so
      // "b:8080" is returned.
      return std::string(server(entry.substr(equals + 1)));
    }
  }
  return std::string(general);
}

}  // namespace app
