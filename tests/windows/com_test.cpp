// COM bindings: Release through the method table and ClearHwndProps' list passing.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sysbind/com.h"

namespace sysbind {
namespace {

// Release takes every interface the toolkit releases.
static_assert(requires(IClassFactory* p) { Release(p); });
// These checks fail at compile time if Release stops accepting one of the interface types.
static_assert(requires(IOleInPlaceObject* p) { Release(p); });
static_assert(requires(IOleInPlaceActiveObject* p) { Release(p); });
static_assert(requires(IWebBrowser2* p) { Release(p); });

// A class factory that only counts references.
class CountingClassFactory : public IClassFactory {
 public:
  // Refuses every interface and clears the out pointer, so nothing can reach the object through
  // QueryInterface.
  HRESULT WINAPI QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release only move the counter and return its new value.
  ULONG WINAPI AddRef() override { return ++references; }
  ULONG WINAPI Release() override { return --references; }
  HRESULT WINAPI CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT WINAPI LockServer(BOOL) override { return E_NOTIMPL; }

  // Starting at 2 lets the test call Release twice and see 2 to 1, then 1 to 0.
  ULONG references = 2;
};

TEST(ComRelease, CallsTheObjectsReleaseAndReturnsTheRemainingCount) {
  CountingClassFactory factory;
  // Release on the factory type dispatches to the object's own Release, which returns the
  // remaining count 1.
  EXPECT_EQ(Release(&factory), 1u);
  // The same call through an IUnknown pointer reaches the same Release and returns 0.
  EXPECT_EQ(Release(static_cast<IUnknown*>(&factory)), 0u);
  EXPECT_EQ(factory.references, 0u);
}

// An IAccPropServices that records the arguments of ClearHwndProps.
class RecordingPropServices : public IAccPropServices {
 public:
  // Stores every argument so the test can see exactly what the binding passed on.
  HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD idObject, DWORD idChild, const MSAAPROPID* props,
                                int count) override {
    window = hwnd;
    objectId = idObject;
    childId = idChild;
    properties = props;
    propertyCount = count;
    return S_OK;
  }

  HWND window = nullptr;
  DWORD objectId = 0, childId = 0;
  // The sentinel pointer 1 and the count -1 differ from anything the binding would pass, so a
  // match after the call proves ClearHwndProps overwrote them.
  const MSAAPROPID* properties = reinterpret_cast<const MSAAPROPID*>(1);
  int propertyCount = -1;

  // Nothing else is called.
  HRESULT WINAPI QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  // AddRef and Release return a constant; the object lives on the stack and manages no lifetime.
  ULONG WINAPI AddRef() override { return 1; }
  ULONG WINAPI Release() override { return 1; }
  HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropStr(HWND, DWORD, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                   AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }
};

TEST(ClearHwndProps, PassesTheListAsPointerAndCount) {
  // The window value is never used as a real window; the recording stub only stores it for
  // comparison.
  const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
  const std::vector<MSAAPROPID> properties = {PROPID_ACC_NAME, PROPID_ACC_ROLE};
  RecordingPropServices services;

  // The vector is handed over whole, and the binding turns it into a pointer and a count.
  EXPECT_EQ(ClearHwndProps(&services, window, OBJID_CLIENT, CHILDID_SELF, properties), S_OK);
  EXPECT_EQ(services.window, window);
  EXPECT_EQ(services.objectId, static_cast<DWORD>(OBJID_CLIENT));
  EXPECT_EQ(services.childId, static_cast<DWORD>(CHILDID_SELF));
  // Equal to data() means the caller's own storage was passed, not a copy.
  EXPECT_EQ(services.properties, properties.data());
  EXPECT_EQ(services.propertyCount, 2);
}

TEST(ClearHwndProps, PassesANullPointerAndZeroForAnEmptyList) {
  RecordingPropServices services;
  // An empty list reaches the interface as a null pointer and a count of zero.
  EXPECT_EQ(ClearHwndProps(&services, nullptr, OBJID_CLIENT, CHILDID_SELF, {}), S_OK);
  EXPECT_EQ(services.properties, nullptr);
  EXPECT_EQ(services.propertyCount, 0);
}

}  // namespace
}  // namespace sysbind
