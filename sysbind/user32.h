// user32.dll: windows, classes, messages, menus, keyboard, cursors, DPI, message boxes.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library user32;

extern Export<decltype(&::MessageBoxW)> MessageBox;

}  // namespace sysbind
