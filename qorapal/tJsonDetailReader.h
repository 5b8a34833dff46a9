// A strict reader of the JSON detail text of a tJsonStatus: finds the end of
// a value, looks up the members of the top-level object and unescapes their
// strings, without building a tree and without reading past the text's NUL.
// Platform layer.
#ifndef QORPXITRM_QORAPAL_TJSONDETAILREADER_H
#define QORPXITRM_QORAPAL_TJSONDETAILREADER_H

#include <cstddef>

namespace nQORAPAL000 {

enum tJsonKind {
    kJsonNone,
    kJsonString,
    kJsonNumber,
    kJsonTrue,
    kJsonFalse,
    kJsonNull,
    kJsonObject,
    kJsonArray
};

// A value inside a detail text. For a string, begin/end enclose its stored
// (escaped) form without the quotes; otherwise the value's whole text.
struct tJsonSpan {
    tJsonKind kind;
    const char* begin;
    const char* end;
};

class tJsonDetailReader {
public:
    // Deepest nesting of objects and arrays the reader accepts.
    static const unsigned kMaxDepth = 512;

    // Skips white space and one value starting at a_pText and returns the
    // position just past the value, or null when no valid value starts there.
    // a_pSpan, when given, receives the value.
    static const char* skipValue(const char* a_pText, tJsonSpan* a_pSpan = nullptr) noexcept;

    // Finds the first member named a_pName (compared after unescaping) of
    // the top-level object of a whole text (white space, one value, white
    // space, NUL). False when the text does not parse, is not an object, or
    // has no such member.
    static bool findMember(const char* a_pText, const char* a_pName, tJsonSpan& a_Value) noexcept;

    // Unescapes a stored string form [a_pBegin, a_pEnd) into a_pOut (a_Size
    // bytes, always NUL-terminated when a_Size > 0, truncated when short).
    // \uXXXX below 0x100 gives that byte, above it UTF-8. A backslash that
    // starts no known escape is kept as it stands. Returns the length written.
    static size_t unescape(const char* a_pBegin, const char* a_pEnd, char* a_pOut, size_t a_Size) noexcept;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TJSONDETAILREADER_H
