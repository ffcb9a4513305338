#pragma once

#include <stddef.h>

#include <vector>

// Where a line of text may end within a word (a run of text without
// spaces), and where its characters' clusters begin.
namespace line_breaks {

// Whether `c` belongs to a script that writes no spaces between its words
// and needs the system's dictionary to find them (Thai, Lao, Khmer,
// Myanmar...).
bool NeedsWordBreaker(wchar_t c);

// Marks the places inside `text` where a line may break: (*breaks)[i] is
// true when a new line may begin at text[i] (i in 1..length-1). The system's
// script breaker decides; when it does not know the words of the scripts
// that need it, a run of such a script may break between any two of its
// clusters.
void SoftBreaks(const wchar_t* text, size_t length, std::vector<bool>* breaks);

// Marks where each cluster of `text` begins: a base character with the
// combining marks that follow it, a surrogate pair, characters joined by a
// zero-width joiner. (*starts)[0] is true for a text that is not empty.
void ClusterStarts(const wchar_t* text, size_t length, std::vector<bool>* starts);

}  // namespace line_breaks
