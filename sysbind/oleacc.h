// oleacc.dll: the system's standard accessible objects, handed to screen
// readers through WM_GETOBJECT, and the identifiers of the annotation
// service and of the name property, spelled out so that no import library of
// GUIDs is needed (interfaces carry theirs: __uuidof).
#pragma once

#include "sysbind/library.h"

#include <oleacc.h>

namespace sysbind {

extern Library oleacc;

// The standard object the system makes for a window (OBJID_CLIENT, OBJID_WINDOW, ...).
extern Export<decltype(&::CreateStdAccessibleObject)> CreateStdAccessibleObject;
// The WM_GETOBJECT answer that hands an object to the asking client.
extern Export<decltype(&::LresultFromObject)> LresultFromObject;

// CLSID_AccPropServices, the system's dynamic annotation service.
inline constexpr CLSID clsidAccPropServices = {
    0xB5F8350B, 0x0548, 0x48B1, {0xA6, 0xEE, 0x88, 0xBD, 0x00, 0xB4, 0xA5, 0xE7}};
// IID_IAccPropServices (the system's headers give it no __uuidof).
inline constexpr IID iidIAccPropServices = {0x6E26E776, 0x04F0, 0x495D, {0x80, 0xE4, 0x33, 0x30, 0x35, 0x2E, 0x31, 0x69}};
// PROPID_ACC_NAME, the annotated name.
inline constexpr MSAAPROPID propidAccName = {
    0x608D3DF8, 0x8128, 0x4AA7, {0xA4, 0x28, 0xF5, 0x5E, 0x49, 0x26, 0x72, 0x91}};

}  // namespace sysbind
