#pragma once

#include <string>

// How the engine reads a document's bytes: the encodings and labels of the
// web's encoding table, each decoded through the system's code page.
namespace text_encoding {

// The encoding `label` names ("UTF-8", "GBK", "windows-1252"...), any of
// its labels in any case, spaces around it left out; null for a label that
// names none.
const char* EncodingName(const std::string& label);

// Decodes a document's bytes. A byte-order mark decides whatever the label
// says; else the encoding the label names; without a label, or with one that
// names no encoding or whose code page the system lacks, the bytes are read
// as UTF-8 when they are valid UTF-8, else as GBK.
std::wstring Decode(const std::string& bytes, const std::string& label);

}  // namespace text_encoding
