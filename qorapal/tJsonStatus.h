// A status code with a growable JSON detail text, edited in place. Platform
// layer. Layout of the buffer: the NUL-terminated text, zero bytes, and the
// sentinel 'J' in the last byte.
#ifndef QORPXITRM_QORAPAL_TJSONSTATUS_H
#define QORPXITRM_QORAPAL_TJSONSTATUS_H

#include <cstdint>

struct tJsonStatus;

// Grows the buffer to at least a_NewCapacity bytes, or frees it for 0.
typedef bool (*tJsonReallocate)(tJsonStatus* a_pStatus, uint32_t a_NewCapacity);

// Where an error was raised, as handed to setWithSite / setWithLocation.
struct tErrorSite {
    const char* file;
    uint32_t line;
    const char* component;     // may be null
    const char* errorConstant; // symbolic name of the error
};

#define QOR_SITE(errorConstant) (tErrorSite{__FILE__, __LINE__, QOR_COMPONENT, (errorConstant)})

struct tJsonStatus {
    int32_t code;
    uint32_t capacity;          // bytes allocated for json; 0 without buffer
    tJsonReallocate reallocate;
    char* json;                 // detail text, or null (reads as "{}")
    // Offset of the top-level closing bracket left by the last append, so
    // that a run of appends does not parse the growing text again each
    // time; 0 when unknown. Only a hint: it is taken when the text still
    // begins with the matching bracket and has this one just before its
    // NUL, and the text is parsed otherwise. A writer that puts into json a
    // text other than one whole container (as every writer of a detail
    // does) sets it to 0.
    uint32_t insertHint;

    // code 0, no buffer, the default reallocate.
    tJsonStatus() noexcept;
    // Copies code and detail text into a buffer of its own (default reallocate).
    tJsonStatus(const tJsonStatus& a_Other) noexcept;
    tJsonStatus& operator=(const tJsonStatus& a_Other) noexcept;
    // Releases the buffer through reallocate(0).
    ~tJsonStatus();

    bool isError() const noexcept { return code < 0; }

    // The detail text; "{}" when there is no buffer.
    const char* detail() const noexcept;

    // Recording rule; when recorded and a buffer exists, the text becomes "{}".
    bool setCode(int32_t a_Code) noexcept;
    // setCode, then the detail {"error_constant","file","line","component"}.
    bool setWithSite(int32_t a_Code, const tErrorSite& a_Site) noexcept;
    // As setWithSite without "error_constant".
    bool setWithLocation(int32_t a_Code, const tErrorSite& a_Site) noexcept;

    // Append a pair to the top-level object, growing the buffer as needed.
    // Return false when the text is not an object or array, or memory ran out.
    bool appendString(const char* a_Key, const char* a_Value) noexcept;
    bool appendInteger(const char* a_Key, int32_t a_Value) noexcept;
    bool appendUnsigned(const char* a_Key, uint32_t a_Value) noexcept;

    // Resets to code 0 and detail "{}" (when a buffer exists).
    void reset() noexcept;

    // Frees the detail buffer through reallocate(0).
    void freeDetail() noexcept;
};

// The reallocate of every tJsonStatus this library creates: 512 bytes at
// least, powers of two above, 2^31 refused.
bool qorDefaultJsonReallocate(tJsonStatus* a_pStatus, uint32_t a_NewCapacity);

// An insertion point inside a detail text, for nested objects.
struct tJsonCursor {
    char* position;                                 // closing bracket of the object being filled; null after a failure
    char* (*regrow)(char* a_Position, void* a_Context); // grows the buffer, returns the relocated position or null
    void* context;                                  // the tJsonStatus owning the buffer
};

// A cursor at the closing bracket of the status's top-level object (null
// position when the text is not an object or array, or memory ran out).
tJsonCursor qorJsonCursor(tJsonStatus& a_Status) noexcept;
bool qorJsonAppendString(tJsonCursor& a_Cursor, const char* a_Key, const char* a_Value) noexcept;
bool qorJsonAppendUnsigned(tJsonCursor& a_Cursor, const char* a_Key, uint32_t a_Value) noexcept;
// Appends key:{} and returns a cursor inside the new object. When the inner
// object is complete call qorJsonCloseObject on the outer cursor.
tJsonCursor qorJsonAppendObject(tJsonCursor& a_Cursor, const char* a_Key) noexcept;
// Moves the outer cursor one character past the inner object's brace.
void qorJsonCloseObject(tJsonCursor& a_Outer, const tJsonCursor& a_Inner) noexcept;

#endif // QORPXITRM_QORAPAL_TJSONSTATUS_H
