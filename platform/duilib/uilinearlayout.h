#pragma once

// Sizes shared by the vertical and horizontal layouts.

#include <vector>

#include "platform/duilib/uicontrol.h"

// Distributes `available` pixels along one axis. sizes[i] > 0 are fixed,
// 0 means "share the rest"; the result clamps each item to its min/max and
// never goes below zero.
std::vector<int> DistributeLength(const std::vector<int>& fixed, const std::vector<int>& minimum,
                                  const std::vector<int>& maximum, int available);
