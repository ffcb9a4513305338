/*
 * Test hooks: the fault counters pass straight to engine_log, and the page queries run on the
 * engine's UI thread through RunOnUiAndWait with a 10 second limit. When there is no engine, no
 * browser or the wait runs out, each hook returns its default (false, empty text or an unpainted
 * EnginePaintProgress).
 */
#include "platform/cef/engine/engine_testing.h"

#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"

int EngineFaultCount() {
  return engine_log::FaultCount();
}

std::string EngineLastFault() {
  return engine_log::LastFault();
}

void EngineResetFaults() {
  engine_log::ResetFaults();
}

bool EngineTextPoint(CefRefPtr<CefBrowser> browser, const std::wstring& text, POINT* client) {
  EngineContext* engine = EngineContext::Get();
  if (!engine || !browser) return false;
  // The host is the engine's EngineBrowser, and `keep` holds it alive while the UI thread uses it.
  EngineBrowser* b = static_cast<EngineBrowser*>(browser->GetHost().get());
  CefRefPtr<EngineBrowser> keep = b;
  bool found = false;
  engine->RunOnUiAndWait([&]() { found = b->PointOfText(text, client); }, 10000);
  return found;
}

std::wstring EngineDrawnTextForTesting(CefRefPtr<CefBrowser> browser, int* right) {
  EngineContext* engine = EngineContext::Get();
  if (!engine || !browser) return std::wstring();
  CefRefPtr<EngineBrowser> b = static_cast<EngineBrowser*>(browser->GetHost().get());
  std::wstring text;
  engine->RunOnUiAndWait([&]() { text = b->DrawnTextForTesting(right); }, 10000);
  return text;
}

EnginePaintProgress EnginePaintProgressForTesting(CefRefPtr<CefBrowser> browser) {
  EnginePaintProgress progress;
  EngineContext* engine = EngineContext::Get();
  if (!engine || !browser) return progress;
  CefRefPtr<EngineBrowser> b = static_cast<EngineBrowser*>(browser->GetHost().get());
  engine->RunOnUiAndWait(
      [&]() {
        // Copied field by field inside the task, so the caller never reads the browser's record
        // off the UI thread.
        const PageView::FirstPaint& first = b->FirstTextPaintForTesting();
        progress.painted = first.painted;
        progress.laidOutWholeAtFirstPaint = first.laidOutWhole;
        progress.readAtFirstPaint = first.read;
        progress.sourceLength = first.total;
        progress.laidOutWhole = b->LaidOutWhole();
      },
      10000);
  return progress;
}
