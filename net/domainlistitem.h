#pragma once

#include <string>

// One change of the mirror list as the web service hands it out: ten texts.
// Addresses and domains are base64 cipher texts of the text cipher; ids,
// statuses and the action are decimal texts.
class CDomainListItem {
 public:
  // Values of the action field.
  static constexpr const wchar_t* kInsert = L"1";
  static constexpr const wchar_t* kUpdate = L"2";
  static constexpr const wchar_t* kDelete = L"3";

  std::wstring GetAction() const { return m_action; }
  void SetAction(std::wstring value) { m_action = std::move(value); }
  std::wstring GetId() const { return m_id; }
  void SetId(std::wstring value) { m_id = std::move(value); }
  std::wstring GetSourceId() const { return m_sourceId; }
  void SetSourceId(std::wstring value) { m_sourceId = std::move(value); }
  std::wstring GetSourceStatus() const { return m_sourceStatus; }
  void SetSourceStatus(std::wstring value) { m_sourceStatus = std::move(value); }
  std::wstring GetSourceUrl() const { return m_sourceUrl; }
  void SetSourceUrl(std::wstring value) { m_sourceUrl = std::move(value); }
  std::wstring GetSourceDomain() const { return m_sourceDomain; }
  void SetSourceDomain(std::wstring value) { m_sourceDomain = std::move(value); }
  std::wstring GetTargetId() const { return m_targetId; }
  void SetTargetId(std::wstring value) { m_targetId = std::move(value); }
  std::wstring GetTargetStatus() const { return m_targetStatus; }
  void SetTargetStatus(std::wstring value) { m_targetStatus = std::move(value); }
  std::wstring GetTargetUrl() const { return m_targetUrl; }
  void SetTargetUrl(std::wstring value) { m_targetUrl = std::move(value); }
  std::wstring GetTargetDomain() const { return m_targetDomain; }
  void SetTargetDomain(std::wstring value) { m_targetDomain = std::move(value); }

 private:
  std::wstring m_action;
  std::wstring m_id;
  std::wstring m_sourceId;
  std::wstring m_sourceStatus;
  std::wstring m_sourceUrl;
  std::wstring m_sourceDomain;
  std::wstring m_targetId;
  std::wstring m_targetStatus;
  std::wstring m_targetUrl;
  std::wstring m_targetDomain;
};
