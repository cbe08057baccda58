// How deeply a JSON text nests, found without parsing it: copying or
// writing out a parsed value recurses once per level, so the stand-in
// refuses deeper documents (host projects, scripts, window events) before
// it parses them.
#pragma once

#include <string>

// The deepest nesting the stand-in reads from a JSON document.
constexpr int MOST_JSON_NESTING = 64;

// The deepest nesting of arrays and objects in a JSON text (brackets inside
// strings do not count). Malformed text is left to the parser.
int jsonNestingDepth(const std::string& text);
