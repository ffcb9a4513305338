#include "platform/atl/atldispevent.h"

namespace atl_sink {

bool GetInteger(VARIANT* v, LONG* out) {
  v = Deref(v);
  VARIANT value;
  ::VariantInit(&value);
  // Flags with the top bit set arrive as unsigned and do not fit VT_I4.
  if (FAILED(::VariantChangeType(&value, v, 0, VT_I4)) && FAILED(::VariantChangeType(&value, v, 0, VT_UI4)))
    return false;
  *out = value.lVal;
  return true;
}

}  // namespace atl_sink
