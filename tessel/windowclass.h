// Window classes registered by the toolkit. A class is registered once per
// process and stays registered; a window of any other class (a system
// control) is sub-classed when it is bound (window.cpp). The toolkit's own
// classes are declared at start-up and registered when their first window is
// made, which keeps the classes a program never uses off its start-up.
//
// Threads: the user-interface thread only (the set carries no lock).
#pragma once

#include <string>

#include "sysbind/win32.h"

namespace tessel {

// Registers a class with the given window procedure and class style. A name
// registered before ends the process with "window class already registered";
// failing system calls end it with "GetModuleHandle", "LoadIcon",
// "LoadCursor" or "RegisterClassEx".
void MustRegisterWindowClassWithWndProcPtrAndStyle(const std::wstring& className, WNDPROC wndProc, UINT style);

// The same with the toolkit's window procedure (defaultWndProc) and class style 0.
void MustRegisterWindowClass(const std::wstring& className);

// Declares a class with the toolkit's window procedure and class style 0,
// registered by the first window creation of that class
// (registerDeclaredWindowClass). A name declared or registered before ends
// the process with "window class already registered".
void MustDeclareWindowClass(const std::wstring& className);

// Registers className now if it was declared and is not registered yet;
// any other name is left alone. Window creation calls it before it makes a
// window of that class.
void registerDeclaredWindowClass(const std::wstring& className);

// Whether the toolkit registered a class of that name.
bool isRegisteredWindowClass(const std::wstring& className);

}  // namespace tessel
