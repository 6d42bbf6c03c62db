#include "sysbind/kernel32.h"

namespace sysbind {

constinit Library kernel32{L"kernel32.dll"};

constinit Export<decltype(&::GetCurrentThreadId)> GetCurrentThreadId{kernel32, "GetCurrentThreadId"};
constinit Export<decltype(&::GetLastError)> GetLastError{kernel32, "GetLastError"};
constinit Export<decltype(&::SetLastError)> SetLastError{kernel32, "SetLastError"};

constinit Export<decltype(&::GetModuleHandleW)> GetModuleHandle{kernel32, "GetModuleHandleW"};
constinit Export<decltype(&::GetModuleFileNameW)> GetModuleFileName{kernel32, "GetModuleFileNameW"};
constinit Export<decltype(&::GetVersion)> GetVersion{kernel32, "GetVersion"};
constinit Export<decltype(&::GetLocaleInfoW)> GetLocaleInfo{kernel32, "GetLocaleInfoW"};

constinit Export<decltype(&::GlobalAlloc)> GlobalAlloc{kernel32, "GlobalAlloc"};
constinit Export<decltype(&::GlobalFree)> GlobalFree{kernel32, "GlobalFree"};
constinit Export<decltype(&::GlobalLock)> GlobalLock{kernel32, "GlobalLock"};
constinit BoolExport<decltype(&::GlobalUnlock)> GlobalUnlock{kernel32, "GlobalUnlock"};
constinit Export<void(WINAPI*)(void*, const void*, SIZE_T)> MoveMemory{kernel32, "RtlMoveMemory"};
constinit Export<decltype(&::MulDiv)> MulDiv{kernel32, "MulDiv"};

namespace {
bool noDefaultDllDirectories(DWORD) { return false; }
}  // namespace
constinit OptionalBoolExport<decltype(&::SetDefaultDllDirectories)> SetDefaultDllDirectories{
    kernel32, "SetDefaultDllDirectories", &noDefaultDllDirectories};

constinit Export<decltype(&::CreateFileW)> CreateFile{kernel32, "CreateFileW"};
constinit Export<decltype(&::ReOpenFile)> ReOpenFile{kernel32, "ReOpenFile"};
constinit Export<decltype(&::GetFinalPathNameByHandleW)> GetFinalPathNameByHandle{kernel32,
                                                                                  "GetFinalPathNameByHandleW"};
constinit BoolExport<decltype(&::SetFileInformationByHandle)> SetFileInformationByHandle{kernel32,
                                                                                         "SetFileInformationByHandle"};
constinit BoolExport<decltype(&::ReadFile)> ReadFile{kernel32, "ReadFile"};
constinit BoolExport<decltype(&::WriteFile)> WriteFile{kernel32, "WriteFile"};
constinit BoolExport<decltype(&::CloseHandle)> CloseHandle{kernel32, "CloseHandle"};
constinit BoolExport<decltype(&::DeleteFileW)> DeleteFile{kernel32, "DeleteFileW"};
constinit BoolExport<decltype(&::MoveFileExW)> MoveFileEx{kernel32, "MoveFileExW"};
constinit BoolExport<decltype(&::FlushFileBuffers)> FlushFileBuffers{kernel32, "FlushFileBuffers"};
constinit BoolExport<decltype(&::GetFileSizeEx)> GetFileSizeEx{kernel32, "GetFileSizeEx"};
constinit BoolExport<decltype(&::CreateDirectoryW)> CreateDirectory{kernel32, "CreateDirectoryW"};
constinit Export<decltype(&::GetTempPathW)> GetTempPath{kernel32, "GetTempPathW"};
constinit Export<decltype(&::GetFileAttributesW)> GetFileAttributes{kernel32, "GetFileAttributesW"};
constinit Export<decltype(&::GetWindowsDirectoryW)> GetWindowsDirectory{kernel32, "GetWindowsDirectoryW"};
constinit Export<decltype(&::GetCurrentDirectoryW)> GetCurrentDirectory{kernel32, "GetCurrentDirectoryW"};
constinit Export<decltype(&::GetFullPathNameW)> GetFullPathName{kernel32, "GetFullPathNameW"};
constinit BoolExport<decltype(&::GetFileInformationByHandle)> GetFileInformationByHandle{kernel32,
                                                                                          "GetFileInformationByHandle"};
constinit BoolExport<decltype(&::SetEndOfFile)> SetEndOfFile{kernel32, "SetEndOfFile"};
constinit BoolExport<decltype(&::CreatePipe)> CreatePipe{kernel32, "CreatePipe"};
constinit BoolExport<decltype(&::SetHandleInformation)> SetHandleInformation{kernel32, "SetHandleInformation"};

constinit Export<decltype(&::GetLocalTime)> GetLocalTime{kernel32, "GetLocalTime"};
constinit Export<DWORD(WINAPI*)(DWORD, LPCVOID, DWORD, DWORD, LPWSTR, DWORD, void*)> FormatMessage{kernel32,
                                                                                                "FormatMessageW"};
constinit Export<decltype(&::LocalFree)> LocalFree{kernel32, "LocalFree"};

constinit BoolExport<decltype(&::CreateProcessW)> CreateProcess{kernel32, "CreateProcessW"};
constinit Export<decltype(&::ResumeThread)> ResumeThread{kernel32, "ResumeThread"};
constinit BoolExport<decltype(&::TerminateProcess)> TerminateProcess{kernel32, "TerminateProcess"};
constinit Export<decltype(&::CreateJobObjectW)> CreateJobObject{kernel32, "CreateJobObjectW"};
constinit BoolExport<decltype(&::SetInformationJobObject)> SetInformationJobObject{kernel32,
                                                                                   "SetInformationJobObject"};
constinit BoolExport<decltype(&::AssignProcessToJobObject)> AssignProcessToJobObject{kernel32,
                                                                                     "AssignProcessToJobObject"};
constinit BoolExport<decltype(&::IsProcessInJob)> IsProcessInJob{kernel32, "IsProcessInJob"};
constinit BoolExport<decltype(&::InitializeProcThreadAttributeList)> InitializeProcThreadAttributeList{
    kernel32, "InitializeProcThreadAttributeList"};
constinit BoolExport<decltype(&::UpdateProcThreadAttribute)> UpdateProcThreadAttribute{kernel32,
                                                                                       "UpdateProcThreadAttribute"};
constinit Export<decltype(&::DeleteProcThreadAttributeList)> DeleteProcThreadAttributeList{
    kernel32, "DeleteProcThreadAttributeList"};
constinit Export<decltype(&::WaitForSingleObject)> WaitForSingleObject{kernel32, "WaitForSingleObject"};
constinit BoolExport<decltype(&::GetExitCodeProcess)> GetExitCodeProcess{kernel32, "GetExitCodeProcess"};

constinit Export<decltype(&::FindResourceW)> FindResource{kernel32, "FindResourceW"};
constinit Export<decltype(&::LoadResource)> LoadResource{kernel32, "LoadResource"};
constinit Export<decltype(&::LockResource)> LockResource{kernel32, "LockResource"};
constinit Export<decltype(&::SizeofResource)> SizeofResource{kernel32, "SizeofResource"};

}  // namespace sysbind
