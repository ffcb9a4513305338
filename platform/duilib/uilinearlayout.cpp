/*
 * Splits one axis's pixels among items. Fixed items are clamped to their bounds first, then
 * flexible items share whatever remains, in order.
 */
#include "platform/duilib/uilinearlayout.h"

#include <algorithm>

std::vector<int> DistributeLength(const std::vector<int>& fixed, const std::vector<int>& minimum,
                                  const std::vector<int>& maximum, int available) {
  size_t n = fixed.size();
  std::vector<int> out(n, 0);
  int used = 0, flexible = 0;
  for (size_t i = 0; i < n; ++i) {
    if (fixed[i] > 0) {
      out[i] = std::max(minimum[i], std::min(fixed[i], maximum[i]));
      used += out[i];
    } else {
      ++flexible;
    }
  }
  int rest = std::max(0, available - used);
  int left = flexible;
  for (size_t i = 0; i < n; ++i) {
    if (fixed[i] > 0) continue;
    // Each flexible item takes an even share of what is left: 100 pixels over three items gives
    // 33, 33, then 34.
    int share = left > 0 ? rest / left : 0;
    int v = std::max(minimum[i], std::min(share, maximum[i]));
    out[i] = std::max(0, v);
    rest = std::max(0, rest - out[i]);
    --left;
  }
  return out;
}
