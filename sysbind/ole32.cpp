/*
 * Binds the ole32 exports the header declares. Each names the ole32 library object and its export
 * string, and constinit fixes it before any static constructor runs.
 */
#include "sysbind/ole32.h"

namespace sysbind {

constinit Library ole32{L"ole32.dll"};

constinit Export<decltype(&::OleInitialize)> OleInitialize{ole32, "OleInitialize"};
constinit Export<decltype(&::OleUninitialize)> OleUninitialize{ole32, "OleUninitialize"};

constinit Export<decltype(&::CoGetClassObject)> CoGetClassObject{ole32, "CoGetClassObject"};
constinit Export<decltype(&::CoTaskMemFree)> CoTaskMemFree{ole32, "CoTaskMemFree"};

}  // namespace sysbind
