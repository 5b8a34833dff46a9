// Conversions between UTF-8 and wide text, portable to both targets: wide
// text is UTF-32 where wchar_t has 4 bytes and UTF-16 where it has 2.
// Invalid input is refused, as the UTF-8 code page conversion with its
// invalid-character checks does on Windows.
#include "pxidrivertools/StringUtil.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "qorapal/qorcodes.h"

namespace nQorPxiDriverTools_1_0 {

namespace {


// Each public function sizes a buffer, lets a worker write the converted units into it, and
// assigns the caller's string only once the whole text has converted. The workers answer with
// tConversion: kInvalid ends in kQorText_ErrorNoTranslation, while kBufferTooSmall makes
// wideToUtf8 try again with more room. Lengths count the terminating NUL, which is converted like
// any other character and dropped again by assigning one unit less. No state is kept between
// calls, and a status that already holds an error leaves the output string untouched.
enum tConversion { kConverted, kInvalid, kBufferTooSmall };

// Selects the surrogate handling: a code point above 0xFFFF takes two wide units where this is
// true and one where it is false.
const bool kWideIsUtf16 = sizeof(wchar_t) == 2;

// Accepts 0x80 to 0xBF. The terminating NUL fails the test, so a sequence cut short by the end of
// the text is refused.
bool isContinuation(unsigned char a_Byte) noexcept
{
    return (a_Byte & 0xC0u) == 0x80u;
}

// Decodes one UTF-8 sequence at a_rIndex; false for an invalid one
// (overlong forms, surrogates, values above 0x10FFFF, stray or missing
// continuation bytes).
bool decodeUtf8(const unsigned char* a_pText, size_t a_Length, size_t& a_rIndex, uint32_t& a_rCodePoint) noexcept
{
    unsigned char l_Lead = a_pText[a_rIndex];
    size_t l_Count = 0;
    // The smallest value that needs this sequence length. A lower result is an overlong form: C0
    // 80 decodes to 0, below the 0x80 required of two bytes.
    uint32_t l_Minimum = 0;
    if (l_Lead < 0x80u) {
        a_rCodePoint = l_Lead;
        ++a_rIndex;
        return true;
    } else if ((l_Lead & 0xE0u) == 0xC0u) {
        l_Count = 1;
        l_Minimum = 0x80u;
        a_rCodePoint = l_Lead & 0x1Fu;
    } else if ((l_Lead & 0xF0u) == 0xE0u) {
        l_Count = 2;
        l_Minimum = 0x800u;
        a_rCodePoint = l_Lead & 0x0Fu;
    } else if ((l_Lead & 0xF8u) == 0xF0u) {
        l_Count = 3;
        l_Minimum = 0x10000u;
        a_rCodePoint = l_Lead & 0x07u;
    } else {
        return false;
    }
    // The lead byte and l_Count more must lie inside the text before they are read. The caller
    // keeps a_rIndex below a_Length, so the subtraction cannot wrap.
    if (a_Length - a_rIndex <= l_Count) {
        return false;
    }
    for (size_t l_Step = 1; l_Step <= l_Count; ++l_Step) {
        unsigned char l_Byte = a_pText[a_rIndex + l_Step];
        if (!isContinuation(l_Byte)) {
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
        // 0x20AC.
        a_rCodePoint = (a_rCodePoint << 6) | (l_Byte & 0x3Fu);
    }
    if (a_rCodePoint < l_Minimum || a_rCodePoint > 0x10FFFFu || (a_rCodePoint >= 0xD800u && a_rCodePoint <= 0xDFFFu)) {
        return false;
    }
    a_rIndex += l_Count + 1;
    return true;
}

// Converts a_Length bytes (the terminating NUL included) into a_pOut,
// which has room for a_Room wide characters.
tConversion utf8ToWideUnits(const char* a_pText, size_t a_Length, wchar_t* a_pOut, size_t a_Room,
                            size_t& a_rWritten) noexcept
{
    const unsigned char* l_pText = reinterpret_cast<const unsigned char*>(a_pText);
    size_t l_Index = 0;
    a_rWritten = 0;
    while (l_Index < a_Length) {
        uint32_t l_CodePoint = 0;
        if (!decodeUtf8(l_pText, a_Length, l_Index, l_CodePoint)) {
            return kInvalid;
        }
        if (kWideIsUtf16 && l_CodePoint >= 0x10000u) {
            // Both halves must fit before the first is stored, so a pair is not split at the end
            // of the buffer.
            if (a_Room - a_rWritten < 2) {
                return kBufferTooSmall;
            }
            // 0x1F600 becomes 0xF600 here; its upper ten bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            l_CodePoint -= 0x10000u;
            a_pOut[a_rWritten++] = static_cast<wchar_t>(0xD800u + (l_CodePoint >> 10));
            a_pOut[a_rWritten++] = static_cast<wchar_t>(0xDC00u + (l_CodePoint & 0x3FFu));
        } else {
            if (a_Room == a_rWritten) {
                return kBufferTooSmall;
            }
            a_pOut[a_rWritten++] = static_cast<wchar_t>(l_CodePoint);
        }
    }
    return kConverted;
}

// Converts a_Length wide characters (the terminating NUL included) into
// a_pOut, which has room for a_Room bytes.
tConversion wideToUtf8Bytes(const wchar_t* a_pText, size_t a_Length, char* a_pOut, size_t a_Room,
                            size_t& a_rWritten) noexcept
{
    a_rWritten = 0;
    for (size_t l_Index = 0; l_Index < a_Length; ++l_Index) {
        uint32_t l_CodePoint = static_cast<uint32_t>(a_pText[l_Index]);
        if (kWideIsUtf16) {
            // Removes the sign extension that the cast produces where a 2-byte wchar_t is signed;
            // the range tests below need the plain 16-bit unit.
            l_CodePoint &= 0xFFFFu;
            if (l_CodePoint >= 0xD800u && l_CodePoint <= 0xDBFFu && l_Index + 1 < a_Length) {
                uint32_t l_Low = static_cast<uint32_t>(a_pText[l_Index + 1]) & 0xFFFFu;
                if (l_Low >= 0xDC00u && l_Low <= 0xDFFFu) {
                    // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra index
                    // step consumes the low half; a half without its partner keeps its value and
                    // is refused by the next check.
                    l_CodePoint = 0x10000u + ((l_CodePoint - 0xD800u) << 10) + (l_Low - 0xDC00u);
                    ++l_Index;
                }
            }
        }
        if (l_CodePoint > 0x10FFFFu || (l_CodePoint >= 0xD800u && l_CodePoint <= 0xDFFFu)) {
            return kInvalid;
        }
        // The sequence is built here first, so the room check covers all its bytes and no partial
        // character reaches the output.
        unsigned char l_Bytes[4];
        size_t l_Count = 0;
        if (l_CodePoint < 0x80u) {
            l_Bytes[l_Count++] = static_cast<unsigned char>(l_CodePoint);
        } else if (l_CodePoint < 0x800u) {
            l_Bytes[l_Count++] = static_cast<unsigned char>(0xC0u | (l_CodePoint >> 6));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | (l_CodePoint & 0x3Fu));
        } else if (l_CodePoint < 0x10000u) {
            l_Bytes[l_Count++] = static_cast<unsigned char>(0xE0u | (l_CodePoint >> 12));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | ((l_CodePoint >> 6) & 0x3Fu));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | (l_CodePoint & 0x3Fu));
        } else {
            l_Bytes[l_Count++] = static_cast<unsigned char>(0xF0u | (l_CodePoint >> 18));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | ((l_CodePoint >> 12) & 0x3Fu));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | ((l_CodePoint >> 6) & 0x3Fu));
            l_Bytes[l_Count++] = static_cast<unsigned char>(0x80u | (l_CodePoint & 0x3Fu));
        }
        if (a_Room - a_rWritten < l_Count) {
            return kBufferTooSmall;
        }
        std::memcpy(a_pOut + a_rWritten, l_Bytes, l_Count);
        a_rWritten += l_Count;
    }
    return kConverted;
}

} // namespace

void utf8ToWide(const char* a_Text, std::wstring& a_rOut, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Text == nullptr) {
        a_rOut.clear();
        return;
    }
    // Room for the length plus one wide characters, the NUL converted too.
    size_t l_Length = std::strlen(a_Text) + 1;
    // One unit per byte is enough: sequences of one to three bytes give one unit, and four bytes
    // give at most two.
    std::vector<wchar_t> l_Buffer(l_Length);
    size_t l_Written = 0;
    tConversion l_Result = utf8ToWideUnits(a_Text, l_Length, l_Buffer.data(), l_Buffer.size(), l_Written);
    if (l_Result != kConverted || l_Written == 0) {
        QOR_SET_STATUS(a_Status,
                       l_Result == kInvalid ? int32_t(kQorText_ErrorNoTranslation) : int32_t(kQorPxiTrm_ErrorInternal));
        return;
    }
    a_rOut.assign(l_Buffer.data(), l_Written - 1);
}

// The string is assigned only on success and keeps its old content on failure. A std::bad_alloc
// from the buffer or the string passes to the caller.
void wideToUtf8(const wchar_t* a_Text, std::string& a_rOut, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Text == nullptr) {
        a_rOut.clear();
        return;
    }
    size_t l_Length = std::wcslen(a_Text) + 1;
    // Buffers of 2, 4 and 8 bytes per wide character, the NUL included.
    tConversion l_Result = kBufferTooSmall;
    // Only a lack of room repeats the loop. Two characters of three bytes each make l_Length 3 and
    // need 7 bytes with the NUL: the first buffer of 6 is too small, the second of 12 suffices.
    for (size_t l_Factor = 2; l_Factor <= 8 && l_Result == kBufferTooSmall; l_Factor *= 2) {
        std::vector<char> l_Buffer(l_Factor * l_Length);
        size_t l_Written = 0;
        l_Result = wideToUtf8Bytes(a_Text, l_Length, l_Buffer.data(), l_Buffer.size(), l_Written);
        if (l_Result == kConverted && l_Written > 0) {
            a_rOut.assign(l_Buffer.data(), l_Written - 1);
            return;
        }
    }
    QOR_SET_STATUS(a_Status,
                   l_Result == kInvalid ? int32_t(kQorText_ErrorNoTranslation) : int32_t(kQorPxiTrm_ErrorInternal));
}

} // namespace nQorPxiDriverTools_1_0
