#pragma once

#include <string>

// A listener of the favicon manager: told of every icon that becomes ready,
// it takes the ones it asked for.
class INotifyIcon {
 public:
  // |iconUrl| is ready as the PNG file |pngPath|; true when the listener took
  // it.
  virtual bool OnIconReady(std::wstring iconUrl, std::wstring pngPath) = 0;

 protected:
  ~INotifyIcon() = default;
};
