// oleaut32.dll: BSTR text and the VARIANT accessors of the COM hosting code.
#pragma once

#include <string>

#include "sysbind/library.h"

namespace sysbind {

extern Library oleaut32;

// BSTR lengths.
extern Export<decltype(&::SysStringLen)> SysStringLen;
// A new BSTR holding the text; the receiver frees it.
extern Export<decltype(&::SysAllocString)> SysAllocString;

// A BSTR's text in UTF-8: SysStringLen(text) UTF-16 units, ending at the first
// NUL unit if one comes earlier. A null BSTR is the empty text.
std::string BSTRToString(BSTR text);

// VARIANT accessors: each returns the value behind its expected type tag or
// throws BindingError with its fixed message, for example
//   "Error: Long() v.Vt !=  VT_I4, ptr=0x22fd40, value={Vt:8 wReserved1:0 wReserved2:0 wReserved3:0 Val:0x1e4b28}"
// where ptr is the variant's address and value is VariantFields(v).
LONG MustLong(const VARIANT& v);                // VT_I4
ULONG MustULong(const VARIANT& v);              // VT_UI4
VARIANT_BOOL MustBool(const VARIANT& v);        // VT_BOOL
BSTR MustBSTR(const VARIANT& v);                // VT_BSTR
IDispatch* MustPDispatch(const VARIANT& v);     // VT_DISPATCH
VARIANT* MustPVariant(const VARIANT& v);        // VT_BYREF | VT_VARIANT
VARIANT_BOOL* MustPBool(const VARIANT& v);      // VT_BYREF | VT_BOOL
IDispatch** MustPPDispatch(const VARIANT& v);   // VT_BYREF | VT_DISPATCH; its message has no "Error: "

// A VARIANT's fields with their names, as the accessors' messages show them:
// the type tag and the reserved words in decimal, and Val, the first eight
// bytes of the value (the whole of any scalar or pointer), in hexadecimal:
//   "{Vt:3 wReserved1:0 wReserved2:0 wReserved3:0 Val:0x2a}"
std::string VariantFields(const VARIANT& v);

}  // namespace sysbind
