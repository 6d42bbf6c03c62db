#include "app/user_proxy.h"

#include "app/proxy_list.h"
#include "app/winhttp_error.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"

namespace app {

namespace {

using sysbind::ToUtf16;
using sysbind::ToUtf8;

// "proxy P from the user's Internet settings" and the like.
std::string throughProxy(const std::wstring& proxy, const std::string& source) {
  return "proxy " + ToUtf8(proxy) + " " + source;
}

// What the settings ask to be looked up, for error texts.
std::string scriptSource(const UserProxySettings& settings) {
  std::string source;
  if (settings.autoDetect) source = "automatic proxy detection";
  if (!settings.scriptAddress.empty())
    source += (source.empty() ? "" : " and ") + std::string("the proxy configuration script ") +
              ToUtf8(settings.scriptAddress);
  return source;
}

// A session with the given access type; proxy and bypass only for a named proxy.
Internet openSession(const wchar_t* userAgent, DWORD access, const std::wstring& proxy = {},
                     const std::wstring& bypass = {}) {
  const bool named = access == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  return Internet(sysbind::WinHttpOpen(userAgent, access, named ? proxy.c_str() : WINHTTP_NO_PROXY_NAME,
                                       named && !bypass.empty() ? bypass.c_str() : WINHTTP_NO_PROXY_BYPASS, 0));
}

// The system's automatic proxy (Windows 8.1 and later); an empty handle with
// ERROR_INVALID_PARAMETER where the system does not know it.
Internet openAutomatic(const wchar_t* userAgent) { return openSession(userAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY); }

bool refusedAsUnknown() { return sysbind::GetLastError() == ERROR_INVALID_PARAMETER; }

}  // namespace

GlobalText::~GlobalText() {
  if (text_) sysbind::GlobalFree(text_);
}

UserProxySettings ReadUserProxySettings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!sysbind::WinHttpGetIEProxyConfigForCurrentUser(&config)) return {};
  // Owned at once, so that every string is freed whatever happens next.
  GlobalText script(config.lpszAutoConfigUrl), proxy(config.lpszProxy), bypass(config.lpszProxyBypass);
  UserProxySettings settings;
  settings.autoDetect = config.fAutoDetect != FALSE;
  settings.scriptAddress = script.String();
  settings.proxyList = proxy.String();
  settings.bypassList = bypass.String();
  return settings;
}

ProxyChoice ChooseByScript(HINTERNET session, const UserProxySettings& settings, const std::wstring& url,
                           const char* scheme) {
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (settings.autoDetect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!settings.scriptAddress.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = settings.scriptAddress.c_str();
  }
  options.fAutoLogonIfChallenged = TRUE;  // a script behind the office's sign-on
  const std::string source = scriptSource(settings);

  WINHTTP_PROXY_INFO answer{};
  if (sysbind::WinHttpGetProxyForUrl(session, url.c_str(), &options, &answer)) {
    GlobalText proxy(answer.lpszProxy), bypass(answer.lpszProxyBypass);
    ProxyChoice choice;
    if (answer.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) choice.proxy = proxy.String();
    choice.bypass = bypass.String();
    choice.route = choice.proxy.empty() ? "no proxy, as " + source + " says"
                                        : throughProxy(choice.proxy, "that " + source + " chose");
    return choice;
  }
  // Without an answer, what browsers do: the manual proxy, else directly; the reason stays.
  const std::string reason = source + " failed: " + winHttpError("WinHttpGetProxyForUrl").Message();
  ProxyChoice choice;
  choice.proxy = ToUtf16(ProxyForScheme(ToUtf8(settings.proxyList), scheme));
  choice.bypass = settings.bypassList;
  choice.route = choice.proxy.empty() ? "no proxy, because " + reason
                                      : throughProxy(choice.proxy, "from the user's Internet settings, because " + reason);
  return choice;
}

tessel::Result<ProxiedSession> OpenSessionFor(const wchar_t* userAgent, const std::wstring& url, const char* scheme) {
  const UserProxySettings settings = ReadUserProxySettings();
  ProxiedSession opened;

  if (settings.UsesScript()) {
    // The system's automatic proxy runs detection and scripts itself, and keeps their answers.
    opened.session = openAutomatic(userAgent);
    if (opened.session) {
      opened.route = "the system's automatic proxy settings (" + scriptSource(settings) + ")";
      return opened;
    }
    if (!refusedAsUnknown()) return winHttpError("WinHttpOpen");
    Internet lookup = openSession(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
    if (!lookup) return winHttpError("WinHttpOpen");
    ProxyChoice choice = ChooseByScript(lookup.get(), settings, url, scheme);
    opened.session = choice.proxy.empty()
                         ? openSession(userAgent, WINHTTP_ACCESS_TYPE_NO_PROXY)
                         : openSession(userAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, choice.proxy, choice.bypass);
    if (!opened.session) return winHttpError("WinHttpOpen");
    opened.route = std::move(choice.route);
    return opened;
  }

  // A manual proxy by name on this download's own session, where WinHTTP
  // applies the bypass list (with "<local>") to every host it is sent to.
  // Not left to the automatic proxy nor set per request: Wine accepts both
  // and ignores them, and the result on Windows is the same.
  const std::wstring proxy = ToUtf16(ProxyForScheme(ToUtf8(settings.proxyList), scheme));
  if (!proxy.empty()) {
    opened.session = openSession(userAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy, settings.bypassList);
    if (!opened.session) return winHttpError("WinHttpOpen");
    opened.route = throughProxy(proxy, "from the user's Internet settings");
    return opened;
  }

  // Nothing set by the user: the system's own choice.
  opened.session = openAutomatic(userAgent);
  if (!opened.session && refusedAsUnknown()) opened.session = openSession(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  if (!opened.session) return winHttpError("WinHttpOpen");
  return opened;
}

}  // namespace app
