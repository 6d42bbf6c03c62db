/*
 * Binds oleacc's two accessibility exports. The identifiers spelled out in the header are
 * compile-time constants and need no binding.
 */
#include "sysbind/oleacc.h"

namespace sysbind {

constinit Library oleacc{L"oleacc.dll"};

constinit Export<decltype(&::CreateStdAccessibleObject)> CreateStdAccessibleObject{oleacc, "CreateStdAccessibleObject"};
constinit Export<decltype(&::LresultFromObject)> LresultFromObject{oleacc, "LresultFromObject"};

}  // namespace sysbind
