#include "app/https_download.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/user_proxy.h"
#include "app/no_follow_win.h"
#include "app/win_handles.h"
#include "app/winhttp_error.h"
#include "sysbind/text.h"
#include "tessel/lasterror.h"

namespace app {

namespace {

using sysbind::ToUtf16;

constexpr wchar_t userAgent[] =
    L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    L"Chrome/92.0.4515.159 Safari/537.36";

// The parts of an address WinHTTP needs.
struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

tessel::Result<Address> crackUrl(const std::string& url) {
  const std::wstring wide = ToUtf16(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!sysbind::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    return winHttpError("WinHttpCrackUrl");
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP)
    return tessel::newError("unsupported address scheme: " + url);
  Address address;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) address.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.pathAndQuery.empty()) address.pathAndQuery = L"/";
  return address;
}

// Sets every time-out of session (resolving, connecting, sending, receiving, the answer) to the idle limit.
tessel::Result<void> setTimeouts(HINTERNET session, const TransferLimits& limits) {
  const int ms = static_cast<int>(limits.idleLimit.count());
  if (!sysbind::WinHttpSetTimeouts(session, ms, ms, ms, ms)) return winHttpError("WinHttpSetTimeouts");
  DWORD answer = static_cast<DWORD>(ms);
  if (!sysbind::WinHttpSetOption(session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answer, sizeof answer))
    return winHttpError("WinHttpSetOption");
  return tessel::Ok();
}

// Allows TLS 1.2 and 1.3 only; systems that do not know TLS 1.3 refuse its flag, and get TLS 1.2 alone.
tessel::Result<void> requireModernTls(HINTERNET session) {
  for (DWORD protocols : {DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3},
                          DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2}}) {
    if (sysbind::WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols))
      return tessel::Ok();
  }
  return winHttpError("WinHttpSetOption(WINHTTP_OPTION_SECURE_PROTOCOLS)");
}

// The error with the way the request left (the proxy and why) added, so that a proxy failure explains itself.
tessel::Error alongRoute(const tessel::Error& error, const std::string& route) {
  if (route.empty()) return error;
  return tessel::newError(error.Message() + "; " + route);
}

// The final answer's status code (after redirects).
tessel::Result<DWORD> statusCode(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!sysbind::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                    WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return winHttpError("WinHttpQueryHeaders");
  return status;
}

// The names of the sign-in schemes in a WinHTTP scheme set, e.g. "Basic, Digest".
std::string schemeNames(DWORD schemes) {
  const std::pair<DWORD, const char*> names[] = {
      {WINHTTP_AUTH_SCHEME_NEGOTIATE, "Negotiate"}, {WINHTTP_AUTH_SCHEME_NTLM, "NTLM"},
      {WINHTTP_AUTH_SCHEME_BASIC, "Basic"},         {WINHTTP_AUTH_SCHEME_DIGEST, "Digest"},
      {WINHTTP_AUTH_SCHEME_PASSPORT, "Passport"}};
  std::string text;
  for (const auto& [scheme, name] : names) {
    if (!(schemes & scheme)) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text.empty() ? "none named" : text;
}

// Answers a proxy's 407 with the user's own sign-in, where it asks for one
// (Negotiate or NTLM): no name or password, and a policy that lets the
// signed-in user's credentials go to the proxy. A proxy that wants a user
// name and password (Basic, Digest) is an error that says so: this program
// asks nobody for a password.
tessel::Result<void> signInToProxy(HINTERNET request) {
  DWORD supported = 0, first = 0, target = 0;
  if (!sysbind::WinHttpQueryAuthSchemes(request, &supported, &first, &target))
    return winHttpError("WinHttpQueryAuthSchemes");
  const DWORD scheme = (supported & WINHTTP_AUTH_SCHEME_NEGOTIATE) ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                       : (supported & WINHTTP_AUTH_SCHEME_NTLM)    ? WINHTTP_AUTH_SCHEME_NTLM
                                                                   : 0;
  if (scheme == 0)
    return tessel::newError("the proxy asks for sign-in (HTTP status 407) with a user name and password (" +
                            schemeNames(supported) + "); only the user's own sign-in (Negotiate, NTLM) is answered");
  DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW;
  if (!sysbind::WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof policy))
    return winHttpError("WinHttpSetOption(WINHTTP_OPTION_AUTOLOGON_POLICY)");
  if (!sysbind::WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr))
    return winHttpError("WinHttpSetCredentials");
  return tessel::Ok();
}

// Sends a GET of address; the returned request has its response headers
// received. A proxy's 407 is answered once with the user's own sign-in.
tessel::Result<Internet> sendGet(HINTERNET session, const Address& address, Internet& connection) {
  connection.reset(sysbind::WinHttpConnect(session, address.host.c_str(), address.port, 0));
  if (!connection) return winHttpError("WinHttpConnect");
  Internet request(sysbind::WinHttpOpenRequest(connection.get(), L"GET", address.pathAndQuery.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               address.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return winHttpError("WinHttpOpenRequest");
  for (int attempt = 0;; ++attempt) {
    if (!sysbind::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
      return winHttpError("WinHttpSendRequest");
    if (!sysbind::WinHttpReceiveResponse(request.get(), nullptr)) return winHttpError("WinHttpReceiveResponse");
    tessel::Result<DWORD> status = statusCode(request.get());
    if (!status) return status.error();
    if (*status != HTTP_STATUS_PROXY_AUTH_REQ) return request;
    if (attempt > 0) return tessel::newError("the proxy refused the user's own sign-in (HTTP status 407)");
    if (tessel::Result<void> answered = signInToProxy(request.get()); !answered) return answered.error();
  }
}

// The body's announced length; none when the server did not say (or said nonsense).
std::optional<std::uint64_t> contentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!sysbind::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                                    WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  const std::wstring_view digits(text, size / sizeof(wchar_t));
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t length = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return length;
}

// Fails a body that grows by fewer than the limits' bytes in an idle window.
class TrickleGuard {
 public:
  explicit TrickleGuard(const TransferLimits& limits) : limits(limits) {}

  // Called with the bytes received so far after every read.
  tessel::Result<void> received(std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - windowStart < limits.idleLimit) return tessel::Ok();
    if (total - windowBytes < limits.minimumProgress)
      return tessel::newError("the transfer stalled: " + std::to_string(total - windowBytes) + " bytes in " +
                              std::to_string(limits.idleLimit.count()) + " ms");
    windowStart = now;
    windowBytes = total;
    return tessel::Ok();
  }

 private:
  const TransferLimits& limits;
  std::chrono::steady_clock::time_point windowStart = std::chrono::steady_clock::now();
  std::uint64_t windowBytes = 0;
};

// Copies the response body to file until it ends; a read that fails (a
// reset, a time-out), a trickle or a body cut short of its length fails.
tessel::Result<void> copyBody(HINTERNET request, HANDLE file, const TransferLimits& limits,
                              const DownloadProgress& progress) {
  const std::optional<std::uint64_t> length = contentLength(request);
  std::vector<unsigned char> buffer(256 * 1024);
  std::size_t filled = 0;  // received bytes in buffer, not yet written
  std::uint64_t received = 0;
  TrickleGuard trickle(limits);
  if (progress) progress(0, length);
  for (;;) {
    // Ask what has arrived first: a read of more may wait for all of it, trickle or not.
    DWORD available = 0;
    if (!sysbind::WinHttpQueryDataAvailable(request, &available)) return winHttpError("WinHttpQueryDataAvailable");
    if (available == 0) break;
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(available, buffer.size() - filled));
    if (!sysbind::WinHttpReadData(request, buffer.data() + filled, wanted, &read))
      return winHttpError("WinHttpReadData");
    if (read == 0) break;
    // Reads are as small as what has arrived; writes wait for a full buffer.
    filled += read;
    if (filled == buffer.size()) {
      if (tessel::Result<void> written = writeAll(file, buffer.data(), filled); !written) return written;
      filled = 0;
    }
    received += read;
    if (progress) progress(received, length);
    if (tessel::Result<void> moving = trickle.received(received); !moving) return moving;
  }
  if (tessel::Result<void> written = writeAll(file, buffer.data(), filled); !written) return written;
  if (length && received != *length)
    return tessel::newError("the body ended after " + std::to_string(received) + " of " + std::to_string(*length) +
                            " bytes");
  return tessel::Ok();
}

}  // namespace

tessel::Result<void> DownloadFile(const std::string& path, const std::string& url, const TransferLimits& limits,
                                  const DownloadProgress& progress) {
  // The part file first: it exists (empty) even when the request fails. A
  // link in its place is refused before anything is truncated through it.
  tessel::Result<File> file = OpenFileNoFollow(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!file) return file.error();
  if (!sysbind::SetEndOfFile(file->get())) return tessel::lastError("SetEndOfFile");
  return DownloadInto(file->get(), url, limits, progress);
}

tessel::Result<void> DownloadInto(HANDLE file, const std::string& url, const TransferLimits& limits,
                                  const DownloadProgress& progress) {
  tessel::Result<Address> address = crackUrl(url);
  if (!address) return address.error();
  // The user's proxy; otherwise default settings: certificates are checked,
  // redirects followed (never from HTTPS to HTTP).
  tessel::Result<ProxiedSession> opened = OpenSessionFor(userAgent, ToUtf16(url), address->secure ? "https" : "http");
  if (!opened) return opened.error();
  const HINTERNET session = opened->session.get();
  const std::string& route = opened->route;
  if (tessel::Result<void> modern = requireModernTls(session); !modern) return modern;
  if (tessel::Result<void> bounded = setTimeouts(session, limits); !bounded) return bounded;
  Internet connection;
  tessel::Result<Internet> request = sendGet(session, *address, connection);
  if (!request) return alongRoute(request.error(), route);
  // Only a success answer's body is the part; an error page is not.
  tessel::Result<DWORD> status = statusCode(request->get());
  if (!status) return alongRoute(status.error(), route);
  if (*status < 200 || *status > 299)
    return alongRoute(tessel::newError("HTTP status " + std::to_string(*status) + ": " + url), route);
  tessel::Result<void> copied = copyBody(request->get(), file, limits, progress);
  if (!copied) return alongRoute(copied.error(), route);
  return copied;
}

}  // namespace app
