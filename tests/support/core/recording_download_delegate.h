#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/downloadmanager.h"

// The download manager's questions as a test answers them: each call is
// recorded with the thread it came on and answered from the fields below,
// which the test sets while no question is open. Given to the manager with
// DownloadManager::SetDelegate by the test, which takes it back before the
// object goes.
class RecordingDownloadDelegate : public DownloadDelegate {
 public:
  struct Confirmation {
    std::wstring text;
    bool showCancel = false;
    DWORD thread = 0;
  };
  struct TargetQuestion {
    std::wstring suggestedName;
    DWORD thread = 0;
  };

  // ---- Answers ----
  // Of Confirm, taken in order; true once they run out.
  std::vector<bool> confirmAnswers;
  // Of ChooseTarget, taken in order; empty (the dialog cancelled) once they
  // run out. A target that ends in a backslash is a folder, in which the
  // suggested name is taken as it stands.
  std::vector<std::wstring> targets;
  // When set, runs while ChooseTarget's dialog is open, before it answers.
  std::function<void()> whileChoosing;

  // ---- What was asked, in order ----
  std::vector<Confirmation> Confirmations();
  std::vector<TargetQuestion> TargetQuestions();
  // The suggested names of TargetQuestions.
  std::vector<std::wstring> SuggestedNames();
  // Forgets what was asked (the answers stay).
  void ClearAsked();

  std::wstring ChooseTarget(const std::wstring& suggestedName) override;
  bool Confirm(const std::wstring& text, bool showCancel) override;

 private:
  std::mutex m_lock;
  std::vector<Confirmation> m_confirmations;
  std::vector<TargetQuestion> m_targetQuestions;
};
