#pragma once

#include <cstdint>
#include <string>

// What a download is doing, or what the downloads window asked of it: the
// window writes the requests and the engine's download handler carries them out
// at its next progress report.
enum DownloadStatus {
  DOWNLOAD_CANCELLED = -1,
  DOWNLOAD_RUNNING = 0,
  DOWNLOAD_COMPLETE = 1,
  DOWNLOAD_PAUSED = 2,
  DOWNLOAD_RESUME_REQUESTED = 3,
};

// One download as the downloads list and the `download` table know it. The
// table keeps url, path, name, received, total and status; speed and finalPath
// live only for the current run.
struct DownloadItem {
  int32_t status = DOWNLOAD_RUNNING;
  // The engine's download id for this run's downloads; rows loaded from the
  // table count down from 2147483647 so they never meet an engine id.
  int64_t id = 0;
  int64_t speed = 0;  // bytes per second at the last report
  int64_t received = 0;
  int64_t total = 0;  // 0 while the size is unknown
  std::wstring url;   // the starting address; identifies the table row
  std::wstring path;  // the file being written: chosen path + ".tmp" until complete
  std::wstring finalPath;
  std::wstring name;  // the file name shown
};
