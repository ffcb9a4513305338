#pragma once

#include <cstdint>
#include <string>

// What a download is doing, or what the user asked of it. The downloads
// window asks through the download manager, which sets the status and tells
// the engine at once through the callback of the download's last progress
// report; only a request made before the engine's first report waits, and
// that report carries it. A paused download sends no reports until it is
// resumed or cancelled.
enum DownloadStatus {
  // Cancelled by the user, or ended by the engine without completing.
  DOWNLOAD_CANCELLED = -1,
  DOWNLOAD_RUNNING = 0,
  DOWNLOAD_COMPLETE = 1,
  DOWNLOAD_PAUSED = 2,
  // Resumed before the engine's first report, which carries the resume.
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
  // The file being written, "<chosen>.tmp" or, when that name was taken,
  // "<chosen> (n).tmp", until complete; the chosen path from then on.
  std::wstring path;
  std::wstring finalPath;
  std::wstring name;  // the file name shown
};
