// Checked access to cJSON documents: every null result or wrong type tag of
// cJSON becomes a thrown qorerr::Exception (or std::bad_alloc), so callers
// never test cJSON results themselves. JSON helpers of the persistence layer.
#ifndef QORPXITRM_QORJSONLH_CJSONUTILS_H
#define QORPXITRM_QORJSONLH_CJSONUTILS_H

#include <cstdint>
#include <string>

#include <cjson/cJSON.h>

namespace qorjsonlh {

// Owns one cJSON root item (a parsed or newly created document). Release
// deletes it with cJSON_Delete once and clears the handle. Move-only.
class tJsonHandle {
public:
    tJsonHandle() noexcept : m_pItem(nullptr) {}
    // Takes ownership of a_pItem (may be null).
    explicit tJsonHandle(cJSON* a_pItem) noexcept : m_pItem(a_pItem) {}
    ~tJsonHandle() { reset(); }
    tJsonHandle(tJsonHandle&& a_Other) noexcept : m_pItem(a_Other.m_pItem) { a_Other.m_pItem = nullptr; }
    tJsonHandle& operator=(tJsonHandle&& a_Other) noexcept;
    tJsonHandle(const tJsonHandle&) = delete;
    tJsonHandle& operator=(const tJsonHandle&) = delete;

    cJSON* get() const noexcept { return m_pItem; }
    explicit operator bool() const noexcept { return m_pItem != nullptr; }
    // Gives up ownership: the caller (or a parent item) owns the result.
    cJSON* release() noexcept;
    // Deletes the owned item, if any, and owns a_pItem instead.
    void reset(cJSON* a_pItem = nullptr) noexcept;

private:
    cJSON* m_pItem;
};

// A position in the child list of one array item: the current child, or end
// (null) past the last child. Iterators of different arrays are never compared.
class tArrayIterator {
public:
    tArrayIterator(const cJSON* a_pArray, cJSON* a_pPosition) noexcept : m_pArray(a_pArray), m_pPosition(a_pPosition) {}

    // The current child. At end: -52006 "jsonErrorsArrayItemOutOfBounds".
    cJSON* operator*() const;
    // Moves to the next sibling. Requires: not at end.
    tArrayIterator& operator++() noexcept;
    bool operator==(const tArrayIterator& a_Other) const noexcept { return m_pPosition == a_Other.m_pPosition; }
    bool operator!=(const tArrayIterator& a_Other) const noexcept { return m_pPosition != a_Other.m_pPosition; }

    const cJSON* array() const noexcept { return m_pArray; }

private:
    const cJSON* m_pArray;  // the array walked; not owned
    cJSON* m_pPosition;     // current child, null at end
};

// The helpers. Every failure throws qorerr::Exception filled with
// setWithSite (code, this file and line, "qorpxitrm", the error constant), or
// std::bad_alloc where noted. A helper that throws leaves its arguments unchanged.
class cJSONUtils {
public:
    // Parses a text (a leading UTF-8 byte-order mark is skipped).
    // Not JSON (the empty text included): -52005 "jsonErrorsInvalidJSON".
    static tJsonHandle parse(const std::string& a_Text);
    // cJSON's formatted print (tabs, line feeds). Out of memory: std::bad_alloc.
    static std::string print(const cJSON* a_pItem);

    // Not an object: -52004 "jsonErrorsNotAnObject".
    static void assertObject(const cJSON* a_pItem);
    // Not an array: -52004 "jsonErrorsNotAnArray".
    static void assertArray(const cJSON* a_pItem);

    // The first member whose name matches without regard to case. Not an
    // object: -52004 "jsonErrorsNotAnObject"; no such member: -52006
    // "jsonErrorsObjectItemNotFound". The member stays owned by a_pObject.
    static cJSON* getMember(const cJSON* a_pObject, const char* a_Name);
    // As getMember, but a missing member yields the end marker (null).
    static cJSON* findMember(const cJSON* a_pObject, const char* a_Name);

    // A copy of the string value. Not a string: -52004 "jsonErrorsTypeMismatch".
    static std::string getString(const cJSON* a_pItem);
    // The number truncated toward zero. Not a number: -52004
    // "jsonErrorsTypeMismatch". The value must lie strictly between
    // -2147483649.0 and 2147483648.0, else boost::numeric::negative_overflow
    // or positive_overflow is thrown (Boost's checked numeric conversion).
    static int32_t getInteger(const cJSON* a_pItem);

    // A new empty object / array owned by the returned handle. std::bad_alloc.
    static tJsonHandle createObject();
    static tJsonHandle createArray();

    // Adds a new string / number member to a_pObject. std::bad_alloc when
    // the value or the member name cannot be stored.
    static void addString(cJSON* a_pObject, const char* a_Name, const std::string& a_Value);
    static void addInteger(cJSON* a_pObject, const char* a_Name, int32_t a_Value);
    // Adds a_rItem's item as a member of a_pObject; on success a_pObject owns
    // it and a_rItem is cleared. Name cannot be stored: std::bad_alloc, and
    // a_rItem keeps the item.
    static void addItem(cJSON* a_pObject, const char* a_Name, tJsonHandle& a_rItem);
    // Appends a deep copy of a_pItem to a_pArray. std::bad_alloc.
    static void appendCopy(cJSON* a_pArray, const cJSON* a_pItem);
    // Appends a_rItem's item to a_pArray, which then owns it; a_rItem is
    // cleared. On failure (std::bad_alloc) a_rItem keeps the item.
    static void appendItem(cJSON* a_pArray, tJsonHandle& a_rItem);

    // The first child / end of an array. Not an array: -52004 "jsonErrorsNotAnArray".
    static tArrayIterator arrayBegin(const cJSON* a_pArray);
    static tArrayIterator arrayEnd(const cJSON* a_pArray);
};

} // namespace qorjsonlh

#endif // QORPXITRM_QORJSONLH_CJSONUTILS_H
