// kernel32.dll: threads, last error, modules, versions, global memory, locales,
// files, processes and resources.
#pragma once

#include "sysbind/library.h"

// The SDK's A/W macros of the two folder functions below.
#undef GetCurrentDirectory
#undef GetFullPathName

namespace sysbind {

extern Library kernel32;

// Threads and the thread's last error.
extern Export<decltype(&::GetCurrentThreadId)> GetCurrentThreadId;
extern Export<decltype(&::GetLastError)> GetLastError;
extern Export<decltype(&::SetLastError)> SetLastError;

// Modules, the system version and locale information.
extern Export<decltype(&::GetModuleHandleW)> GetModuleHandle;
extern Export<decltype(&::GetModuleFileNameW)> GetModuleFileName;
extern Export<decltype(&::GetVersion)> GetVersion;
extern Export<decltype(&::GetLocaleInfoW)> GetLocaleInfo;

// Global memory and copying. The SDK makes RtlMoveMemory a macro, so its type is spelled out.
extern Export<decltype(&::GlobalAlloc)> GlobalAlloc;
extern Export<decltype(&::GlobalFree)> GlobalFree;
extern Export<decltype(&::GlobalLock)> GlobalLock;
extern BoolExport<decltype(&::GlobalUnlock)> GlobalUnlock;
extern Export<void(WINAPI*)(void* destination, const void* source, SIZE_T length)> MoveMemory;
extern Export<decltype(&::MulDiv)> MulDiv;

// The program's own library search: System32 only. Older systems without
// the export (Windows 7 before KB2533623) answer false.
extern OptionalBoolExport<decltype(&::SetDefaultDllDirectories)> SetDefaultDllDirectories;

// Files, folders and handles.
extern Export<decltype(&::CreateFileW)> CreateFile;
extern Export<decltype(&::ReOpenFile)> ReOpenFile;
extern Export<decltype(&::GetFinalPathNameByHandleW)> GetFinalPathNameByHandle;
extern BoolExport<decltype(&::SetFileInformationByHandle)> SetFileInformationByHandle;
extern BoolExport<decltype(&::ReadFile)> ReadFile;
extern BoolExport<decltype(&::WriteFile)> WriteFile;
extern BoolExport<decltype(&::CloseHandle)> CloseHandle;
extern BoolExport<decltype(&::DeleteFileW)> DeleteFile;
extern BoolExport<decltype(&::MoveFileExW)> MoveFileEx;
extern BoolExport<decltype(&::FlushFileBuffers)> FlushFileBuffers;
extern BoolExport<decltype(&::GetFileSizeEx)> GetFileSizeEx;
extern BoolExport<decltype(&::CreateDirectoryW)> CreateDirectory;
extern Export<decltype(&::GetTempPathW)> GetTempPath;
extern Export<decltype(&::GetFileAttributesW)> GetFileAttributes;
extern Export<decltype(&::GetWindowsDirectoryW)> GetWindowsDirectory;
extern Export<decltype(&::GetCurrentDirectoryW)> GetCurrentDirectory;
extern Export<decltype(&::GetFullPathNameW)> GetFullPathName;
extern BoolExport<decltype(&::GetFileInformationByHandle)> GetFileInformationByHandle;
extern BoolExport<decltype(&::SetEndOfFile)> SetEndOfFile;
extern BoolExport<decltype(&::CreatePipe)> CreatePipe;
extern BoolExport<decltype(&::SetHandleInformation)> SetHandleInformation;

// The local time and the system's texts for error codes.
extern Export<decltype(&::GetLocalTime)> GetLocalTime;
// Its arguments pointer (a va_list*, whose type carries an attribute that a
// template argument drops) is spelled as a plain pointer; none is ever passed.
extern Export<DWORD(WINAPI*)(DWORD, LPCVOID, DWORD, DWORD, LPWSTR, DWORD, void*)> FormatMessage;
extern Export<decltype(&::LocalFree)> LocalFree;

// Child processes, and the job object that ends them with the program.
extern BoolExport<decltype(&::CreateProcessW)> CreateProcess;
extern Export<decltype(&::ResumeThread)> ResumeThread;
extern BoolExport<decltype(&::TerminateProcess)> TerminateProcess;
extern Export<decltype(&::CreateJobObjectW)> CreateJobObject;
extern BoolExport<decltype(&::SetInformationJobObject)> SetInformationJobObject;
extern BoolExport<decltype(&::AssignProcessToJobObject)> AssignProcessToJobObject;
extern BoolExport<decltype(&::IsProcessInJob)> IsProcessInJob;
extern BoolExport<decltype(&::InitializeProcThreadAttributeList)> InitializeProcThreadAttributeList;
extern BoolExport<decltype(&::UpdateProcThreadAttribute)> UpdateProcThreadAttribute;
extern Export<decltype(&::DeleteProcThreadAttributeList)> DeleteProcThreadAttributeList;
extern Export<decltype(&::WaitForSingleObject)> WaitForSingleObject;
extern BoolExport<decltype(&::GetExitCodeProcess)> GetExitCodeProcess;

// The program's own resources.
extern Export<decltype(&::FindResourceW)> FindResource;
extern Export<decltype(&::LoadResource)> LoadResource;
extern Export<decltype(&::LockResource)> LockResource;
extern Export<decltype(&::SizeofResource)> SizeofResource;

}  // namespace sysbind
