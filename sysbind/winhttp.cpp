/*
 * Binds the winhttp exports. WinHTTP's order is WinHttpOpen for a session, WinHttpConnect for a
 * host, then WinHttpOpenRequest, WinHttpSendRequest and WinHttpReceiveResponse. Headers are read
 * with WinHttpQueryHeaders and the body with WinHttpQueryDataAvailable and WinHttpReadData until
 * zero bytes remain; request, connection and session handles are closed in that order.
 */
#include "sysbind/winhttp.h"

namespace sysbind {

constinit Library winhttp{L"winhttp.dll"};

constinit Export<decltype(&::WinHttpOpen)> WinHttpOpen{winhttp, "WinHttpOpen"};
constinit Export<decltype(&::WinHttpConnect)> WinHttpConnect{winhttp, "WinHttpConnect"};
constinit Export<decltype(&::WinHttpOpenRequest)> WinHttpOpenRequest{winhttp, "WinHttpOpenRequest"};
constinit BoolExport<decltype(&::WinHttpCloseHandle)> WinHttpCloseHandle{winhttp, "WinHttpCloseHandle"};

// WinHttpCrackUrl needs dwStructSize set in its URL_COMPONENTS. The length fields there choose
// whether each part is copied into a buffer or pointed to within the address.
constinit BoolExport<decltype(&::WinHttpCrackUrl)> WinHttpCrackUrl{winhttp, "WinHttpCrackUrl"};

constinit BoolExport<decltype(&::WinHttpSetOption)> WinHttpSetOption{winhttp, "WinHttpSetOption"};
constinit BoolExport<decltype(&::WinHttpSetTimeouts)> WinHttpSetTimeouts{winhttp, "WinHttpSetTimeouts"};

constinit BoolExport<decltype(&::WinHttpGetIEProxyConfigForCurrentUser)> WinHttpGetIEProxyConfigForCurrentUser{
    winhttp, "WinHttpGetIEProxyConfigForCurrentUser"};
// WinHttpGetProxyForUrl takes the session handle from WinHttpOpen.
constinit BoolExport<decltype(&::WinHttpGetProxyForUrl)> WinHttpGetProxyForUrl{winhttp, "WinHttpGetProxyForUrl"};

constinit BoolExport<decltype(&::WinHttpSendRequest)> WinHttpSendRequest{winhttp, "WinHttpSendRequest"};
constinit BoolExport<decltype(&::WinHttpReceiveResponse)> WinHttpReceiveResponse{winhttp, "WinHttpReceiveResponse"};
constinit BoolExport<decltype(&::WinHttpQueryHeaders)> WinHttpQueryHeaders{winhttp, "WinHttpQueryHeaders"};
constinit BoolExport<decltype(&::WinHttpQueryAuthSchemes)> WinHttpQueryAuthSchemes{winhttp, "WinHttpQueryAuthSchemes"};
// WinHttpQueryAuthSchemes reports the schemes a 401 or 407 response offered. WinHttpSetCredentials
// sets one of them on the request before it is sent again.
constinit BoolExport<decltype(&::WinHttpSetCredentials)> WinHttpSetCredentials{winhttp, "WinHttpSetCredentials"};
constinit BoolExport<decltype(&::WinHttpQueryDataAvailable)> WinHttpQueryDataAvailable{winhttp, "WinHttpQueryDataAvailable"};
constinit BoolExport<decltype(&::WinHttpReadData)> WinHttpReadData{winhttp, "WinHttpReadData"};

}  // namespace sysbind
