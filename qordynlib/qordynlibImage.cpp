// The completeness check of library files, for both formats: ELF (program
// headers, every segment's file bytes, section headers and every section
// with file bytes) and PE (headers, section table, every section's raw data,
// the COFF symbol and string tables). Part of qordynlib.
#include "qordynlib/qordynlibImage.h"

#include <cstdio>
#include <cstring>

#include "qorapal/tFileSystem.h"
#include "qordynlib/qordynlib.h"

namespace qordynlib {

namespace {

// Little- or big-endian fields of a header read into a buffer.
class tFields {
public:
    tFields(const unsigned char* a_pBytes, bool a_BigEndian) : m_pBytes(a_pBytes), m_BigEndian(a_BigEndian) {}
    uint64_t get(size_t a_Offset, size_t a_Width) const
    {
        uint64_t l_Value = 0;
        for (size_t l_Index = 0; l_Index < a_Width; ++l_Index) {
            const size_t l_Byte = m_BigEndian ? l_Index : a_Width - 1 - l_Index;
            l_Value = (l_Value << 8) | m_pBytes[a_Offset + l_Byte];
        }
        return l_Value;
    }

private:
    const unsigned char* m_pBytes;
    bool m_BigEndian;
};

// Whether [a_Offset, a_Offset + a_Length) lies within a file of a_Size bytes.
bool within(uint64_t a_Offset, uint64_t a_Length, uint64_t a_Size)
{
    return a_Offset <= a_Size && a_Length <= a_Size - a_Offset;
}

// Whether the a_Have bytes read are the beginning of a_pMagic: a file that
// ends inside its magic number is a cut one, not another kind of file.
bool beginsMagic(const unsigned char* a_pBytes, uint64_t a_Have, const char* a_pMagic, size_t a_Length)
{
    const size_t l_Compare = a_Have < a_Length ? static_cast<size_t>(a_Have) : a_Length;
    return std::memcmp(a_pBytes, a_pMagic, l_Compare) == 0;
}

tImageVerdict examineElf(uint64_t a_Size, tImageReader a_Read, void* a_pContext)
{
    unsigned char l_Header[64] = {0};
    const uint64_t l_Have = a_Size < sizeof(l_Header) ? a_Size : sizeof(l_Header);
    if (l_Have > 0 && !a_Read(a_pContext, 0, l_Header, static_cast<size_t>(l_Have))) {
        return kImageForeign;
    }
    if (!beginsMagic(l_Header, l_Have, "\x7f" "ELF", 4)) {
        return kImageForeign;
    }
    if (l_Have < 6) {
        return kImageTruncated;
    }
    const bool l_Wide = l_Header[4] == 2;
    if ((l_Header[4] != 1 && l_Header[4] != 2) || (l_Header[5] != 1 && l_Header[5] != 2) ||
        l_Wide != (sizeof(void*) == 8)) {
        return kImageForeign;
    }
    const uint64_t l_HeaderSize = l_Wide ? 64 : 52;
    if (a_Size < l_HeaderSize) {
        return kImageTruncated;
    }
    const tFields l_Elf(l_Header, l_Header[5] == 2);
    const size_t l_Address = l_Wide ? 8 : 4;
    const uint64_t l_PhOffset = l_Elf.get(l_Wide ? 32 : 28, l_Address);
    const uint64_t l_ShOffset = l_Elf.get(l_Wide ? 40 : 32, l_Address);
    const uint64_t l_PhSize = l_Elf.get(l_Wide ? 54 : 42, 2);
    const uint64_t l_PhCount = l_Elf.get(l_Wide ? 56 : 44, 2);
    const uint64_t l_ShSize = l_Elf.get(l_Wide ? 58 : 46, 2);
    uint64_t l_ShCount = l_Elf.get(l_Wide ? 60 : 48, 2);
    const uint64_t l_PhLeast = l_Wide ? 56 : 32;
    const uint64_t l_ShLeast = l_Wide ? 64 : 40;
    if (l_Elf.get(16, 2) != 3 || l_PhCount == 0 || l_PhSize < l_PhLeast) {
        // Not a shared object, or nothing a loader could map.
        return kImageForeign;
    }
    if (!within(l_PhOffset, l_PhCount * l_PhSize, a_Size)) {
        return kImageTruncated;
    }
    unsigned char l_Entry[64];
    for (uint64_t l_Index = 0; l_Index < l_PhCount; ++l_Index) {
        if (!a_Read(a_pContext, l_PhOffset + l_Index * l_PhSize, l_Entry, static_cast<size_t>(l_PhLeast))) {
            return kImageForeign;
        }
        const tFields l_Segment(l_Entry, l_Header[5] == 2);
        const uint64_t l_Offset = l_Segment.get(l_Wide ? 8 : 4, l_Address);
        const uint64_t l_FileBytes = l_Segment.get(l_Wide ? 32 : 16, l_Address);
        if (l_FileBytes > 0 && !within(l_Offset, l_FileBytes, a_Size)) {
            return kImageTruncated;
        }
    }
    if (l_ShOffset == 0) {
        return kImageComplete;
    }
    if (l_ShSize < l_ShLeast || !within(l_ShOffset, l_ShLeast, a_Size)) {
        return l_ShSize < l_ShLeast && l_ShCount > 0 ? kImageForeign : kImageTruncated;
    }
    if (l_ShCount == 0) {
        // More sections than the header's field holds: section 0 counts them.
        if (!a_Read(a_pContext, l_ShOffset, l_Entry, static_cast<size_t>(l_ShLeast))) {
            return kImageForeign;
        }
        l_ShCount = tFields(l_Entry, l_Header[5] == 2).get(l_Wide ? 32 : 20, l_Address);
    }
    if (l_ShCount > a_Size / l_ShSize || !within(l_ShOffset, l_ShCount * l_ShSize, a_Size)) {
        return kImageTruncated;
    }
    for (uint64_t l_Index = 0; l_Index < l_ShCount; ++l_Index) {
        if (!a_Read(a_pContext, l_ShOffset + l_Index * l_ShSize, l_Entry, static_cast<size_t>(l_ShLeast))) {
            return kImageForeign;
        }
        const tFields l_Section(l_Entry, l_Header[5] == 2);
        const uint64_t l_Type = l_Section.get(4, 4);
        const uint64_t l_Offset = l_Section.get(l_Wide ? 24 : 16, l_Address);
        const uint64_t l_Bytes = l_Section.get(l_Wide ? 32 : 20, l_Address);
        const uint64_t l_NoBits = 8;
        if (l_Type != l_NoBits && l_Type != 0 && l_Bytes > 0 && !within(l_Offset, l_Bytes, a_Size)) {
            return kImageTruncated;
        }
    }
    return kImageComplete;
}

tImageVerdict examinePe(uint64_t a_Size, tImageReader a_Read, void* a_pContext)
{
    unsigned char l_Dos[64] = {0};
    const uint64_t l_Have = a_Size < sizeof(l_Dos) ? a_Size : sizeof(l_Dos);
    if (l_Have > 0 && !a_Read(a_pContext, 0, l_Dos, static_cast<size_t>(l_Have))) {
        return kImageForeign;
    }
    if (!beginsMagic(l_Dos, l_Have, "MZ", 2)) {
        return kImageForeign;
    }
    if (a_Size < sizeof(l_Dos)) {
        return kImageTruncated;
    }
    const uint64_t l_PeOffset = tFields(l_Dos, false).get(0x3C, 4);
    unsigned char l_Pe[24 + 64];
    if (!within(l_PeOffset, sizeof(l_Pe), a_Size)) {
        return kImageTruncated;
    }
    if (!a_Read(a_pContext, l_PeOffset, l_Pe, sizeof(l_Pe)) || std::memcmp(l_Pe, "PE\0\0", 4) != 0) {
        return kImageForeign;
    }
    const tFields l_Coff(l_Pe, false);
    const uint64_t l_Machine = l_Coff.get(4, 2);
    const uint64_t l_Sections = l_Coff.get(6, 2);
    const uint64_t l_Symbols = l_Coff.get(12, 4);
    const uint64_t l_SymbolCount = l_Coff.get(16, 4);
    const uint64_t l_OptionalSize = l_Coff.get(20, 2);
    const uint64_t l_OptionalMagic = l_Coff.get(24, 2);
    const bool l_Wide = sizeof(void*) == 8;
    if (l_Machine != (l_Wide ? 0x8664u : 0x14Cu) || l_OptionalMagic != (l_Wide ? 0x20Bu : 0x10Bu) ||
        l_OptionalSize < 64) {
        return kImageForeign;
    }
    const uint64_t l_HeadersSize = l_Coff.get(24 + 60, 4);
    const uint64_t l_Table = l_PeOffset + 24 + l_OptionalSize;
    if (!within(0, l_HeadersSize, a_Size) || !within(l_Table, l_Sections * 40, a_Size)) {
        return kImageTruncated;
    }
    unsigned char l_Section[40];
    for (uint64_t l_Index = 0; l_Index < l_Sections; ++l_Index) {
        if (!a_Read(a_pContext, l_Table + l_Index * 40, l_Section, sizeof(l_Section))) {
            return kImageForeign;
        }
        const tFields l_Fields(l_Section, false);
        const uint64_t l_RawSize = l_Fields.get(16, 4);
        const uint64_t l_RawOffset = l_Fields.get(20, 4);
        if (l_RawSize > 0 && !within(l_RawOffset, l_RawSize, a_Size)) {
            return kImageTruncated;
        }
    }
    if (l_Symbols != 0) {
        // The COFF symbol table, then the string table with its size first.
        const uint64_t l_Strings = l_Symbols + l_SymbolCount * 18;
        unsigned char l_Length[4];
        if (!within(l_Strings, 4, a_Size)) {
            return kImageTruncated;
        }
        if (!a_Read(a_pContext, l_Strings, l_Length, sizeof(l_Length))) {
            return kImageForeign;
        }
        if (!within(l_Strings, tFields(l_Length, false).get(0, 4), a_Size)) {
            return kImageTruncated;
        }
    }
    return kImageComplete;
}

// An open library file and where its next read starts; kUnknownPosition
// after a failed read.
struct tStreamReader {
    FILE* m_pFile;
    uint64_t m_Position;
};

const uint64_t kUnknownPosition = ~static_cast<uint64_t>(0);

bool readStream(void* a_pContext, uint64_t a_Offset, void* a_pBuffer, size_t a_Size)
{
    tStreamReader& l_rReader = *static_cast<tStreamReader*>(a_pContext);
    // A seek only where the read does not go on from the last one: each
    // fseek costs a system call, and the headers are mostly read in order.
    // Library files are at most kMaxLibrarySize bytes: a long holds the offset.
    const bool l_Read = (l_rReader.m_Position == a_Offset ||
                         std::fseek(l_rReader.m_pFile, static_cast<long>(a_Offset), SEEK_SET) == 0) &&
                        std::fread(a_pBuffer, 1, a_Size, l_rReader.m_pFile) == a_Size;
    l_rReader.m_Position = l_Read ? a_Offset + a_Size : kUnknownPosition;
    return l_Read;
}

} // namespace

tImageFormat nativeImageFormat() noexcept
{
#if defined(_WIN32)
    return kFormatPe;
#else
    return kFormatElf;
#endif
}

tImageVerdict examineImage(tImageFormat a_Format, uint64_t a_FileSize, tImageReader a_Read,
                           void* a_pContext) noexcept
{
    return a_Format == kFormatPe ? examinePe(a_FileSize, a_Read, a_pContext)
                                 : examineElf(a_FileSize, a_Read, a_pContext);
}

tImageVerdict examineLibraryFile(const char* a_Path) noexcept
{
    // The open refuses what is no regular file or larger than a library
    // may be; the size is the open file's, so the path is looked up once.
    FILE* const l_pFile = nQORAPAL000::openRegularFileForReading(a_Path, kMaxLibrarySize);
    if (l_pFile == nullptr) {
        return kImageForeign;
    }
    nQORAPAL000::tFileStatus l_Status{0, 0};
    if (!nQORAPAL000::getOpenFileStatus(l_pFile, l_Status) || l_Status.size > kMaxLibrarySize) {
        std::fclose(l_pFile);
        return kImageForeign;
    }
    tStreamReader l_Reader{l_pFile, 0};
    const tImageVerdict l_Verdict = examineImage(nativeImageFormat(), l_Status.size, readStream, &l_Reader);
    std::fclose(l_pFile);
    return l_Verdict;
}

} // namespace qordynlib
