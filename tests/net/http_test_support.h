/*
 * Shared helpers for the client tests. RecordingProgress stands in for a caller's progress sink
 * and can ask for a stop. ClientPtr releases a client through ReleaseInstance when it goes out of
 * scope. MakeClient and KindName turn a kind into a client or a test label. DownloadBytes wraps
 * the buffer download into a std::string and checks who owns the buffer.
 */
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/httpfactory.h"
#include "net/ihttpbase.h"

// Records every progress report; asks to stop once |stopAfter| reports came
// in (never when negative).
class RecordingProgress : public IHttpProgress {
 public:
  struct Entry {
    void* userValue;
    int state;
    double total;
    double received;
  };

  void OnProgress(void* userValue, int state, double total, double received) override {
    entries.push_back({userValue, state, total, received});
  }
  // With stopAfter 2, the first check after two reports returns true; with 0, the very first check
  // does, before any report.
  bool ShouldStop() override { return stopAfter >= 0 && static_cast<int>(entries.size()) >= stopAfter; }

  int Count(int state) const {
    int n = 0;
    for (const Entry& e : entries) n += e.state == state;
    return n;
  }

  std::vector<Entry> entries;
  int stopAfter = -1;
};

struct ReleaseClient {
  void operator()(IHttpBase* client) const {
    // An empty pointer, as MakeClient yields when creation fails, is skipped.
    if (client) client->ReleaseInstance();
  }
};
using ClientPtr = std::unique_ptr<IHttpBase, ReleaseClient>;

inline ClientPtr MakeClient(int kind) {
  IHttpBase* client = nullptr;
  CreateInstance(&client, kind);
  return ClientPtr(client);
}

inline const char* KindName(int kind) {
  switch (kind) {
    case HttpClientSocket:
      return "Socket";
    case HttpClientWininet:
      return "Wininet";
    case HttpClientWinHttp:
      return "WinHttp";
    default:
      return "Unknown";
  }
}

// Calls DownloadToBuffer and takes the buffer over; returns its result.
// A failure must hand out no buffer.
inline bool DownloadBytes(IHttpBase* client, const std::wstring& url, std::string* bytes) {
  void* buffer = nullptr;
  int length = -1;
  bytes->clear();
  if (!client->DownloadToBuffer(url.c_str(), &buffer, &length)) {
    EXPECT_EQ(nullptr, buffer);
    return false;
  }
  EXPECT_NE(nullptr, buffer);
  EXPECT_GE(length, 0);
  if (buffer && length > 0) bytes->assign(static_cast<const char*>(buffer), static_cast<size_t>(length));
  // Released with free(), so a client must hand out its buffer from the C runtime heap.
  free(buffer);
  return true;
}
