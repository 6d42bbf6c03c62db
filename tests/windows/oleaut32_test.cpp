// BSTR text and the VARIANT accessors' values and messages.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sysbind/oleaut32.h"

namespace sysbind {
namespace {

// Each case allocates a BSTR of exactly the given UTF-16 units and expects the UTF-8 text up to
// the first NUL, so "ab\0cd" yields "ab" and "\0ab" yields "".
TEST(BSTRToString, ReadsTheStoredLengthUpToTheFirstNul) {
  // The embedded-NUL cases build their units with an explicit length, since a wide literal alone
  // would stop at its first NUL.
  struct Case {
    const char* what;
    std::wstring units;
    std::string text;
  } cases[] = {
      {"plain", L"download", "download"},
      {"Korean", L"저장경로", "저장경로"},
      {"embedded NUL", std::wstring(L"ab\0cd", 5), "ab"},
      {"leading NUL", std::wstring(L"\0ab", 3), ""},
      {"empty", L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SysAllocStringLen copies size() units, NULs included, and records that count as the stored
    // length.
    BSTR bstr = ::SysAllocStringLen(c.units.data(), static_cast<UINT>(c.units.size()));
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(BSTRToString(bstr), c.text);
    ::SysFreeString(bstr);
  }
  // A null BSTR is read as empty text rather than failing.
  EXPECT_EQ(BSTRToString(nullptr), "");
}

TEST(BSTRToString, StopsAtTheStoredLengthWithoutANul) {
  // The length prefix, not a terminator, ends the text.
  BSTR bstr = ::SysAllocStringLen(L"abcdef", 3);
  ASSERT_NE(bstr, nullptr);
  // With the terminator overwritten, only the stored length of 3 can end the text at "abc".
  bstr[3] = L'x';  // overwrite the terminator the allocation added
  EXPECT_EQ(BSTRToString(bstr), "abc");
  bstr[3] = L'\0';
  ::SysFreeString(bstr);
}

// "0x" and the lower-case hexadecimal digits of an address.
std::string hexAddress(const void* address) {
  char text[32];
  // Going through uintptr_t and then unsigned long long lets one %llx format fit pointers of
  // either width.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

TEST(VariantFields, ShowsTheTagReservedWordsAndValue) {
  VARIANT v{};
  v.vt = VT_I4;
  v.wReserved1 = 7;
  v.wReserved3 = 65535;
  v.lVal = 42;
  // Val shows the value bits in hex: lVal 42 appears as 0x2a.
  EXPECT_EQ(VariantFields(v), "{Vt:3 wReserved1:7 wReserved2:0 wReserved3:65535 Val:0x2a}");
  // Writing llVal = -1 sets all eight bytes, and Val shows all of them even though Vt is still 3
  // (VT_I4).
  v.llVal = -1;
  EXPECT_EQ(VariantFields(v), "{Vt:3 wReserved1:7 wReserved2:0 wReserved3:65535 Val:0xffffffffffffffff}");
}

// One accessor: its name, its type tag, how to store a value of that type
// and how to read it back through the accessor, and its fixed message.
struct Accessor {
  const char* name;
  VARTYPE tag;
  std::function<void(VARIANT&)> store;
  std::function<bool(const VARIANT&)> readsStoredValue;
  std::string message;
};

// Only compared by value in these tests, so the address needs no real object behind it.
IDispatch* const someDispatch = reinterpret_cast<IDispatch*>(std::uintptr_t{0x1230});
IDispatch* dispatchSlot = someDispatch;
// Namespace-scope targets give the by-reference accessors fixed addresses to hand back and be
// compared against.
VARIANT referencedVariant{};
VARIANT_BOOL referencedBool = VARIANT_TRUE;
BSTR const someBSTR = reinterpret_cast<BSTR>(std::uintptr_t{0x4560});

const Accessor accessors[] = {
    {"MustLong", VT_I4, [](VARIANT& v) { v.lVal = -7; },
     [](const VARIANT& v) { return MustLong(v) == -7; }, "Error: Long() v.Vt !=  VT_I4"},
    {"MustULong", VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; },
     [](const VARIANT& v) { return MustULong(v) == 4000000000u; }, "Error: ULong() v.Vt !=  VT_UI4"},
    {"MustBool", VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; },
     [](const VARIANT& v) { return MustBool(v) == VARIANT_TRUE; }, "Error: Bool() v.Vt !=  VT_BOOL"},
    {"MustBSTR", VT_BSTR, [](VARIANT& v) { v.bstrVal = someBSTR; },
     [](const VARIANT& v) { return MustBSTR(v) == someBSTR; }, "Error: BSTR() v.Vt !=  VT_BSTR"},
    {"MustPDispatch", VT_DISPATCH, [](VARIANT& v) { v.pdispVal = someDispatch; },
     [](const VARIANT& v) { return MustPDispatch(v) == someDispatch; }, "Error: PDispatch() v.Vt !=  VT_DISPATCH"},
    {"MustPVariant", VT_BYREF | VT_VARIANT, [](VARIANT& v) { v.pvarVal = &referencedVariant; },
     [](const VARIANT& v) { return MustPVariant(v) == &referencedVariant; },
     "Error: PVariant() v.Vt !=  VT_BYREF|VT_VARIANT"},
    {"MustPBool", VT_BYREF | VT_BOOL, [](VARIANT& v) { v.pboolVal = &referencedBool; },
     [](const VARIANT& v) { return MustPBool(v) == &referencedBool; }, "Error: PBool() v.Vt !=  VT_BYREF|VT_BOOL"},
    {"MustPPDispatch", VT_BYREF | VT_DISPATCH, [](VARIANT& v) { v.ppdispVal = &dispatchSlot; },
     [](const VARIANT& v) { return MustPPDispatch(v) == &dispatchSlot; },
     "PPDispatch() v.Vt !=  VT_BYREF|VT_DISPATCH"},
};

// Each accessor must return exactly what store wrote when the tag matches.
TEST(VariantAccessors, ReturnTheValueBehindTheirTag) {
  for (const Accessor& accessor : accessors) {
    SCOPED_TRACE(accessor.name);
    VARIANT v{};
    v.vt = accessor.tag;
    accessor.store(v);
    EXPECT_TRUE(accessor.readsStoredValue(v));
  }
}

TEST(VariantAccessors, RejectEveryOtherTagWithTheirMessage) {
  for (const Accessor& accessor : accessors) {
    SCOPED_TRACE(accessor.name);
    // A variant of another accessor's type: same value bits, wrong tag.
    VARIANT v{};
    accessor.store(v);
    // MustLong gets VT_UI4 and every other accessor gets VT_I4, so the tag always differs from the
    // accessor's own.
    v.vt = accessor.tag == VT_I4 ? VT_UI4 : VT_I4;
    // A nonzero reserved word proves the message carries the variant's fields rather than zeros.
    v.wReserved2 = 2;
    try {
      // The result is ignored; only the thrown BindingError matters, and returning normally is the
      // failure.
      accessor.readsStoredValue(v);
      ADD_FAILURE() << "no BindingError raised";
    } catch (const BindingError& error) {
      // The address is that of v itself, since readsStoredValue passes the same reference to the
      // accessor.
      EXPECT_EQ(error.what(), accessor.message + ", ptr=" + hexAddress(&v) + ", value=" + VariantFields(v));
      EXPECT_THAT(error.what(), ::testing::HasSubstr("value={Vt:" + std::to_string(v.vt) + " wReserved1:0 wReserved2:2"));
    }
  }
}

}  // namespace
}  // namespace sysbind
