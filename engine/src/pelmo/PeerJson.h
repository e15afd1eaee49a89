// Reading JSON text that came from outside the kiosk (REST replies, login bodies, reply
// fields stored and read back as JSON) without letting its nesting reach the stack.
//
// The parser itself keeps its nesting on the heap, but copying, dumping, comparing and
// our own walks (masking, scrubbing) recurse once per level: a peer's reply nested a few
// tens of thousands of levels deep would overflow the engine thread's stack. Peer text is
// read with a depth cap far beyond any real reply, and the walks over values stop at
// `kJsonWalkDepth` with a placeholder, so a value built in code cannot overflow them either.
// Stateless; any thread.
#pragma once

#include <string_view>

#include "pelmo/Json.h"

namespace pelmo {

// Containers nested deeper than this make a peer's text malformed.
inline constexpr int kPeerJsonDepth = 64;
// Recursive walks over a JSON value go no deeper than this (a peer's value wrapped in a
// few maps of our own stays well inside).
inline constexpr int kJsonWalkDepth = 256;

// Written in a log in place of a text that nests too deeply to be read (and so masked).
inline constexpr std::string_view kTooDeepText = "(JSON nested too deeply)";

// The value of the text; a discarded value when it is not JSON or nests deeper than
// `maxDepth` containers (read it as the exchange's malformed-reply error). `tooDeep`, when
// given, tells the second case from the first.
Json parsePeerJson(std::string_view text, bool* tooDeep = nullptr,
                   int maxDepth = kPeerJsonDepth);

}  // namespace pelmo
