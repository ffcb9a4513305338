/*
 * Records the download questions put to it, along with the asking thread's id, and answers them
 * from queues a test fills in advance. The records are kept under m_lock, and the getters copy
 * them out. The answer queues, targets and confirmAnswers, are taken front first and without the
 * lock.
 */
#include "tests/support/core/recording_download_delegate.h"

std::vector<RecordingDownloadDelegate::Confirmation> RecordingDownloadDelegate::Confirmations() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_confirmations;
}

std::vector<RecordingDownloadDelegate::TargetQuestion> RecordingDownloadDelegate::TargetQuestions() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_targetQuestions;
}

std::vector<std::wstring> RecordingDownloadDelegate::SuggestedNames() {
  std::vector<std::wstring> names;
  // Goes through TargetQuestions, so the lock is taken once and the names come from a copy.
  for (const TargetQuestion& question : TargetQuestions()) names.push_back(question.suggestedName);
  return names;
}

void RecordingDownloadDelegate::ClearAsked() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_confirmations.clear();
  m_targetQuestions.clear();
}

std::wstring RecordingDownloadDelegate::ChooseTarget(const std::wstring& suggestedName) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_targetQuestions.push_back(TargetQuestion{suggestedName, GetCurrentThreadId()});
  }
  // whileChoosing runs after the question is recorded and before it is answered, so a test can act
  // while the question is open.
  if (whileChoosing) whileChoosing();
  // An empty queue answers with an empty path.
  if (targets.empty()) return std::wstring();
  std::wstring target = targets.front();
  targets.erase(targets.begin());
  // A target ending in a backslash is a folder, and the suggested name is appended: "C:\dl\" with
  // "a.zip" gives "C:\dl\a.zip".
  if (!target.empty() && target.back() == L'\\') target += suggestedName;
  return target;
}

bool RecordingDownloadDelegate::Confirm(const std::wstring& text, bool showCancel) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_confirmations.push_back(Confirmation{text, showCancel, GetCurrentThreadId()});
  }
  // With no queued answers left, every confirmation is answered yes.
  if (confirmAnswers.empty()) return true;
  bool answer = confirmAnswers.front();
  confirmAnswers.erase(confirmAnswers.begin());
  return answer;
}
