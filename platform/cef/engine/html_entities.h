#pragma once

#include <stddef.h>

// The HTML standard's named character references, generated at build time
// (scripts/gen_html_entities.py). Names are kept without their semicolon,
// one after another in HtmlEntityNames, the table in ascending byte order
// of the names.
struct HtmlEntity {
  unsigned short offset;  // of the name in HtmlEntityNames
  unsigned char length;
  unsigned char legacy;  // 1: the name is also read without a semicolon
  wchar_t text[2];       // UTF-16; a second unit of 0 is none
};

extern const char HtmlEntityNames[];
extern const HtmlEntity HtmlEntityTable[];
extern const size_t HtmlEntityCount;

// Reads the named character reference at `text` (what follows an '&'), the
// longest name the table holds: the whole run of letters and digits when a
// semicolon ends it and the table has that name, else the longest leading
// part of the run that is a legacy name. Returns the characters it takes
// (the name, and the semicolon when it ends the name) and sets `entity`;
// 0 when no name matches.
size_t MatchHtmlEntity(const wchar_t* text, size_t length, const HtmlEntity** entity);
