// ole32.dll: OLE initialisation, COM class objects and task memory.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library ole32;

// OLE initialisation for the calling thread.
extern Export<decltype(&::OleInitialize)> OleInitialize;
extern Export<decltype(&::OleUninitialize)> OleUninitialize;

// COM class objects and task memory.
extern Export<decltype(&::CoGetClassObject)> CoGetClassObject;
extern Export<decltype(&::CoTaskMemFree)> CoTaskMemFree;

}  // namespace sysbind
