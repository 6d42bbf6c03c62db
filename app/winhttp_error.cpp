/*
 * Turns failed WinHTTP calls into error values with a readable phrase. winHttpError takes the
 * thread's last error code and looks it up in WinHttpErrorText. When a phrase is listed it writes
 * "function: Error <code> (<phrase>)"; otherwise it hands the code to tessel::errorFromCode.
 */
#include "app/winhttp_error.h"

#include <string>

#include "sysbind/kernel32.h"
#include "sysbind/winhttp.h"

namespace app {

// Any code not in the switch, 0 included, falls to the default and gives an empty view. Each
// phrase is a string literal, so the returned view stays valid after the call.
std::string_view WinHttpErrorText(std::uint32_t code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "the operation timed out";
    case ERROR_WINHTTP_INVALID_URL: return "the address is not valid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "the address's scheme is not supported";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "the connection to the server could not be made";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was ended";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "the certificate names another host";
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED: return "the server asks for a client certificate";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's answer is not valid";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "the redirect failed";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "the secure channel could not be set up";
    case ERROR_WINHTTP_SECURE_FAILURE: return "the server's certificate failed the checks";
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT: return "the proxy configuration script has an error";
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT: return "the proxy configuration script could not be downloaded";
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR: return "the automatic proxy service failed";
    case ERROR_WINHTTP_AUTODETECTION_FAILED: return "no proxy configuration was found automatically";
    default: return {};
  }
}

tessel::Error winHttpError(std::string_view function) {
  const std::uint32_t code = sysbind::GetLastError();
  const std::string_view text = WinHttpErrorText(code);
  // Zero or an unlisted code has no phrase, so the generic error is used instead of text with
  // empty parentheses.
  if (code == 0 || text.empty()) return tessel::errorFromCode(function, code);
  return tessel::newError(std::string(function) + ": Error " + std::to_string(code) + " (" + std::string(text) + ")");
}

}  // namespace app
