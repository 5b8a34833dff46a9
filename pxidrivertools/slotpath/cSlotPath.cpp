// Slot path parsing, comparison and printing. Driver tools.
#include "pxidrivertools/slotpath/cSlotPath.h"

#include <cstdio>

#include "pxidrivertools/containers/cTextBuffer.h"
#include "qorapal/qorascii.h"
#include "qorapal/qorcodes.h"
#include "qorapal/tCatch.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

using nQORAPAL000::hexDigitValue;
using nQORAPAL000::isAsciiSpace;


// A hexadecimal field of at most two digits after optional white space, as
// the scan format "%02X" reads one. Never looks past the terminating NUL.
// Returns the position after the field, or null when no digit follows.
const char* scanHexField(const char* a_pText, uint8_t& a_rValue) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    int l_Value = 0;
    int l_Digits = 0;
    while (l_Digits < 2) {
        const int l_Digit = hexDigitValue(*l_pChar);
        if (l_Digit < 0) {
            break;
        }
        l_Value = l_Value * 16 + l_Digit;
        ++l_Digits;
        ++l_pChar;
    }
    if (l_Digits == 0) {
        return nullptr;
    }
    a_rValue = static_cast<uint8_t>(l_Value);
    return l_pChar;
}

// The scan format "%hhu%c" requiring the character to be ":": optional white
// space, an optional sign, decimal digits (the low byte of the number is
// kept), then ":". Returns the position after the colon, or null.
const char* scanDecimalRoot(const char* a_pText, uint8_t& a_rRoot) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    bool l_Negative = false;
    if (*l_pChar == '+' || *l_pChar == '-') {
        l_Negative = (*l_pChar == '-');
        ++l_pChar;
    }
    unsigned l_Value = 0;
    bool l_HaveDigit = false;
    while (*l_pChar >= '0' && *l_pChar <= '9') {
        l_Value = (l_Value * 10u + static_cast<unsigned>(*l_pChar - '0')) & 0xFFu;
        l_HaveDigit = true;
        ++l_pChar;
    }
    if (!l_HaveDigit || *l_pChar != ':') {
        return nullptr;
    }
    a_rRoot = static_cast<uint8_t>(l_Negative ? (0x100u - l_Value) & 0xFFu : l_Value);
    return l_pChar + 1;
}

} // namespace

cSlotPath::cSlotPath() noexcept : m_Root(0), m_Hops()
{
}

cSlotPath::cSlotPath(const char* a_Text, tStatus& a_Status) : m_Root(0), m_Hops()
{
    if (!a_Status.isError()) {
        setFromString(a_Text, a_Status);
    }
}

cSlotPath::~cSlotPath()
{
}

void cSlotPath::setFromString(const char* a_Text, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    m_Hops.clear();
    m_Root = 0;
    const char* l_pText = a_Text ? a_Text : "";

    const char* l_pHops = l_pText;
    uint8_t l_Root = 0;
    const char* l_pAfterField = nullptr;
    if (l_pText[0] == 'M' && l_pText[1] == 'R' && (l_pAfterField = scanHexField(l_pText + 2, l_Root)) != nullptr) {
        m_Root = l_Root;
        // The canonical form has two digits and the colon at the fifth
        // character; a shorter field followed by ":" is read the same way.
        // Without the colon the hops cannot be located: refuse the text.
        if (*l_pAfterField != ':') {
            QOR_SET_STATUS(a_Status, kQorText_ErrorNoTranslation);
            return;
        }
        l_pHops = l_pAfterField + 1;
    } else {
        const char* l_pAfterRoot = scanDecimalRoot(l_pText, l_Root);
        if (l_pAfterRoot != nullptr) {
            m_Root = l_Root;
            l_pHops = l_pAfterRoot;
        }
    }

    const char* l_pHop = l_pHops;
    while (*l_pHop != '\0') {
        uint8_t l_Value = 0;
        if (scanHexField(l_pHop, l_Value) == nullptr) {
            QOR_SET_STATUS(a_Status, kQorText_ErrorNoTranslation);
            return;
        }
        appendHop(l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        // The separator sits two characters after the hop's start. A
        // single-digit hop at the very end is accepted: its second character
        // is the NUL and nothing beyond it is read.
        if (l_pHop[1] == '\0' || l_pHop[2] != ',') {
            return;
        }
        l_pHop += 3;
    }
}

void cSlotPath::copyFrom(const cSlotPath& a_Source, tStatus& a_Status)
{
    if (a_Status.isError() || &a_Source == this) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_Hops = a_Source.m_Hops;
        m_Root = a_Source.m_Root;
    });
}

bool cSlotPath::isStrictTailOf(const cSlotPath& a_Other) const noexcept
{
    if (m_Root != a_Other.m_Root) {
        return false;
    }
    if (m_Hops.size() >= a_Other.m_Hops.size()) {
        return false;
    }
    std::vector<uint8_t>::const_reverse_iterator l_itMine = m_Hops.rbegin();
    std::vector<uint8_t>::const_reverse_iterator l_itOther = a_Other.m_Hops.rbegin();
    for (; l_itMine != m_Hops.rend(); ++l_itMine, ++l_itOther) {
        if (*l_itMine != *l_itOther) {
            return false;
        }
    }
    return true;
}

void cSlotPath::removeFirstHop() noexcept
{
    if (!m_Hops.empty()) {
        m_Hops.erase(m_Hops.begin());
    }
}

void cSlotPath::clear() noexcept
{
    m_Hops.clear();
}

void cSlotPath::appendHop(uint8_t a_Hop, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_Hops.push_back(a_Hop);
    });
}

void cSlotPath::format(cTextBuffer& a_rBuffer, tStatus& a_Status) const
{
    if (a_Status.isError()) {
        return;
    }
    // "MR", two digits and ":", then three characters per hop less the last
    // comma. The buffer is grown before it is cleared so that a failure
    // leaves its old content in place.
    const size_t l_Length = 5 + (m_Hops.empty() ? 0 : m_Hops.size() * 3 - 1);
    a_rBuffer.reserve(l_Length, a_Status);
    if (a_Status.isError()) {
        return;
    }
    a_rBuffer.clear();
    char l_Field[8];
    std::snprintf(l_Field, sizeof(l_Field), "MR%02X:", static_cast<unsigned>(m_Root));
    a_rBuffer.append(l_Field, a_Status);
    const size_t l_Start = a_rBuffer.length();
    for (std::vector<uint8_t>::const_iterator l_itHop = m_Hops.begin(); l_itHop != m_Hops.end(); ++l_itHop) {
        std::snprintf(l_Field, sizeof(l_Field), "%02X,", static_cast<unsigned>(*l_itHop));
        a_rBuffer.append(l_Field, a_Status);
    }
    if (a_rBuffer.length() > l_Start) {
        a_rBuffer.erase(a_rBuffer.length() - 1, 1);
    }
}

void cSlotPath::toString(std::string& a_rText, tStatus& a_Status) const
{
    if (a_Status.isError()) {
        return;
    }
    cTextBuffer l_Buffer;
    format(l_Buffer, a_Status);
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        a_rText.assign(l_Buffer.data(), l_Buffer.length());
    });
}

} // namespace nQorPxiDriverTools_1_0
