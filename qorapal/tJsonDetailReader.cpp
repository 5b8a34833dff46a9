// Recursive-descent reader of the JSON detail grammar: white space is space,
// tab, CR and LF; values are strings, numbers, true, false, null, objects and
// arrays. Every step checks the current byte before moving past it, so the
// text's NUL ends every scan. Platform layer.
#include "qorapal/tJsonDetailReader.h"

#include <cstring>

#include "qorapal/qorascii.h"

namespace nQORAPAL000 {

namespace {

// JSON's white space is only these four, not the C locale's six.
bool isJsonSpace(char a_Char) noexcept
{
    return a_Char == ' ' || a_Char == '\t' || a_Char == '\r' || a_Char == '\n';
}

bool isDigit(char a_Char) noexcept
{
    return a_Char >= '0' && a_Char <= '9';
}


// The NUL is not a space, so the loop ends at the end of the text and the result can be read by
// every caller.
const char* skipSpace(const char* a_pText) noexcept
{
    while (isJsonSpace(*a_pText)) {
        ++a_pText;
    }
    return a_pText;
}

// a_pText at the opening quote; returns the position past the closing quote.
const char* parseString(const char* a_pText) noexcept
{
    const char* l_p = a_pText + 1;
    for (;;) {
        // Compared as unsigned, since where char is signed the bytes from 0x80 up would be
        // negative and be refused as control characters.
        const unsigned char l_Char = static_cast<unsigned char>(*l_p);
        if (l_Char == '"') {
            return l_p + 1;
        }
        if (l_Char < 0x20) { // the NUL included
            return nullptr;
        }
        if (l_Char == '\\') {
            // Reading one byte ahead is within the text: the backslash is not the NUL, so the next
            // byte is at worst the NUL, which matches no escape and is refused below.
            const char l_Escape = l_p[1];
            if (l_Escape == 'u') {
                for (int l_Index = 2; l_Index < 6; ++l_Index) {
                    if (!isHexDigit(l_p[l_Index])) { // stops at the NUL
                        return nullptr;
                    }
                }
                l_p += 6;
                continue;
            }
            if (l_Escape == '"' || l_Escape == '\\' || l_Escape == '/' || l_Escape == 'b' || l_Escape == 'f' ||
                l_Escape == 'n' || l_Escape == 'r' || l_Escape == 't') {
                l_p += 2;
                continue;
            }
            return nullptr;
        }
        ++l_p;
    }
}

// Takes one or more digits and returns the position past them. Null when there is none, which is
// how parseNumber refuses "-", "1." and "1e".
const char* parseDigits(const char* a_pText) noexcept
{
    if (!isDigit(*a_pText)) {
        return nullptr;
    }
    while (isDigit(*a_pText)) {
        ++a_pText;
    }
    return a_pText;
}

// Takes an optional minus, digits, an optional fraction and an optional exponent. What follows is
// left to the caller: "12x" returns the position of the x, and the enclosing object, array or
// findMember then refuses it.
const char* parseNumber(const char* a_pText) noexcept
{
    const char* l_p = a_pText;
    if (*l_p == '-') {
        ++l_p;
    }
    l_p = parseDigits(l_p);
    if (l_p == nullptr) {
        return nullptr;
    }
    if (*l_p == '.') {
        l_p = parseDigits(l_p + 1);
        if (l_p == nullptr) {
            return nullptr;
        }
    }
    if (*l_p == 'e' || *l_p == 'E') {
        ++l_p;
        if (*l_p == '+' || *l_p == '-') {
            ++l_p;
        }
        // A null from here is not tested, as it is returned directly as the failure.
        l_p = parseDigits(l_p);
    }
    return l_p;
}

const char* parseLiteral(const char* a_pText, const char* a_pLiteral) noexcept
{
    while (*a_pLiteral != '\0') {
        if (*a_pText != *a_pLiteral) { // a NUL in the text differs from every letter
            return nullptr;
        }
        ++a_pText;
        ++a_pLiteral;
    }
    return a_pText;
}

// Declared ahead because parseObject and parseArray call it for their elements while it calls them
// for nested ones.
const char* parseValue(const char* a_pText, unsigned a_Depth, tJsonSpan* a_pSpan) noexcept;

// a_pText at '{'; returns the position past '}'.
const char* parseObject(const char* a_pText, unsigned a_Depth) noexcept
{
    const char* l_p = skipSpace(a_pText + 1);
    if (*l_p == '}') {
        return l_p + 1;
    }
    for (;;) {
        if (*l_p != '"') {
            return nullptr;
        }
        l_p = parseString(l_p);
        if (l_p == nullptr) {
            return nullptr;
        }
        l_p = skipSpace(l_p);
        if (*l_p != ':') {
            return nullptr;
        }
        l_p = parseValue(l_p + 1, a_Depth + 1, nullptr);
        if (l_p == nullptr) {
            return nullptr;
        }
        l_p = skipSpace(l_p);
        if (*l_p == '}') {
            return l_p + 1;
        }
        if (*l_p != ',') {
            return nullptr;
        }
        // After a comma the loop demands another name, so "{"a":1,}" is refused at the brace.
        l_p = skipSpace(l_p + 1);
    }
}

// a_pText at '['; returns the position past ']'.
const char* parseArray(const char* a_pText, unsigned a_Depth) noexcept
{
    const char* l_p = skipSpace(a_pText + 1);
    // The empty array is taken here because parseValue finds no value at ']'. For the same reason
    // "[1,]" fails inside the loop.
    if (*l_p == ']') {
        return l_p + 1;
    }
    for (;;) {
        l_p = parseValue(l_p, a_Depth + 1, nullptr);
        if (l_p == nullptr) {
            return nullptr;
        }
        l_p = skipSpace(l_p);
        if (*l_p == ']') {
            return l_p + 1;
        }
        if (*l_p != ',') {
            return nullptr;
        }
        ++l_p;
    }
}

// Skips leading space, picks the parser by the first byte and returns the position past the value.
// An unknown first byte, the NUL included, leaves the end null. Space after the value is not
// skipped.
const char* parseValue(const char* a_pText, unsigned a_Depth, tJsonSpan* a_pSpan) noexcept
{
    const char* l_pBegin = skipSpace(a_pText);
    const char* l_pEnd = nullptr;
    tJsonKind l_Kind = kJsonNone;
    switch (*l_pBegin) {
    case '"':
        l_Kind = kJsonString;
        l_pEnd = parseString(l_pBegin);
        break;
    case '{':
        l_Kind = kJsonObject;
        // The depth is tested before descending, which bounds the recursion on hostile or broken
        // nesting. The outermost value has depth 0, so 512 nested containers pass and the 513th is
        // refused.
        l_pEnd = a_Depth < tJsonDetailReader::kMaxDepth ? parseObject(l_pBegin, a_Depth) : nullptr;
        break;
    case '[':
        l_Kind = kJsonArray;
        l_pEnd = a_Depth < tJsonDetailReader::kMaxDepth ? parseArray(l_pBegin, a_Depth) : nullptr;
        break;
    case 't':
        l_Kind = kJsonTrue;
        l_pEnd = parseLiteral(l_pBegin, "true");
        break;
    case 'f':
        l_Kind = kJsonFalse;
        l_pEnd = parseLiteral(l_pBegin, "false");
        break;
    case 'n':
        l_Kind = kJsonNull;
        l_pEnd = parseLiteral(l_pBegin, "null");
        break;
    default:
        if (*l_pBegin == '-' || isDigit(*l_pBegin)) {
            l_Kind = kJsonNumber;
            l_pEnd = parseNumber(l_pBegin);
        }
        break;
    }
    // The span is written on success only; after a failure the caller's span holds what it held
    // before.
    if (l_pEnd != nullptr && a_pSpan != nullptr) {
        a_pSpan->kind = l_Kind;
        // The quotes are left out: for "ab" at offset 0 the parser returns 4 and the span is 1 to
        // 3.
        a_pSpan->begin = l_Kind == kJsonString ? l_pBegin + 1 : l_pBegin;
        a_pSpan->end = l_Kind == kJsonString ? l_pEnd - 1 : l_pEnd;
    }
    return l_pEnd;
}

// Decodes the character at a_p (inside [.., a_pEnd)) into a_Out; returns the
// number of bytes produced and advances a_p.
size_t decodeOne(const char*& a_p, const char* a_pEnd, char (&a_Out)[4]) noexcept
{
    // An ordinary byte, or a backslash that is the last byte of the range, is passed through. The
    // caller ensures a_p is below a_pEnd.
    if (*a_p != '\\' || a_pEnd - a_p < 2) {
        a_Out[0] = *a_p++;
        return 1;
    }
    const char l_Escape = a_p[1];
    char l_Plain = 0;
    switch (l_Escape) {
    case '"': l_Plain = '"'; break;
    case '\\': l_Plain = '\\'; break;
    case '/': l_Plain = '/'; break;
    case 'b': l_Plain = '\b'; break;
    case 'f': l_Plain = '\f'; break;
    case 'n': l_Plain = '\n'; break;
    case 'r': l_Plain = '\r'; break;
    case 't': l_Plain = '\t'; break;
    case 'u':
        // All six bytes of the escape must lie inside the range before the four digits are read.
        if (a_pEnd - a_p >= 6) {
            unsigned l_Value = 0;
            bool l_Valid = true;
            for (int l_Index = 2; l_Index < 6; ++l_Index) {
                const int l_Digit = hexDigitValue(a_p[l_Index]);
                l_Valid = l_Valid && l_Digit >= 0;
                l_Value = l_Value * 16 + static_cast<unsigned>(l_Digit >= 0 ? l_Digit : 0);
            }
            if (l_Valid) {
                a_p += 6;
                if (l_Value < 0x100) {
                    a_Out[0] = static_cast<char>(l_Value);
                    return 1;
                }
                if (l_Value < 0x800) {
                    a_Out[0] = static_cast<char>(0xC0 | (l_Value >> 6));
                    a_Out[1] = static_cast<char>(0x80 | (l_Value & 0x3F));
                    return 2;
                }
                a_Out[0] = static_cast<char>(0xE0 | (l_Value >> 12));
                a_Out[1] = static_cast<char>(0x80 | ((l_Value >> 6) & 0x3F));
                a_Out[2] = static_cast<char>(0x80 | (l_Value & 0x3F));
                return 3;
            }
        }
        a_Out[0] = *a_p++;
        return 1;
    default:
        a_Out[0] = *a_p++;
        return 1;
    }
    a_p += 2;
    a_Out[0] = l_Plain;
    return 1;
}

// Whether the stored string form [a_pBegin, a_pEnd) unescapes to a_pName.
bool equalsUnescaped(const char* a_pBegin, const char* a_pEnd, const char* a_pName) noexcept
{
    // Compares while decoding, so no buffer is needed and a name of any length works.
    const char* l_p = a_pBegin;
    while (l_p < a_pEnd) {
        char l_Out[4];
        const size_t l_Count = decodeOne(l_p, a_pEnd, l_Out);
        for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            // A NUL in the name ends it, so it never matches a decoded byte
            // beyond; a decoded NUL cannot match a name byte either.
            if (*a_pName == '\0' || *a_pName != l_Out[l_Index]) {
                return false;
            }
            ++a_pName;
        }
    }
    // The name must be used up too, or a stored "ab" would match the name "abc".
    return *a_pName == '\0';
}

} // namespace

const char* tJsonDetailReader::skipValue(const char* a_pText, tJsonSpan* a_pSpan) noexcept
{
    if (a_pText == nullptr) {
        return nullptr;
    }
    return parseValue(a_pText, 0, a_pSpan);
}

bool tJsonDetailReader::findMember(const char* a_pText, const char* a_pName, tJsonSpan& a_Value) noexcept
{
    if (a_pText == nullptr || a_pName == nullptr) {
        return false;
    }
    tJsonSpan l_Top;
    const char* l_pEnd = parseValue(a_pText, 0, &l_Top);
    // Checking the whole text first rejects trailing text and lets the walk below go without null
    // checks.
    if (l_pEnd == nullptr || *skipSpace(l_pEnd) != '\0' || l_Top.kind != kJsonObject) {
        return false;
    }
    // The whole text is valid: walk the members of the top-level object.
    const char* l_p = skipSpace(l_Top.begin + 1);
    // An empty object ends the loop at once. With duplicate names the first one wins, and a_Value
    // is set only on a match.
    while (*l_p == '"') {
        tJsonSpan l_Name;
        // Depth 1 is what parseObject used for these members in the first pass, so the same depth
        // limit applies and the parse succeeds again.
        l_p = parseValue(l_p, 1, &l_Name);
        l_p = skipSpace(l_p) + 1; // the colon
        tJsonSpan l_Member;
        l_p = parseValue(l_p, 1, &l_Member);
        if (equalsUnescaped(l_Name.begin, l_Name.end, a_pName)) {
            a_Value = l_Member;
            return true;
        }
        l_p = skipSpace(l_p);
        if (*l_p != ',') {
            break;
        }
        l_p = skipSpace(l_p + 1);
    }
    return false;
}

size_t tJsonDetailReader::unescape(const char* a_pBegin, const char* a_pEnd, char* a_pOut, size_t a_Size) noexcept
{
    // Without room for the NUL nothing can be written, and a_Size - 1 below would wrap around.
    if (a_Size == 0) {
        return 0;
    }
    size_t l_Length = 0;
    const char* l_p = a_pBegin;
    while (l_p < a_pEnd) {
        char l_Out[4];
        const size_t l_Count = decodeOne(l_p, a_pEnd, l_Out);
        if (l_Length + l_Count > a_Size - 1) {
            break;
        }
        std::memcpy(a_pOut + l_Length, l_Out, l_Count);
        l_Length += l_Count;
    }
    a_pOut[l_Length] = '\0';
    return l_Length;
}

} // namespace nQORAPAL000
