#pragma once

#include "platform/duilib/uilabel.h"

// A label whose text wraps over several lines, top-aligned.
class CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
};
