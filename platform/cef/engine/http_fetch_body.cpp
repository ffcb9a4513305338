// What a fetch does with an answer once its head has arrived, whichever
// transport carries it.

#include <zlib.h>

#include <algorithm>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/text_util.h"

namespace {

// Undoes a gzip or deflate content encoding as the body arrives.
class ContentDecoder {
 public:
  // False for an encoding it does not undo (the body then passes as sent).
  bool Begin(const std::wstring& encoding) {
    std::wstring e = text_util::ToLower(text_util::Trim(encoding));
    int bits;
    if (e == L"gzip" || e == L"x-gzip")
      bits = 16 + MAX_WBITS;
    else if (e == L"deflate")
      bits = MAX_WBITS;  // a zlib stream; a raw one is taken as it shows
    else
      return false;
    m_active = inflateInit2(&m_stream, bits) == Z_OK;
    m_deflate = e == L"deflate";
    return m_active;
  }
  ~ContentDecoder() {
    if (m_active) inflateEnd(&m_stream);
  }
  bool Active() const { return m_active; }
  bool Ended() const { return m_ended; }
  // Appends what `data` decodes to to `out`; false when it is not a valid
  // stream of its encoding.
  bool Feed(const char* data, size_t size, std::string* out) {
    if (m_ended) return size == 0;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = static_cast<uInt>(size);
    char chunk[32 * 1024];
    while (m_stream.avail_in > 0 && !m_ended) {
      m_stream.next_out = reinterpret_cast<Bytef*>(chunk);
      m_stream.avail_out = sizeof(chunk);
      int rc = inflate(&m_stream, Z_NO_FLUSH);
      if (rc == Z_DATA_ERROR && m_deflate && !m_fedAny) {
        // "deflate" without its zlib wrapper, as some servers send it.
        inflateEnd(&m_stream);
        m_stream = z_stream();
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
          m_active = false;
          return false;
        }
        m_fedAny = true;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        continue;
      }
      m_fedAny = true;
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      out->append(chunk, sizeof(chunk) - m_stream.avail_out);
      if (rc == Z_STREAM_END) m_ended = true;
      if (rc == Z_BUF_ERROR && m_stream.avail_out == sizeof(chunk)) break;
    }
    return true;
  }

 private:
  z_stream m_stream = z_stream();
  bool m_active = false;
  bool m_deflate = false;
  bool m_fedAny = false;
  bool m_ended = false;
};

}  // namespace

struct FetchBody::Decoding {
  ContentDecoder decoder;
  std::string decoded;
};

FetchBody::FetchBody(const FetchRequest& request, FetchResponse* out) : m_request(request), m_out(out) {
  std::wstring length = out->Header(L"content-length");
  if (!length.empty()) m_length = _wtoi64(length.c_str());
  m_chunked = text_util::ToLower(out->Header(L"transfer-encoding")).find(L"chunked") != std::wstring::npos;
  int status = out->status;
  m_bodiless = request.method == L"HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
}

FetchBody::~FetchBody() = default;

bool FetchBody::Begin() {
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

void FetchBody::End(bool framed) {
  m_out->complete = m_bodiless || (framed && (!m_decoding || m_decoding->decoder.Ended()));
}
