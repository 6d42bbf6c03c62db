// Choosing one proxy from the proxy list of the user's Internet settings.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The proxy that serves addresses of `scheme` ("https", "http") in a proxy
// list as the Internet settings keep it: "host:port" for every scheme, or
// entries such as "http=a:80;https=b:8080" separated by ';' or blanks. The
// scheme's own entry wins over one without a scheme; the first of each kind
// counts. A "http://" before the server is dropped (a proxy is spoken to in
// plain HTTP). "" when the list names no proxy for the scheme: the address is
// reached directly, as the settings mean it.
std::string ProxyForScheme(std::string_view list, std::string_view scheme);

}  // namespace app
