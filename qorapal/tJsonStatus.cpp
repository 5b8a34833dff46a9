// The JSON detail status: buffer management with the 'J' sentinel, the
// recording operations and in-place insertion of pairs with escaping.
// Platform layer.
#include "qorapal/tJsonStatus.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "qorapal/tJsonDetailReader.h"
#include "qorapal/tStatus.h"

namespace {

const uint32_t kMinimumCapacity = 512;
const uint32_t kRefusedCapacity = 0x80000000u;
// Largest capacity a growth step may request.
const uint64_t kLargestGrowthRequest = 0x7FFFFFFDu;

enum tValueKind { kValueString, kValueNumber, kValueObject };

struct tPair {
    const char* key;
    tValueKind kind;
    const char* text; // string value, or the decimal text of a number
};

bool isJsonSpace(char a_Char) noexcept
{
    return a_Char == ' ' || a_Char == '\t' || a_Char == '\r' || a_Char == '\n';
}

// The escape of a byte other than itself: its short form, or 0 for \u form,
// or -1 when the byte is copied unchanged.
int shortEscape(unsigned char a_Char) noexcept
{
    switch (a_Char) {
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\f': return 'f';
    case '\r': return 'r';
    case '"': return '"';
    case '\\': return '\\';
    default: return (a_Char < 0x20 || a_Char == 0x7F) ? 0 : -1;
    }
}

size_t escapedLength(const char* a_pText) noexcept
{
    size_t l_Length = 0;
    for (const char* l_p = a_pText; *l_p != '\0'; ++l_p) {
        const int l_Escape = shortEscape(static_cast<unsigned char>(*l_p));
        l_Length += l_Escape < 0 ? 1 : (l_Escape == 0 ? 6 : 2);
    }
    return l_Length;
}

char* writeEscaped(char* a_pOut, const char* a_pText) noexcept
{
    static const char kHex[] = "0123456789abcdef";
    for (const char* l_p = a_pText; *l_p != '\0'; ++l_p) {
        const unsigned char l_Char = static_cast<unsigned char>(*l_p);
        const int l_Escape = shortEscape(l_Char);
        if (l_Escape < 0) {
            *a_pOut++ = static_cast<char>(l_Char);
        } else if (l_Escape > 0) {
            *a_pOut++ = '\\';
            *a_pOut++ = static_cast<char>(l_Escape);
        } else {
            *a_pOut++ = '\\';
            *a_pOut++ = 'u';
            *a_pOut++ = '0';
            *a_pOut++ = '0';
            *a_pOut++ = kHex[l_Char >> 4];
            *a_pOut++ = kHex[l_Char & 0x0F];
        }
    }
    return a_pOut;
}

// Empties the text of an existing buffer to "{}"; the bytes after it are zero.
void resetText(tJsonStatus& a_Status) noexcept
{
    if (a_Status.json == nullptr || a_Status.capacity < 4) {
        return;
    }
    std::memset(a_Status.json, 0, std::strlen(a_Status.json));
    a_Status.json[0] = '{';
    a_Status.json[1] = '}';
    a_Status.insertHint = 0;
}

bool ensureBuffer(tJsonStatus& a_Status) noexcept
{
    if (a_Status.json != nullptr) {
        return true;
    }
    return a_Status.reallocate != nullptr && a_Status.reallocate(&a_Status, kMinimumCapacity) &&
           a_Status.json != nullptr;
}

// One growth step: twice the capacity less 4. Fails when the request is too
// large, the reallocation fails, or it did not make the buffer larger.
bool grow(tJsonStatus& a_Status) noexcept
{
    if (a_Status.json == nullptr) {
        return ensureBuffer(a_Status);
    }
    const uint64_t l_Request = 2 * static_cast<uint64_t>(a_Status.capacity) - 4;
    const uint32_t l_Before = a_Status.capacity;
    if (l_Request > kLargestGrowthRequest || a_Status.reallocate == nullptr) {
        return false;
    }
    return a_Status.reallocate(&a_Status, static_cast<uint32_t>(l_Request)) && a_Status.json != nullptr &&
           a_Status.capacity > l_Before;
}

// The closing bracket of the container the text begins with, or null.
char* findInsertionPoint(char* a_pText) noexcept
{
    if (a_pText == nullptr || (*a_pText != '{' && *a_pText != '[')) {
        return nullptr;
    }
    const char* l_pEnd = nQORAPAL000::tJsonDetailReader::skipValue(a_pText);
    return l_pEnd != nullptr ? a_pText + (l_pEnd - a_pText) - 1 : nullptr;
}

// The same for the status's own text, taking the bracket the last append
// left when it is still in place: a text that begins with '{' or '[' and
// ends right after the matching bracket at the hinted offset is the text
// that append produced, so parsing it again would find the same bracket.
// Without this every append would parse the whole text, and n appends
// would cost quadratic time.
char* findInsertionPoint(tJsonStatus& a_Status) noexcept
{
    char* const l_pText = a_Status.json;
    const uint32_t l_Hint = a_Status.insertHint;
    if (l_pText != nullptr && l_Hint != 0 && static_cast<uint64_t>(l_Hint) + 1 < a_Status.capacity) {
        const char l_Close = *l_pText == '{' ? '}' : (*l_pText == '[' ? ']' : '\0');
        if (l_Close != '\0' && l_pText[l_Hint] == l_Close && l_pText[l_Hint + 1] == '\0') {
            return l_pText + l_Hint;
        }
    }
    return findInsertionPoint(l_pText);
}

// Inserts the pair before the closing bracket at a_pInsert. Returns the new
// position of that bracket, or null (text unchanged) for want of room.
char* insertPair(tJsonStatus& a_Owner, char* a_pInsert, const tPair& a_Pair) noexcept
{
    const char* l_pKey = a_Pair.key != nullptr ? a_Pair.key : "";
    const char* l_pText = a_Pair.text != nullptr ? a_Pair.text : "";

    const char* l_pBefore = a_pInsert - 1;
    while (l_pBefore > a_Owner.json && isJsonSpace(*l_pBefore)) {
        --l_pBefore;
    }
    const bool l_Comma = *l_pBefore != '{' && *l_pBefore != '[';

    size_t l_Needed = escapedLength(l_pKey) + 3;
    switch (a_Pair.kind) {
    case kValueString: l_Needed += escapedLength(l_pText) + 2; break;
    case kValueNumber: l_Needed += std::strlen(l_pText); break;
    case kValueObject: l_Needed += 2; break;
    }
    if (l_Comma) {
        ++l_Needed;
    }

    // Free room: the zero bytes between the text's NUL and the sentinel.
    const size_t l_Tail = std::strlen(a_pInsert);
    const size_t l_Used = static_cast<size_t>(a_pInsert - a_Owner.json) + l_Tail + 1;
    if (a_Owner.capacity < l_Used + 1 || a_Owner.json[a_Owner.capacity - 1] != 'J') {
        return nullptr;
    }
    const size_t l_Free = a_Owner.capacity - 1 - l_Used;
    if (l_Free < l_Needed) {
        return nullptr;
    }

    std::memmove(a_pInsert + l_Needed, a_pInsert, l_Tail);
    char* l_pOut = a_pInsert;
    if (l_Comma) {
        *l_pOut++ = ',';
    }
    *l_pOut++ = '"';
    l_pOut = writeEscaped(l_pOut, l_pKey);
    *l_pOut++ = '"';
    *l_pOut++ = ':';
    switch (a_Pair.kind) {
    case kValueString:
        *l_pOut++ = '"';
        l_pOut = writeEscaped(l_pOut, l_pText);
        *l_pOut++ = '"';
        break;
    case kValueNumber:
        std::memcpy(l_pOut, l_pText, std::strlen(l_pText));
        l_pOut += std::strlen(l_pText);
        break;
    case kValueObject:
        *l_pOut++ = '{';
        *l_pOut++ = '}';
        break;
    }
    return l_pOut;
}

// Appends to the top-level container, growing the buffer as needed.
bool appendToStatus(tJsonStatus& a_Status, const tPair& a_Pair) noexcept
{
    if (!ensureBuffer(a_Status)) {
        return false;
    }
    char* l_pInsert = findInsertionPoint(a_Status);
    if (l_pInsert == nullptr) {
        return false;
    }
    for (;;) {
        const char* const l_pClose = insertPair(a_Status, l_pInsert, a_Pair);
        if (l_pClose != nullptr) {
            const size_t l_Offset = static_cast<size_t>(l_pClose - a_Status.json);
            a_Status.insertHint = l_Offset <= 0xFFFFFFFFu ? static_cast<uint32_t>(l_Offset) : 0;
            return true;
        }
        const size_t l_Offset = static_cast<size_t>(l_pInsert - a_Status.json);
        if (!grow(a_Status)) {
            return false;
        }
        l_pInsert = a_Status.json + l_Offset;
    }
}

// Appends at a cursor, growing through its regrow; the cursor is null after a failure.
bool appendAtCursor(tJsonCursor& a_Cursor, const tPair& a_Pair) noexcept
{
    if (a_Cursor.position == nullptr || a_Cursor.context == nullptr) {
        a_Cursor.position = nullptr;
        return false;
    }
    tJsonStatus& l_Owner = *static_cast<tJsonStatus*>(a_Cursor.context);
    // The insertion moves the top-level bracket; the next top-level append
    // looks for it again.
    l_Owner.insertHint = 0;
    for (;;) {
        char* l_pAfter = insertPair(l_Owner, a_Cursor.position, a_Pair);
        if (l_pAfter != nullptr) {
            a_Cursor.position = l_pAfter;
            return true;
        }
        a_Cursor.position = a_Cursor.regrow != nullptr ? a_Cursor.regrow(a_Cursor.position, a_Cursor.context) : nullptr;
        if (a_Cursor.position == nullptr) {
            return false;
        }
    }
}

char* regrowStatus(char* a_pPosition, void* a_pContext)
{
    tJsonStatus& l_Status = *static_cast<tJsonStatus*>(a_pContext);
    const size_t l_Offset = static_cast<size_t>(a_pPosition - l_Status.json);
    if (!grow(l_Status)) {
        return nullptr;
    }
    return l_Status.json + l_Offset;
}

bool appendSite(tJsonStatus& a_Status, const tErrorSite& a_Site, bool a_WithConstant) noexcept
{
    if (!ensureBuffer(a_Status)) {
        return false;
    }
    if (a_WithConstant && !a_Status.appendString("error_constant", a_Site.errorConstant)) {
        return false;
    }
    if (!a_Status.appendString("file", a_Site.file) ||
        !a_Status.appendInteger("line", static_cast<int32_t>(a_Site.line))) {
        return false;
    }
    return a_Site.component == nullptr || a_Status.appendString("component", a_Site.component);
}

} // namespace

bool qorDefaultJsonReallocate(tJsonStatus* a_pStatus, uint32_t a_NewCapacity)
{
    if (a_pStatus == nullptr) {
        return false;
    }
    if (a_NewCapacity == 0) {
        delete[] a_pStatus->json;
        a_pStatus->json = nullptr;
        a_pStatus->capacity = 0;
        a_pStatus->insertHint = 0;
        return true;
    }
    if (a_NewCapacity <= a_pStatus->capacity) {
        return true;
    }
    if (a_NewCapacity >= kRefusedCapacity) {
        return false;
    }
    uint32_t l_Size = kMinimumCapacity;
    while (l_Size < a_NewCapacity) {
        l_Size <<= 1;
    }
    char* l_pBuffer = new (std::nothrow) char[l_Size];
    if (l_pBuffer == nullptr) {
        return false;
    }
    std::memset(l_pBuffer, 0, l_Size);
    const char* l_pText = a_pStatus->json != nullptr ? a_pStatus->json : "{}";
    std::memcpy(l_pBuffer, l_pText, std::strlen(l_pText));
    l_pBuffer[l_Size - 1] = 'J';
    delete[] a_pStatus->json;
    a_pStatus->json = l_pBuffer;
    a_pStatus->capacity = l_Size;
    return true;
}

tJsonStatus::tJsonStatus() noexcept
    : code(0), capacity(0), reallocate(qorDefaultJsonReallocate), json(nullptr), insertHint(0)
{
}

tJsonStatus::tJsonStatus(const tJsonStatus& a_Other) noexcept
    : code(a_Other.code), capacity(0), reallocate(qorDefaultJsonReallocate), json(nullptr), insertHint(0)
{
    *this = a_Other;
}

tJsonStatus& tJsonStatus::operator=(const tJsonStatus& a_Other) noexcept
{
    if (this == &a_Other) {
        return *this;
    }
    code = a_Other.code;
    insertHint = 0;
    if (a_Other.json == nullptr) {
        freeDetail();
        return *this;
    }
    const size_t l_Length = std::strlen(a_Other.json);
    if (json != nullptr) {
        std::memset(json, 0, std::strlen(json));
    }
    if (l_Length + 2 > kRefusedCapacity || reallocate == nullptr ||
        !reallocate(this, static_cast<uint32_t>(l_Length + 2)) || json == nullptr || capacity < l_Length + 2) {
        // Out of memory: the code is kept, the detail dropped.
        freeDetail();
        return *this;
    }
    std::memcpy(json, a_Other.json, l_Length);
    return *this;
}

tJsonStatus::~tJsonStatus()
{
    freeDetail();
}

const char* tJsonStatus::detail() const noexcept
{
    return json != nullptr ? json : "{}";
}

bool tJsonStatus::setCode(int32_t a_Code) noexcept
{
    if (!qorShouldRecord(code, a_Code)) {
        return false;
    }
    code = a_Code;
    resetText(*this);
    return true;
}

bool tJsonStatus::setWithSite(int32_t a_Code, const tErrorSite& a_Site) noexcept
{
    if (!setCode(a_Code)) {
        return false;
    }
    appendSite(*this, a_Site, true);
    return true;
}

bool tJsonStatus::setWithLocation(int32_t a_Code, const tErrorSite& a_Site) noexcept
{
    if (!setCode(a_Code)) {
        return false;
    }
    appendSite(*this, a_Site, false);
    return true;
}

bool tJsonStatus::appendString(const char* a_Key, const char* a_Value) noexcept
{
    return appendToStatus(*this, tPair{a_Key, kValueString, a_Value});
}

bool tJsonStatus::appendInteger(const char* a_Key, int32_t a_Value) noexcept
{
    char l_Text[64];
    std::snprintf(l_Text, sizeof(l_Text), "%i", static_cast<int>(a_Value));
    return appendToStatus(*this, tPair{a_Key, kValueNumber, l_Text});
}

bool tJsonStatus::appendUnsigned(const char* a_Key, uint32_t a_Value) noexcept
{
    char l_Text[64];
    std::snprintf(l_Text, sizeof(l_Text), "%u", static_cast<unsigned>(a_Value));
    return appendToStatus(*this, tPair{a_Key, kValueNumber, l_Text});
}

void tJsonStatus::reset() noexcept
{
    code = 0;
    resetText(*this);
}

void tJsonStatus::freeDetail() noexcept
{
    if (json != nullptr && reallocate != nullptr) {
        reallocate(this, 0);
    }
    insertHint = 0;
}

tJsonCursor qorJsonCursor(tJsonStatus& a_Status) noexcept
{
    tJsonCursor l_Cursor{nullptr, regrowStatus, &a_Status};
    if (ensureBuffer(a_Status)) {
        l_Cursor.position = findInsertionPoint(a_Status);
    }
    return l_Cursor;
}

bool qorJsonAppendString(tJsonCursor& a_Cursor, const char* a_Key, const char* a_Value) noexcept
{
    return appendAtCursor(a_Cursor, tPair{a_Key, kValueString, a_Value});
}

bool qorJsonAppendUnsigned(tJsonCursor& a_Cursor, const char* a_Key, uint32_t a_Value) noexcept
{
    char l_Text[64];
    std::snprintf(l_Text, sizeof(l_Text), "%u", static_cast<unsigned>(a_Value));
    return appendAtCursor(a_Cursor, tPair{a_Key, kValueNumber, l_Text});
}

tJsonCursor qorJsonAppendObject(tJsonCursor& a_Cursor, const char* a_Key) noexcept
{
    tJsonCursor l_Inner{nullptr, a_Cursor.regrow, a_Cursor.context};
    if (appendAtCursor(a_Cursor, tPair{a_Key, kValueObject, nullptr})) {
        // The outer cursor stands at the new object's brace until it is closed.
        a_Cursor.position -= 1;
        l_Inner.position = a_Cursor.position;
    }
    return l_Inner;
}

void qorJsonCloseObject(tJsonCursor& a_Outer, const tJsonCursor& a_Inner) noexcept
{
    a_Outer.position = a_Inner.position != nullptr ? a_Inner.position + 1 : nullptr;
}
