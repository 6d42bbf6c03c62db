// The system's types, structures and constants, from the SDK headers, with the
// narrow/wide function-name macros removed: every call goes through the
// wrappers of this folder, which keep the system names without the "W".
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <oleauto.h>
#include <uxtheme.h>

#include "sysbind/undef_macros.h"
