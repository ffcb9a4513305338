// What a fetch does with an answer once its head has arrived, whichever
// transport carries it.

#include <zlib.h>

#include <algorithm>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/text_util.h"

namespace {

// Undoes a gzip or deflate content encoding as the body arrives. After a
// gzip member's end, bytes that begin another member (its two magic bytes)
// are decoded as that member, as gzip itself does; anything else after the
// end, like whatever follows a deflate stream's end, is ignored. Each rule
// depends on the bytes alone, not on how they arrive.
class ContentDecoder {
 public:
  // False for an encoding it does not undo (the body then passes as sent).
  bool Begin(const std::wstring& encoding) {
    std::wstring e = text_util::ToLower(text_util::Trim(encoding));
    if (e == L"gzip" || e == L"x-gzip")
      m_gzip = true;
    else if (e != L"deflate")
      return false;
    m_active = inflateInit2(&m_stream, m_gzip ? 16 + MAX_WBITS : MAX_WBITS) == Z_OK;
    return m_active;
  }
  ~ContentDecoder() {
    if (m_active) inflateEnd(&m_stream);
  }
  bool Active() const { return m_active; }
  // The encoded body is whole: no byte came, or the last stream begun ended
  // (a lone byte after it begins none).
  bool Ended() const { return (!m_fedAny && m_start.empty()) || m_ended || m_ignoring; }
  // Appends what `data` decodes to to `out`; false when it is not a valid
  // stream of its encoding.
  bool Feed(const char* data, size_t size, std::string* out) {
    while (size > 0 && !m_ignoring) {
      if (!m_gzip && !m_fedAny) {
        // "deflate" is a zlib stream, or a raw one as some servers send it:
        // its first two bytes tell.
        m_start.push_back(*data++);
        --size;
        if (m_start.size() < 2) continue;
        unsigned header =
            static_cast<unsigned char>(m_start[0]) << 8 | static_cast<unsigned char>(m_start[1]);
        if (header % 31 != 0 || (m_start[0] & 0x0f) != Z_DEFLATED) {
          inflateEnd(&m_stream);
          m_stream = z_stream();
          if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
            m_active = false;
            return false;
          }
        }
        std::string start;
        start.swap(m_start);
        if (!Inflate(start.data(), start.size(), out)) return false;
        continue;
      }
      if (m_ended) {
        // Between members: the two magic bytes begin another one.
        m_between.push_back(*data++);
        --size;
        if (!m_gzip || m_between[0] != '\x1f' || (m_between.size() == 2 && m_between[1] != '\x8b')) {
          m_ignoring = true;
          return true;
        }
        if (m_between.size() < 2) continue;
        if (inflateReset(&m_stream) != Z_OK) return false;
        m_ended = false;
        std::string magic;
        magic.swap(m_between);
        if (!Inflate(magic.data(), magic.size(), out)) return false;
        continue;
      }
      size_t used = 0;
      if (!Inflate(data, size, out, &used)) return false;
      data += used;
      size -= used;
    }
    return true;
  }

 private:
  // Inflates until `data` is used up or the stream ends; `*used` gets the
  // bytes taken.
  bool Inflate(const char* data, size_t size, std::string* out, size_t* used = nullptr) {
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = static_cast<uInt>(size);
    char chunk[32 * 1024];
    while (m_stream.avail_in > 0 && !m_ended) {
      m_stream.next_out = reinterpret_cast<Bytef*>(chunk);
      m_stream.avail_out = sizeof(chunk);
      int rc = inflate(&m_stream, Z_NO_FLUSH);
      m_fedAny = true;
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      out->append(chunk, sizeof(chunk) - m_stream.avail_out);
      if (rc == Z_STREAM_END) m_ended = true;
      if (rc == Z_BUF_ERROR && m_stream.avail_out == sizeof(chunk)) break;
    }
    if (used) *used = size - m_stream.avail_in;
    return true;
  }

  z_stream m_stream = z_stream();
  bool m_active = false;
  bool m_gzip = false;
  bool m_fedAny = false;
  std::string m_start;  // the first byte of a deflate body, until the second
  bool m_ended = false;
  std::string m_between;  // the first bytes after a member's end
  bool m_ignoring = false;
};

// The body's length from its Content-Length fields: -1 when none is given;
// false when one is not a plain decimal number or two differ (a field may
// hold several, separated by commas).
bool AnnouncedLength(const std::vector<std::wstring>& fields, int64* length, bool* differing) {
  *length = -1;
  *differing = false;
  bool valid = true;
  for (const std::wstring& field : fields) {
    for (const std::wstring& part : text_util::Split(field, L',')) {
      std::wstring digits = text_util::Trim(part);
      bool plain = !digits.empty() && digits.size() <= 18;
      for (wchar_t c : digits) plain = plain && c >= L'0' && c <= L'9';
      if (!plain) {
        valid = false;
        continue;
      }
      int64 value = _wtoi64(digits.c_str());
      if (*length >= 0 && value != *length) *differing = true;
      *length = value;
    }
  }
  return valid && !*differing;
}

}  // namespace

struct FetchBody::Decoding {
  ContentDecoder decoder;
  std::string decoded;
};

FetchBody::FetchBody(const FetchRequest& request, FetchResponse* out) : m_request(request), m_out(out) {
  m_chunked = text_util::ToLower(out->Header(L"transfer-encoding")).find(L"chunked") != std::wstring::npos;
  // Chunks frame the body themselves: a length beside them is not used.
  bool differing = false;
  if (!m_chunked && !AnnouncedLength(out->AllHeaders(L"content-length"), &m_length, &differing))
    m_broken = differing ? ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH : ERR_INVALID_HTTP_RESPONSE;
  int status = out->status;
  m_bodiless = request.method == L"HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
}

FetchBody::~FetchBody() = default;

bool FetchBody::Begin() {
  if (m_broken) {
    // No length can be trusted: the answer is not taken at all.
    FetchResponse broken;
    broken.error = m_broken;
    *m_out = broken;
    return false;
  }
  m_sink = m_request.sink;
  if (m_request.onHead && !m_request.onHead(*m_out, &m_sink)) {
    m_out->bodyUnread = true;
    return false;
  }
  m_decoding.reset(new Decoding());
  if (m_bodiless || !m_decoding->decoder.Begin(m_out->Header(L"content-encoding"))) m_decoding.reset();
  return true;
}

bool FetchBody::Take(const char* data, size_t size) {
  if (m_decoding) {
    m_decoding->decoded.clear();
    if (!m_decoding->decoder.Feed(data, size, &m_decoding->decoded)) {
      m_out->error = ERR_CONTENT_DECODING_FAILED;
      return false;
    }
    data = m_decoding->decoded.data();
    size = m_decoding->decoded.size();
    if (size == 0) return true;
  }
  if (m_sink) {
    // Pieces go on with the size of what the sink gets: unknown once decoded.
    if (m_sink(data, size, m_decoding || m_chunked ? -1 : m_length)) return true;
    m_out->error = ERR_ABORTED;
    return false;
  }
  std::string& collected = m_out->body;
  size_t room = m_request.maxBody > collected.size() ? m_request.maxBody - collected.size() : 0;
  collected.append(data, std::min<size_t>(room, size));
  if (size <= room) return true;
  m_out->truncated = true;
  return false;
}

void FetchBody::End(int readError) {
  bool decoded = !m_decoding || m_decoding->decoder.Ended();
  m_out->complete = m_bodiless || (readError == 0 && decoded);
  if (m_out->complete) return;
  if (readError == ERR_CONNECTION_CLOSED)
    m_out->incomplete = m_chunked ? ERR_INCOMPLETE_CHUNKED_ENCODING : ERR_CONTENT_LENGTH_MISMATCH;
  else
    m_out->incomplete = readError ? readError : ERR_CONTENT_DECODING_FAILED;
}
