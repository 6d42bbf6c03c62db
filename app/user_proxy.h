// How a download reaches the web: through the proxy of the user's Internet
// settings (manual, detected or from a configuration script), as browsers do.
#pragma once

#include <string>
#include <utility>

#include "app/win_handles.h"
#include "tessel/result.h"

namespace app {

// A string the system allocated for the caller, freed with GlobalFree.
class GlobalText {
 public:
  GlobalText() = default;
  ~GlobalText();
  GlobalText(GlobalText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  GlobalText& operator=(GlobalText&&) = delete;
  GlobalText(const GlobalText&) = delete;
  GlobalText& operator=(const GlobalText&) = delete;

  // Takes ownership of text (may be null).
  explicit GlobalText(wchar_t* text) noexcept : text_(text) {}
  // The text; "" when there is none.
  std::wstring String() const { return text_ ? std::wstring(text_) : std::wstring(); }

 private:
  wchar_t* text_ = nullptr;
};

// The proxy part of the user's Internet settings.
struct UserProxySettings {
  bool autoDetect = false;     // look for a configuration script in the network
  std::wstring scriptAddress;  // a configuration script's address; "" for none
  std::wstring proxyList;      // manual proxies, as the settings keep them
  std::wstring bypassList;     // hosts reached directly, "<local>" for names without a dot

  bool UsesScript() const { return autoDetect || !scriptAddress.empty(); }
};

// The current user's settings; no settings at all (or none readable) mean a direct connection.
UserProxySettings ReadUserProxySettings();

// A proxy to use by name, and why it was chosen.
struct ProxyChoice {
  std::wstring proxy;   // "" for a direct connection
  std::wstring bypass;
  std::string route;    // the proxy and why it was chosen, for error texts
};

// What the detected or configured script answers for url (WinHttpGetProxyForUrl
// through session). When it cannot answer, the manual proxy of the settings
// for `scheme` (or a direct connection) with the script's failure in the route.
ProxyChoice ChooseByScript(HINTERNET session, const UserProxySettings& settings, const std::wstring& url,
                           const char* scheme);

// A WinHTTP session for downloads from url and the way its requests leave.
struct ProxiedSession {
  Internet session;
  std::string route;  // "" when nothing about a proxy is worth saying in an error
};

// Opens the session for an address of `scheme` ("https"): a manual proxy by
// name with its bypass list; detection or a script through the system's
// automatic proxy, or through ChooseByScript where the system lacks that;
// otherwise the system's automatic proxy, or its default where it lacks that.
tessel::Result<ProxiedSession> OpenSessionFor(const wchar_t* userAgent, const std::wstring& url, const char* scheme);

}  // namespace app
