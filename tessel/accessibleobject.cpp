/*
 * Answers WM_GETOBJECT for a window's client area by wrapping the system's standard accessible
 * object in OverriddenAccessible. The wrapper replaces only the name and role of the object itself
 * and hands every other call, and every other interface, to the standard object. The wrapper
 * starts with one reference; answerGetObject drops it once LresultFromObject has taken its own,
 * and the last Release frees the standard object too. Separately, annotateAccessibleName and
 * clearAccessibleName set or clear the client name through the annotation service, and count a
 * missing service or setter as success.
 */
#include "tessel/accessibleobject.h"

#include <atomic>

#include "sysbind/com.h"
#include "sysbind/ole32.h"
#include "sysbind/oleacc.h"
#include "sysbind/oleaut32.h"
#include "sysbind/text.h"
#include "tessel/error.h"

namespace tessel {

namespace {

// Only a VT_I4 variant holding CHILDID_SELF means the object itself; a child id in any other
// variant type is passed on to the standard object unchanged.
bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard client object with the override's name or role; every other
// question goes to the standard object. Reference-counted as COM asks.
class OverriddenAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference on standard, which the destructor releases exactly once.
  OverriddenAccessible(IAccessible* standard, AccessibleOverride override)
      : standard_(standard), override_(std::move(override)) {}
  OverriddenAccessible(const OverriddenAccessible&) = delete;
  OverriddenAccessible& operator=(const OverriddenAccessible&) = delete;

  // ---- IUnknown ----
  // IAccessible and its bases are this object; anything else the standard
  // object offers (IEnumVARIANT for the children, IOleWindow for the window)
  // is its own, so clients still find the children and the window.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // A null out pointer is refused before anything is written or counted.
    if (!object) return E_POINTER;
    // These three interfaces all give this same wrapper pointer, so a client reaching IAccessible
    // through any of them sees the overridden name and role.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return standard_->QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is kept in a local so that the return does not read a member after
    // delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ---- IDispatch ----
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, argError);
  }

  // ---- IAccessible: the name and the role ----
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // The standard name is used for any child, or when the override has neither a name function
    // nor a role.
    if (!isSelf(child) || (!override_.name && override_.role == 0)) return standard_->get_accName(child, name);
    if (!name) return E_INVALIDARG;
    *name = nullptr;
    // A nonzero role wins over a name function: the result is S_FALSE with a null name. For
    // example, role ROLE_SYSTEM_GROUPING together with a name function still reports no name.
    if (override_.role != 0) return S_FALSE;  // a container part: no name of its own
    // The name function is called anew on every query, and its UTF-8 result is converted to
    // UTF-16.
    const std::wstring text = sysbind::ToUtf16(override_.name());
    // An empty string from the function reports no name (S_FALSE with null); it does not fall back
    // to the standard name.
    if (text.empty()) return S_FALSE;
    *name = sysbind::SysAllocString(text.c_str());
    // SysAllocString returns null when allocation fails, which is reported as E_OUTOFMEMORY.
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Role 0 keeps the standard role even when only the name is overridden.
    if (!isSelf(child) || override_.role == 0) return standard_->get_accRole(child, role);
    if (!role) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = override_.role;
    return S_OK;
  }

  // ---- IAccessible: everything else is the standard object's ----
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // The destructor is private so that only Release can delete the object; it drops the standard
  // object's reference taken at construction.
  ~OverriddenAccessible() { sysbind::Release(standard_); }

  IAccessible* standard_;
  AccessibleOverride override_;
  // Starts at 1 for the creator's reference.
  std::atomic<ULONG> references_{1};
};

// Releases a COM object on every way out.
struct ComRelease {
  // Lets unique_ptr release COM objects instead of deleting them.
  void operator()(IUnknown* object) const { sysbind::Release(object); }
};

// The system's annotation service, or null where it is not offered (no such
// class, or COM not initialised on this thread).
std::unique_ptr<IAccPropServices, ComRelease> accPropServices(HRESULT* hr) {
  // The service is made in two steps, class factory and then instance. *hr keeps the first failing
  // HRESULT, and the factory is released on every path.
  IClassFactory* rawFactory = nullptr;
  *hr = sysbind::CoGetClassObject(sysbind::clsidAccPropServices, CLSCTX_INPROC_SERVER, nullptr,
                                  __uuidof(IClassFactory), reinterpret_cast<void**>(&rawFactory));
  if (FAILED(*hr)) return nullptr;
  std::unique_ptr<IClassFactory, ComRelease> factory(rawFactory);
  IAccPropServices* services = nullptr;
  *hr = sysbind::CreateInstance(factory.get(), nullptr, sysbind::iidIAccPropServices,
                                reinterpret_cast<void**>(&services));
  if (FAILED(*hr)) return nullptr;
  return std::unique_ptr<IAccPropServices, ComRelease>(services);
}

// Whether the HRESULT says the system has no such service or setter.
bool notOffered(HRESULT hr) { return hr == E_NOTIMPL || hr == REGDB_E_CLASSNOTREG; }

}  // namespace

LRESULT answerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, AccessibleOverride override) {
  // OBJID values are negative LONG constants, so lParam is narrowed before the comparison; any
  // other object returns 0, leaving the answer to the system.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(sysbind::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard))))
    return 0;
  // Ownership of the standard object's reference passes to the wrapper here.
  auto* object = new OverriddenAccessible(standard, std::move(override));
  // LresultFromObject takes its own reference (or a marshalled copy).
  const LRESULT result = sysbind::LresultFromObject(__uuidof(IAccessible), wParam, object);
  // Drops the construction reference. If LresultFromObject took none, this frees the wrapper and
  // the standard object with it.
  object->Release();
  // A negative result is a failure HRESULT; 0 lets the system answer instead.
  return result < 0 ? 0 : result;
}

Result<void> annotateAccessibleName(HWND hwnd, std::string_view name) {
  HRESULT hr = S_OK;
  auto services = accPropServices(&hr);
  // The HRESULT of the failed lookup is dropped on purpose.
  if (!services) return Ok();  // the service is not offered (to this thread)
  const std::wstring text = sysbind::ToUtf16(name);
  hr = services->SetHwndPropStr(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, sysbind::propidAccName,
                                text.c_str());
  // E_NOTIMPL and REGDB_E_CLASSNOTREG count as done; any other failure becomes the error.
  if (FAILED(hr) && !notOffered(hr)) return errorFromHRESULT("IAccPropServices.SetHwndPropStr", hr);
  return Ok();
}

Result<void> clearAccessibleName(HWND hwnd) {
  HRESULT hr = S_OK;
  auto services = accPropServices(&hr);
  if (!services) return Ok();  // the service is not offered (to this thread)
  // Only the name property is listed, so other annotations on the client object stay as they are.
  const MSAAPROPID properties[] = {sysbind::propidAccName};
  hr = sysbind::ClearHwndProps(services.get(), hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties);
  // The same failures as in annotateAccessibleName count as done.
  if (FAILED(hr) && !notOffered(hr)) return errorFromHRESULT("IAccPropServices.ClearHwndProps", hr);
  return Ok();
}

}  // namespace tessel
