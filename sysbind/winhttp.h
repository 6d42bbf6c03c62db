// winhttp.dll: HTTPS requests.
#pragma once

#include "sysbind/library.h"

#include <winhttp.h>

namespace sysbind {

extern Library winhttp;

// Sessions, connections and requests; every handle is closed with WinHttpCloseHandle.
extern Export<decltype(&::WinHttpOpen)> WinHttpOpen;
extern Export<decltype(&::WinHttpConnect)> WinHttpConnect;
extern Export<decltype(&::WinHttpOpenRequest)> WinHttpOpenRequest;
extern BoolExport<decltype(&::WinHttpCloseHandle)> WinHttpCloseHandle;

// Splitting an address into scheme, host, port and path.
extern BoolExport<decltype(&::WinHttpCrackUrl)> WinHttpCrackUrl;

// Options and time-outs.
extern BoolExport<decltype(&::WinHttpSetOption)> WinHttpSetOption;
extern BoolExport<decltype(&::WinHttpSetTimeouts)> WinHttpSetTimeouts;

// The user's proxy settings and what a detected or configured proxy script
// answers for an address; the strings they hand out are freed with GlobalFree.
extern BoolExport<decltype(&::WinHttpGetIEProxyConfigForCurrentUser)> WinHttpGetIEProxyConfigForCurrentUser;
extern BoolExport<decltype(&::WinHttpGetProxyForUrl)> WinHttpGetProxyForUrl;

// Sending a request and reading its response.
extern BoolExport<decltype(&::WinHttpSendRequest)> WinHttpSendRequest;
extern BoolExport<decltype(&::WinHttpReceiveResponse)> WinHttpReceiveResponse;
extern BoolExport<decltype(&::WinHttpQueryHeaders)> WinHttpQueryHeaders;
extern BoolExport<decltype(&::WinHttpQueryDataAvailable)> WinHttpQueryDataAvailable;
extern BoolExport<decltype(&::WinHttpReadData)> WinHttpReadData;

// Signing in to a server or proxy that asks for it (401, 407).
extern BoolExport<decltype(&::WinHttpQueryAuthSchemes)> WinHttpQueryAuthSchemes;
extern BoolExport<decltype(&::WinHttpSetCredentials)> WinHttpSetCredentials;

}  // namespace sysbind
