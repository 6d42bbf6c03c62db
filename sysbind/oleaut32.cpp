/*
 * Binds oleaut32's BSTR exports and builds BSTR-to-UTF-8 conversion and the VARIANT accessors on
 * them. Each Must accessor hands its variant to requireType. That returns when the type tag
 * matches, and otherwise throws BindingError joining the fixed message, the variant's address and
 * VariantFields, with numbers written by hex.
 */
#include "sysbind/oleaut32.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "sysbind/text.h"

namespace sysbind {
namespace {

// A number as "0x" and lower-case hexadecimal digits.
std::string hex(std::uint64_t value) {
  // Digits are prepended one nibble at a time, low nibble first. For 42, 'a' comes first, then 2
  // is put in front, giving "2a" and "0x2a".
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  // The do-while makes zero still give one digit, "0x0".
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

// Throws the accessor's message unless the variant carries the expected tag.
void requireType(const VARIANT& v, VARTYPE expected, std::string_view message) {
  // The comparison is exact, so a VT_BYREF | VT_I4 variant fails MustLong.
  if (v.vt == expected) return;
  throw BindingError(std::string(message) + ", ptr=" + hex(reinterpret_cast<std::uintptr_t>(&v)) +
                     ", value=" + VariantFields(v));
}

}  // namespace

constinit Library oleaut32{L"oleaut32.dll"};

constinit Export<decltype(&::SysStringLen)> SysStringLen{oleaut32, "SysStringLen"};
constinit Export<decltype(&::SysAllocString)> SysAllocString{oleaut32, "SysAllocString"};

std::string BSTRToString(BSTR text) {
  // When there is no NUL, find returns npos and substr keeps every unit. Units a, b, NUL, c, d
  // with length 5 give "ab".
  std::wstring_view units(text, SysStringLen(text));
  return ToUtf8(units.substr(0, units.find(L'\0')));
}

std::string VariantFields(const VARIANT& v) {
  std::uint64_t value;
  // The first eight bytes are copied bytewise from llVal rather than read through whichever union
  // member is active.
  std::memcpy(&value, &v.llVal, sizeof value);
  return "{Vt:" + std::to_string(v.vt) + " wReserved1:" + std::to_string(v.wReserved1) +
         " wReserved2:" + std::to_string(v.wReserved2) + " wReserved3:" + std::to_string(v.wReserved3) +
         " Val:" + hex(value) + "}";
}

LONG MustLong(const VARIANT& v) {
  requireType(v, VT_I4, "Error: Long() v.Vt !=  VT_I4");
  return v.lVal;
}

ULONG MustULong(const VARIANT& v) {
  requireType(v, VT_UI4, "Error: ULong() v.Vt !=  VT_UI4");
  return v.ulVal;
}

VARIANT_BOOL MustBool(const VARIANT& v) {
  requireType(v, VT_BOOL, "Error: Bool() v.Vt !=  VT_BOOL");
  return v.boolVal;
}

BSTR MustBSTR(const VARIANT& v) {
  requireType(v, VT_BSTR, "Error: BSTR() v.Vt !=  VT_BSTR");
  return v.bstrVal;
}

IDispatch* MustPDispatch(const VARIANT& v) {
  requireType(v, VT_DISPATCH, "Error: PDispatch() v.Vt !=  VT_DISPATCH");
  return v.pdispVal;
}

VARIANT* MustPVariant(const VARIANT& v) {
  requireType(v, VT_BYREF | VT_VARIANT, "Error: PVariant() v.Vt !=  VT_BYREF|VT_VARIANT");
  return v.pvarVal;
}

VARIANT_BOOL* MustPBool(const VARIANT& v) {
  requireType(v, VT_BYREF | VT_BOOL, "Error: PBool() v.Vt !=  VT_BYREF|VT_BOOL");
  return v.pboolVal;
}

IDispatch** MustPPDispatch(const VARIANT& v) {
  requireType(v, VT_BYREF | VT_DISPATCH, "PPDispatch() v.Vt !=  VT_BYREF|VT_DISPATCH");
  return v.ppdispVal;
}

}  // namespace sysbind
