// Values, dictionaries and lists. A value stored into a container is copied
// in, so the caller's object never changes behind its back; a child read back
// with GetDictionary or GetList is the stored one, so edits through it reach
// the container.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "include/cef_values.h"

namespace {

// Holds its own copy of the bytes; a null data pointer gives an empty value whatever the size.
class BinaryImpl : public CefBinaryValue {
 public:
  BinaryImpl(const void* data, size_t size)
      : m_data(static_cast<const char*>(data), static_cast<const char*>(data) + (data ? size : 0)) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override { return that.get() == this; }
  // Compares by contents: the other value's bytes are read out through GetData and compared with
  // this one's.
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override {
    if (!that) return false;
    if (that->GetSize() != m_data.size()) return false;
    std::vector<char> other(m_data.size());
    if (!other.empty()) that->GetData(other.data(), other.size(), 0);
    return other == m_data;
  }
  CefRefPtr<CefBinaryValue> Copy() override { return new BinaryImpl(m_data.data(), m_data.size()); }
  size_t GetSize() override { return m_data.size(); }
  // Copies at most buffer_size bytes starting at data_offset and returns how many; an offset at or
  // past the end, or a null buffer, copies nothing. With 10 bytes, offset 4 and a buffer of 100, 6
  // bytes are copied.
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    if (!buffer || data_offset >= m_data.size()) return 0;
    size_t n = m_data.size() - data_offset;
    if (n > buffer_size) n = buffer_size;
    memcpy(buffer, m_data.data() + data_offset, n);
    return n;
  }

 private:
  std::vector<char> m_data;
  IMPLEMENT_REFCOUNTING(BinaryImpl);
};

class DictionaryImpl;
class ListImpl;

// A tagged value: m_type says which member holds the content, and Reset clears the others so only
// that one is set. Getters of another type return a zero, empty or null result instead of
// converting, except GetDouble, which also reads an int.
class ValueImpl : public CefValue {
 public:
  ValueImpl() {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefValue> that) override;
  CefRefPtr<CefValue> Copy() override;

  CefValueType GetType() override { return m_type; }
  bool GetBool() override { return m_type == VTYPE_BOOL && m_bool; }
  int GetInt() override { return m_type == VTYPE_INT ? m_int : 0; }
  // An int 3 reads back from GetDouble as 3.0, but a double never reads back from GetInt.
  double GetDouble() override {
    if (m_type == VTYPE_DOUBLE) return m_double;
    return m_type == VTYPE_INT ? m_int : 0.0;
  }
  CefString GetString() override { return m_type == VTYPE_STRING ? CefString(m_string) : CefString(); }
  CefRefPtr<CefBinaryValue> GetBinary() override { return m_type == VTYPE_BINARY ? m_binary : nullptr; }
  CefRefPtr<CefDictionaryValue> GetDictionary() override;
  CefRefPtr<CefListValue> GetList() override;

  bool SetNull() override {
    Reset(VTYPE_NULL);
    return true;
  }
  bool SetBool(bool value) override {
    Reset(VTYPE_BOOL);
    m_bool = value;
    return true;
  }
  bool SetInt(int value) override {
    Reset(VTYPE_INT);
    m_int = value;
    return true;
  }
  bool SetDouble(double value) override {
    Reset(VTYPE_DOUBLE);
    m_double = value;
    return true;
  }
  bool SetString(const CefString& value) override {
    Reset(VTYPE_STRING);
    m_string = value.ToWString();
    return true;
  }
  // A null binary is refused and leaves the current content as it was.
  bool SetBinary(CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Reset(VTYPE_BINARY);
    m_binary = value->Copy();
    return true;
  }
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(CefRefPtr<CefListValue> value) override;

 private:
  // Every setter goes through here, so a value changed from one type to another drops the old
  // content and its references to any binary, dictionary or list.
  void Reset(CefValueType type) {
    m_type = type;
    m_bool = false;
    m_int = 0;
    m_double = 0;
    m_string.clear();
    m_binary = nullptr;
    m_dict = nullptr;
    m_list = nullptr;
  }

  // Starts as null with every member zeroed, the same state Reset(VTYPE_NULL) leaves.
  CefValueType m_type = VTYPE_NULL;
  bool m_bool = false;
  int m_int = 0;
  double m_double = 0;
  std::wstring m_string;
  CefRefPtr<CefBinaryValue> m_binary;
  CefRefPtr<CefDictionaryValue> m_dict;
  CefRefPtr<CefListValue> m_list;
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

class DictionaryImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override { return that.get() == this; }
  // Compares key by key regardless of insertion order; the sizes must match first, so the other
  // side cannot hold extra keys.
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override {
    if (!that || that->GetSize() != m_values.size()) return false;
    for (auto& e : m_values) {
      if (!that->HasKey(e.first)) return false;
      if (!e.second->IsEqual(that->GetValue(e.first))) return false;
    }
    return true;
  }
  // Each entry is deep-copied through its value's Copy. With exclude_empty_children an entry
  // holding an empty dictionary or list is skipped, but only among this dictionary's own entries:
  // nested ones are copied with Copy(false).
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryImpl> copy = new DictionaryImpl();
    for (auto& e : m_values) {
      if (exclude_empty_children) {
        CefValueType t = e.second->GetType();
        if (t == VTYPE_DICTIONARY && e.second->GetDictionary()->GetSize() == 0) continue;
        if (t == VTYPE_LIST && e.second->GetList()->GetSize() == 0) continue;
      }
      copy->m_values[e.first] = e.second->Copy();
    }
    return copy.get();
  }
  size_t GetSize() override { return m_values.size(); }
  bool Clear() override {
    m_values.clear();
    return true;
  }
  // Keys are stored as wide strings in a std::map, so GetKeys returns them in sorted order.
  bool HasKey(const CefString& key) override { return m_values.count(key.ToWString()) != 0; }
  bool GetKeys(KeyList& keys) override {
    keys.clear();
    for (auto& e : m_values) keys.push_back(e.first);
    return true;
  }
  bool Remove(const CefString& key) override { return m_values.erase(key.ToWString()) != 0; }
  CefValueType GetType(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetType() : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(const CefString& key) override { return Find(key); }
  // A missing key reads as false, 0, an empty string or null, the same as a stored value of
  // another type.
  bool GetBool(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v && v->GetBool();
  }
  int GetInt(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetInt() : 0;
  }
  double GetDouble(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetDouble() : 0;
  }
  CefString GetString(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    CefRefPtr<CefValue> v = Find(key);
    return v ? v->GetList() : nullptr;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override {
    if (!value) return false;
    m_values[key.ToWString()] = value->Copy();
    return true;
  }
  // Each typed setter puts a fresh value under the key, so a value obtained earlier through
  // GetValue keeps the old content and is no longer part of the dictionary.
  bool SetNull(const CefString& key) override { return Put(key)->SetNull(); }
  bool SetBool(const CefString& key, bool value) override { return Put(key)->SetBool(value); }
  bool SetInt(const CefString& key, int value) override { return Put(key)->SetInt(value); }
  bool SetDouble(const CefString& key, double value) override { return Put(key)->SetDouble(value); }
  bool SetString(const CefString& key, const CefString& value) override { return Put(key)->SetString(value); }
  // A null binary, dictionary or list returns false before Put, so the existing entry is left as
  // it was.
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    return value && Put(key)->SetBinary(value);
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    return value && Put(key)->SetDictionary(value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    return value && Put(key)->SetList(value);
  }

 private:
  // Returns the stored value itself, so calling SetInt on a value from GetValue changes the
  // dictionary's entry.
  CefRefPtr<CefValue> Find(const CefString& key) {
    auto it = m_values.find(key.ToWString());
    return it == m_values.end() ? nullptr : it->second;
  }
  CefRefPtr<CefValue> Put(const CefString& key) {
    CefRefPtr<CefValue> v = CefValue::Create();
    m_values[key.ToWString()] = v;
    return v;
  }

  std::map<std::wstring, CefRefPtr<CefValue>> m_values;
  IMPLEMENT_REFCOUNTING(DictionaryImpl);
};

// Holds its entries by index; writing past the end grows the list instead of failing.
class ListImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefListValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefListValue> that) override {
    if (!that || that->GetSize() != m_values.size()) return false;
    for (size_t i = 0; i < m_values.size(); ++i)
      if (!m_values[i]->IsEqual(that->GetValue(i))) return false;
    return true;
  }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListImpl> copy = new ListImpl();
    for (auto& v : m_values) copy->m_values.push_back(v->Copy());
    return copy.get();
  }
  // Growing appends null values; shrinking drops the entries at the end.
  bool SetSize(size_t size) override {
    while (m_values.size() < size) m_values.push_back(CefValue::Create());
    m_values.resize(size);
    return true;
  }
  size_t GetSize() override { return m_values.size(); }
  bool Clear() override {
    m_values.clear();
    return true;
  }
  // Removing shifts later entries down by one; an index past the end returns false.
  bool Remove(size_t index) override {
    if (index >= m_values.size()) return false;
    m_values.erase(m_values.begin() + index);
    return true;
  }
  CefValueType GetType(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetType() : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(size_t index) override {
    return index < m_values.size() ? m_values[index] : nullptr;
  }
  // An index past the end reads as false, 0, an empty string or null.
  bool GetBool(size_t index) override { return index < m_values.size() && m_values[index]->GetBool(); }
  int GetInt(size_t index) override { return index < m_values.size() ? m_values[index]->GetInt() : 0; }
  double GetDouble(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetDouble() : 0;
  }
  CefString GetString(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override {
    return index < m_values.size() ? m_values[index]->GetList() : nullptr;
  }
  // SetValue(5, v) on a list of 2 first grows it to 6, leaving indexes 2 to 4 null, then stores a
  // copy of v at 5.
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override {
    if (!value) return false;
    At(index) = value->Copy();
    return true;
  }
  bool SetNull(size_t index) override { return At(index)->SetNull(); }
  bool SetBool(size_t index, bool value) override { return At(index)->SetBool(value); }
  bool SetInt(size_t index, int value) override { return At(index)->SetInt(value); }
  bool SetDouble(size_t index, double value) override { return At(index)->SetDouble(value); }
  bool SetString(size_t index, const CefString& value) override { return At(index)->SetString(value); }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override {
    return value && At(index)->SetBinary(value);
  }
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) override {
    return value && At(index)->SetDictionary(value);
  }
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override {
    return value && At(index)->SetList(value);
  }

 private:
  // Returns the slot for writing: the list is grown to reach index if needed, and the slot is
  // given a fresh null value, so a value read earlier from it keeps its old content.
  CefRefPtr<CefValue>& At(size_t index) {
    if (index >= m_values.size()) SetSize(index + 1);
    m_values[index] = CefValue::Create();
    return m_values[index];
  }

  std::vector<CefRefPtr<CefValue>> m_values;
  IMPLEMENT_REFCOUNTING(ListImpl);
};

// Types must match first, so an int 1 and a double 1.0 are not equal. For binaries, dictionaries
// and lists the comparison goes down into the contents.
bool ValueImpl::IsEqual(CefRefPtr<CefValue> that) {
  if (!that || that->GetType() != m_type) return false;
  switch (m_type) {
    case VTYPE_NULL:
    case VTYPE_INVALID:
      return true;
    case VTYPE_BOOL:
      return that->GetBool() == m_bool;
    case VTYPE_INT:
      return that->GetInt() == m_int;
    case VTYPE_DOUBLE:
      return that->GetDouble() == m_double;
    case VTYPE_STRING:
      return that->GetString().ToWString() == m_string;
    case VTYPE_BINARY:
      // m_binary, m_dict and m_list are set whenever the type says so, since their setters refuse
      // null arguments.
      return m_binary->IsEqual(that->GetBinary());
    case VTYPE_DICTIONARY:
      return m_dict->IsEqual(that->GetDictionary());
    case VTYPE_LIST:
      return m_list->IsEqual(that->GetList());
  }
  return false;
}

// A deep copy: binary, dictionary and list contents are copied too, so the copy shares no
// container with the original.
CefRefPtr<CefValue> ValueImpl::Copy() {
  CefRefPtr<ValueImpl> copy = new ValueImpl();
  copy->m_type = m_type;
  copy->m_bool = m_bool;
  copy->m_int = m_int;
  copy->m_double = m_double;
  copy->m_string = m_string;
  if (m_binary) copy->m_binary = m_binary->Copy();
  if (m_dict) copy->m_dict = m_dict->Copy(false);
  if (m_list) copy->m_list = m_list->Copy();
  return copy.get();
}

CefRefPtr<CefDictionaryValue> ValueImpl::GetDictionary() {
  return m_type == VTYPE_DICTIONARY ? m_dict : nullptr;
}

CefRefPtr<CefListValue> ValueImpl::GetList() {
  return m_type == VTYPE_LIST ? m_list : nullptr;
}

// The copy is taken before Reset, so a dictionary that holds this very value is copied with the
// value's old content rather than after it was cleared.
bool ValueImpl::SetDictionary(CefRefPtr<CefDictionaryValue> value) {
  if (!value) return false;
  CefRefPtr<CefDictionaryValue> copy = value->Copy(false);
  Reset(VTYPE_DICTIONARY);
  m_dict = copy;
  return true;
}

bool ValueImpl::SetList(CefRefPtr<CefListValue> value) {
  if (!value) return false;
  CefRefPtr<CefListValue> copy = value->Copy();
  Reset(VTYPE_LIST);
  m_list = copy;
  return true;
}

}  // namespace

// CefValue::Create starts null, dictionaries and lists start empty and writable, and a binary
// holds a copy of data_size bytes from data.
CefRefPtr<CefValue> CefValue::Create() {
  return new ValueImpl();
}
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
  return new BinaryImpl(data, data_size);
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new DictionaryImpl();
}
CefRefPtr<CefListValue> CefListValue::Create() {
  return new ListImpl();
}
