// The status record: the recording rule, the location fields with their
// truncation rules, and merging one record into another. Platform layer.
#include "qorapal/tStatus.h"

#include <cstddef>
#include <cstring>

static_assert(sizeof(tStatus) == tStatus::kCompleteSize, "tStatus must be 164 bytes");
static_assert(offsetof(tStatus, structSize) == 0, "tStatus::structSize offset");
static_assert(offsetof(tStatus, code) == 4, "tStatus::code offset");
static_assert(offsetof(tStatus, component) == 8, "tStatus::component offset");
static_assert(offsetof(tStatus, file) == 18, "tStatus::file offset");
static_assert(offsetof(tStatus, line) == 120, "tStatus::line offset");
static_assert(offsetof(tStatus, extension) == 124, "tStatus::extension offset");

namespace {

const size_t kComponentSize = sizeof(static_cast<tStatus*>(nullptr)->component);
const size_t kFileSize = sizeof(static_cast<tStatus*>(nullptr)->file);
const size_t kExtensionWords = sizeof(static_cast<tStatus*>(nullptr)->extension) / sizeof(uint32_t);
// A longer file path keeps its first and last kFileKeep characters around "..".
const size_t kFileKeep = 49;

// Copies at most a_Size characters, zero-fills the rest, forces the last byte to NUL.
void copyField(char* a_pField, size_t a_Size, const char* a_pText) noexcept
{
    size_t l_Length = 0;
    if (a_pText != nullptr) {
        while (l_Length < a_Size && a_pText[l_Length] != '\0') {
            ++l_Length;
        }
        std::memcpy(a_pField, a_pText, l_Length);
    }
    std::memset(a_pField + l_Length, 0, a_Size - l_Length);
    a_pField[a_Size - 1] = '\0';
}

void copyFile(char* a_pField, const char* a_pText) noexcept
{
    const size_t l_Length = a_pText != nullptr ? std::strlen(a_pText) : 0;
    if (l_Length <= kFileSize - 1) {
        copyField(a_pField, kFileSize, a_pText);
        return;
    }
    std::memcpy(a_pField, a_pText, kFileKeep);
    a_pField[kFileKeep] = '.';
    a_pField[kFileKeep + 1] = '.';
    std::memcpy(a_pField + kFileKeep + 2, a_pText + l_Length - kFileKeep, kFileKeep);
    std::memset(a_pField + 2 * kFileKeep + 2, 0, kFileSize - (2 * kFileKeep + 2));
}

// Every field of a new record is zero but the size. Every exported call and
// every allocation builds a record: it is copied whole from a blank image,
// which compiles to a few vector stores, where a fill of this size or a
// fill per field compiles to slow string instructions.
const unsigned char kBlankRecord[sizeof(tStatus)] = {};

} // namespace

tStatus::tStatus() noexcept
{
    std::memcpy(static_cast<void*>(this), kBlankRecord, sizeof(tStatus));
    structSize = kCompleteSize;
}

void tStatus::clear() noexcept
{
    code = 0;
    if (isComplete()) {
        std::memset(component, 0, sizeof(component));
        std::memset(file, 0, sizeof(file));
        line = 0;
        extension[0] = 0;
    }
}

bool tStatus::set(int32_t a_Code, const char* a_Component, const char* a_File, uint32_t a_Line) noexcept
{
    if (!qorShouldRecord(code, a_Code)) {
        return false;
    }
    code = a_Code;
    if (isComplete()) {
        copyField(component, kComponentSize, a_Component);
        copyFile(file, a_File);
        extension[0] = 0;
        line = a_Line;
    }
    return true;
}

bool tStatus::mergeFrom(const tStatus& a_Source) noexcept
{
    // A short source has no location; only its code is read.
    const bool l_SourceComplete = a_Source.isComplete();
    const bool l_Recorded = set(a_Source.code, l_SourceComplete ? a_Source.component : "",
                                l_SourceComplete ? a_Source.file : "", l_SourceComplete ? a_Source.line : 0);
    if (l_Recorded && l_SourceComplete && isComplete()) {
        for (size_t l_Index = 0; l_Index < kExtensionWords; ++l_Index) {
            extension[l_Index] = a_Source.extension[l_Index];
            if (a_Source.extension[l_Index] == 0) {
                break;
            }
        }
    }
    return l_Recorded;
}
