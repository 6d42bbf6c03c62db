// Removes the SDK's narrow/wide switch macros for the functions this folder
// wraps, so that sysbind::SendMessage means our wrapper and a plain
// SendMessage call cannot silently link the system's import library.
#pragma once

#undef CreateWindowEx
#undef DefWindowProc
#undef DispatchMessage
#undef GetMessage
#undef GetModuleHandle
#undef GetObject
#undef LoadCursor
#undef LoadIcon
#undef LoadImage
#undef MessageBox
#undef PostMessage
#undef RegisterClassEx
#undef RegisterWindowMessage
#undef SendMessage
#undef GetModuleFileName
#undef FindResource
