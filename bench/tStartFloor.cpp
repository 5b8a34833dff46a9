// The floor of a service start and stop, made with plain calls.
// Benchmarks.
#include "bench/tStartFloor.h"

#include <cjson/cJSON.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "qorapal/tFileSystem.h"

namespace nQorBench {

namespace {

// Selectors handed to the PXI query library. The first two choose the container that list() walks.
// The rest are attribute numbers: kEntryBridgeSkip, kRootBus and kTriggerBus are read as numbers
// with m_GetU32, the others as text with m_GetString.
const uint32_t kSessionChassis = 0;    // container of the session's chassis
const uint32_t kChassisSlots = 0x1000; // container of a chassis' slots
const uint32_t kManufacturer = 0x1000;
const uint32_t kModel = 0x1001;
const uint32_t kDescriptor = 0x1002;
const uint32_t kChassisKey = 0x1005;
const uint32_t kSlotMaker = 0x2006;
const uint32_t kSlotPath = 0x2000;
const uint32_t kTriggerBus = 0x2005;
const uint32_t kEntryBridgeSkip = 0x2008;
const uint32_t kRootBus = 0x200c;
// The router chassis descriptor of the bench chassis (kind 1: its entry
// bridge's slot path); the floor reads the slots it is formed from.
const char kRouterChassis[] = "MR00:00,08,1C,00";

// Reads the file in binary, so carriage returns stay in the text. False means that the file could
// not be opened, and a_rText is then left as it was; an empty file gives true and an empty text.
bool readWhole(const std::string& a_Path, std::string& a_rText)
{
    FILE* l_pFile = std::fopen(a_Path.c_str(), "rb");
    if (l_pFile == nullptr) {
        return false;
    }
    a_rText.clear();
    char l_Chunk[4096];
    size_t l_Count = 0;
    while ((l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile)) > 0) {
        a_rText.append(l_Chunk, l_Count);
    }
    std::fclose(l_pFile);
    return true;
}

// Gives -1 when the member is absent or not a number. cJSON accepts a null object here, so a route
// without a "Source" yields -1 for both its bus and its line instead of stopping the parse. A
// fraction is cut towards zero by the cast.
int32_t numberOf(const cJSON* a_pObject, const char* a_pName)
{
    const cJSON* l_pItem = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
    return cJSON_IsNumber(l_pItem) ? static_cast<int32_t>(l_pItem->valuedouble) : -1;
}

// Signatures of the router driver's exports, which queryAndRoute() binds by name. They must match
// the driver exactly, calling convention included, because the compiler cannot check a symbol
// found at run time. Those returning int32_t report success as 0.
typedef int32_t(QORDYNLIB_CALL* tDriverInitialize)();
typedef int32_t(QORDYNLIB_CALL* tDriverOpen)(const char*, uint32_t*);
typedef int32_t(QORDYNLIB_CALL* tDriverClearAll)(uint32_t);
typedef int32_t(QORDYNLIB_CALL* tDriverSetRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef void(QORDYNLIB_CALL* tDriverClose)(uint32_t);
typedef void(QORDYNLIB_CALL* tDriverFinalize)();

} // namespace

// One status is passed through every binding and checked once after the last. If it holds an error
// the constructor returns early, leaving m_DriverPath and m_Folder empty, so error() has to be
// checked before run().
tStartFloor::tStartFloor(const tBenchSystem& a_System) : m_System(a_System), m_Query(nullptr)
{
    tJsonStatus l_Status;
    m_Query = qordynlib::load("qorqpxi.dll", l_Status);
    m_OpenSession = qordynlib::symbolAs<tOpenSession>(m_Query, "qorqpxi_openPXISession", l_Status);
    m_GetU32 = qordynlib::symbolAs<tGetU32>(m_Query, "qorqpxi_getU32Attribute", l_Status);
    m_GetString = qordynlib::symbolAs<tGetString>(m_Query, "qorqpxi_getStringAttribute", l_Status);
    m_GetContainer = qordynlib::symbolAs<tGetContainer>(m_Query, "qorqpxi_getItemContainer", l_Status);
    m_Begin = qordynlib::symbolAs<tBegin>(m_Query, "qorqpxi_ItemIterator_begin", l_Status);
    m_Next = qordynlib::symbolAs<tNext>(m_Query, "qorqpxi_ItemIterator_nextItem", l_Status);
    m_End = qordynlib::symbolAs<tBegin>(m_Query, "qorqpxi_ItemIterator_end", l_Status);
    m_Duplicate = qordynlib::symbolAs<tDuplicate>(m_Query, "qorqpxi_duplicate", l_Status);
    m_OpenSlot = qordynlib::symbolAs<tOpenSlot>(m_Query, "qorqpxi_openSlotByNumber", l_Status);
    m_Destroy = qordynlib::symbolAs<tClose>(m_Query, "qorqpxi_destroyItemContainer", l_Status);
    m_Close = qordynlib::symbolAs<tClose>(m_Query, "qorqpxi_close", l_Status);
    if (l_Status.isError()) {
        m_Error = std::string("cannot bind the query library: ") + l_Status.detail();
        return;
    }
    // Found once here: a native disk finds a path as spelled, where the
    // library's POSIX backend looks for another spelling of each folder.
    try {
        m_DriverPath = nQORAPAL000::mapPath(kRouterPath);
    } catch (...) {
        m_Error = "cannot map the router driver's path";
    }
    if (a_System.descriptionPaths().empty()) {
        m_Error = "the disk has no chassis description file";
    } else {
        // The folder is taken from the first description path alone; readFiles() then reads every
        // entry it lists there, not just the paths the system names.
        m_Folder = std::filesystem::path(a_System.descriptionPaths().front()).parent_path().string();
    }
}

tStartFloor::~tStartFloor()
{
    qordynlib::unload(m_Query);
}

// The order matters: readFiles() fills m_Entries, which queryAndRoute() matches against the
// chassis present. When reading fails, no session is opened and no driver is loaded.
bool tStartFloor::run()
{
    return readFiles() && queryAndRoute();
}

bool tStartFloor::readFiles()
{
    // The storage file: its entries with reservations, and their routes.
    bool l_Ok = readWhole(m_System.storagePath(), m_Text);
    cJSON* l_pDocument = cJSON_Parse(m_Text.c_str());
    l_Ok = l_Ok && l_pDocument != nullptr;
    m_Entries.clear();
    const cJSON* l_pEntry = nullptr;
    // The cJSON lookups and this loop accept null, so a document that did not parse or lacks the
    // array gives no entries; the parse failure itself is kept in l_Ok.
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pDocument, "ChassisTriggerEntry"))
    {
        const cJSON* l_pKey = cJSON_GetObjectItemCaseSensitive(l_pEntry, "ChassisID");
        // A missing "Reservations" array counts as size 0, so an entry that has routes but no
        // reservations is skipped too.
        if (!cJSON_IsString(l_pKey) || cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(l_pEntry, "Reservations")) == 0) {
            continue;
        }
        // The key is copied into the entry because cJSON_Delete below frees the string it comes
        // from.
        tEntry l_Applied{l_pKey->valuestring, {}};
        const cJSON* l_pRoute = nullptr;
        cJSON_ArrayForEach(l_pRoute, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Routes"))
        {
            const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pRoute, "Source");
            const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pRoute, "Destination");
            l_Applied.m_Routes.push_back(tRoute{numberOf(l_pSource, "Bus"), numberOf(l_pSource, "Line"),
                                                numberOf(l_pDestination, "Bus"), numberOf(l_pDestination, "Line")});
        }
        m_Entries.push_back(std::move(l_Applied));
    }
    cJSON_Delete(l_pDocument);
    // Every chassis description file of the folder, read and split.
    std::error_code l_Error;
    // The error_code overloads keep the listing from throwing. An error on opening the folder or
    // on moving to the next entry ends the loop and makes the result false.
    for (std::filesystem::directory_iterator l_It(m_Folder, l_Error), l_End; !l_Error && l_It != l_End;
         l_It.increment(l_Error)) {
        // The read stands before l_Ok so that it is still made after an earlier failure.
        l_Ok = readWhole(l_It->path().string(), m_Text) && l_Ok;
        m_Lines.clear();
        size_t l_Start = 0;
        // Splits without the line feeds. For "ab\ncd" the first stop is 2, giving "ab", and the
        // next start is 3; no further line feed is found, so the stop becomes 5, giving "cd". A
        // line feed at the very end adds no empty last line.
        while (l_Start < m_Text.size()) {
            size_t l_Stop = m_Text.find('\n', l_Start);
            if (l_Stop == std::string::npos) {
                l_Stop = m_Text.size();
            }
            m_Lines.push_back(m_Text.substr(l_Start, l_Stop - l_Start));
            l_Start = l_Stop + 1;
        }
        // Keeps the compiler from dropping the split, whose result is not used otherwise.
        benchmark::DoNotOptimize(m_Lines.data());
    }
    return l_Ok && !l_Error;
}

// Appends to a_rItems without clearing it, so callers pass an empty vector. The duplicated handles
// belong to the caller, who releases them with closeAll(); the listed handles and the container
// are released here, also when an error ends the loop.
bool tStartFloor::list(uint32_t a_Item, uint32_t a_Container, std::vector<uint32_t>& a_rItems)
{
    tJsonStatus l_Status;
    const uint32_t l_Container = m_GetContainer(a_Item, a_Container, &l_Status);
    uint32_t l_Iterator = m_Begin(l_Container, &l_Status);
    while (!l_Status.isError() && l_Iterator != m_End(l_Container, &l_Status)) {
        // Takes the iterator by address: this call moves it on, and the loop ends when it equals
        // the end value.
        const uint32_t l_Listed = m_Next(l_Container, &l_Iterator, &l_Status);
        a_rItems.push_back(m_Duplicate(l_Listed, &l_Status));
        m_Close(l_Listed);
    }
    m_Destroy(l_Container);
    return !l_Status.isError();
}

// Clearing after closing lets the same vector be used for the next listing and keeps a handle from
// being closed twice.
void tStartFloor::closeAll(std::vector<uint32_t>& a_rItems)
{
    for (const uint32_t l_Item : a_rItems) {
        m_Close(l_Item);
    }
    a_rItems.clear();
}

bool tStartFloor::queryAndRoute()
{
    tJsonStatus l_Status;
    const uint32_t l_Session = m_OpenSession(0, &l_Status);
    std::vector<uint32_t> l_Chassis;
    bool l_Ok = list(l_Session, kSessionChassis, l_Chassis);
    // Each present chassis' key once, matched to the applied entries.
    std::map<std::string, uint32_t> l_Present;
    for (const uint32_t l_Item : l_Chassis) {
        // Without stored entries there is nothing to match, so no key is read.
        if (m_Entries.empty()) {
            break;
        }
        const char* l_pKey = m_GetString(l_Item, kChassisKey, &l_Status);
        if (l_pKey != nullptr) {
            // The map holds its own copy of the key. If two chassis report the same key, the first
            // one listed is kept.
            l_Present.emplace(l_pKey, l_Item);
        }
    }
    std::vector<std::pair<uint32_t, const tEntry*> > l_Applied;
    for (const tEntry& l_Entry : m_Entries) {
        const std::map<std::string, uint32_t>::const_iterator l_Found = l_Present.find(l_Entry.m_Key);
        if (l_Found != l_Present.end()) {
            // Points into m_Entries, which must not change until the routes have been made below.
            // Entries of absent chassis drop out here.
            l_Applied.emplace_back(l_Found->second, &l_Entry);
        }
    }
    qordynlib::tModule l_Driver = nullptr;
    tDriverOpen l_Open = nullptr;
    tDriverClearAll l_ClearAll = nullptr;
    tDriverSetRoute l_SetRoute = nullptr;
    tDriverClose l_CloseChassis = nullptr;
    tDriverFinalize l_Finalize = nullptr;
    std::vector<uint32_t> l_Opened;
    std::vector<uint32_t> l_Slots;
    for (const std::pair<uint32_t, const tEntry*>& l_Applying : l_Applied) {
        // The identifier: manufacturer, descriptor, model and key, slot 1's
        // maker, the slots' entry bridge paths; then the trigger buses.
        const uint32_t l_Item = l_Applying.first;
        // Only a sum of what was read, so that the attribute reads have a result to keep; the
        // identifier's text is not put together.
        uint32_t l_Length = 0;
        for (const uint32_t l_Attribute : {kManufacturer, kDescriptor, kModel, kChassisKey}) {
            const char* l_pText = m_GetString(l_Item, l_Attribute, &l_Status);
            l_Length += l_pText != nullptr ? static_cast<uint32_t>(std::strlen(l_pText)) : 0;
        }
        const uint32_t l_SlotOne = m_OpenSlot(l_Item, 1, &l_Status);
        l_Ok = m_GetString(l_SlotOne, kSlotMaker, &l_Status) != nullptr && l_Ok;
        m_Close(l_SlotOne);
        l_Ok = list(l_Item, kChassisSlots, l_Slots) && l_Ok;
        for (const uint32_t l_Slot : l_Slots) {
            if (m_GetU32(l_Slot, kEntryBridgeSkip, &l_Status) != 1) {
                const char* l_pPath = m_GetString(l_Slot, kSlotPath, &l_Status);
                l_Length += l_pPath != nullptr ? static_cast<uint32_t>(std::strlen(l_pPath)) : 0;
                l_Length += m_GetU32(l_Slot, kRootBus, &l_Status);
            }
        }
        closeAll(l_Slots);
        uint32_t l_Buses = 0;
        l_Ok = list(l_Item, kChassisSlots, l_Slots) && l_Ok;
        for (const uint32_t l_Slot : l_Slots) {
            // The mask keeps the shift within 0 to 31, as a shift by 32 or more is undefined.
            // Slots on buses 1, 2 and 3 give 2 | 4 | 8 = 14.
            l_Buses |= 1u << (m_GetU32(l_Slot, kTriggerBus, &l_Status) & 31u);
        }
        closeAll(l_Slots);
        benchmark::DoNotOptimize(l_Length);
        benchmark::DoNotOptimize(l_Buses);
        // The driver once, by the system loader on its native path.
        if (l_Driver == nullptr) {
            // Reached only for a chassis that has an applied entry, so a run without one never
            // loads the driver.
            l_Driver = qordynlib::loadNativePath(m_DriverPath.c_str());
            tJsonStatus l_Bind;
            const tDriverInitialize l_Initialize =
                qordynlib::symbolAs<tDriverInitialize>(l_Driver, "ChassisRoute_Initialize", l_Bind);
            l_Open = qordynlib::symbolAs<tDriverOpen>(l_Driver, "ChassisRoute_OpenChassis", l_Bind);
            l_ClearAll = qordynlib::symbolAs<tDriverClearAll>(l_Driver, "ChassisRoute_ClearAllRoutes", l_Bind);
            l_SetRoute = qordynlib::symbolAs<tDriverSetRoute>(l_Driver, "ChassisRoute_SetRoute", l_Bind);
            l_CloseChassis = qordynlib::symbolAs<tDriverClose>(l_Driver, "ChassisRoute_CloseChassis", l_Bind);
            l_Finalize = qordynlib::symbolAs<tDriverFinalize>(l_Driver, "ChassisRoute_Finalize", l_Bind);
            // The binding status is tested first, so l_Initialize is not called when a symbol is
            // missing. The break leaves before this chassis is opened and goes on to the clean-up
            // below.
            if (l_Bind.isError() || l_Initialize() != 0) {
                l_Ok = false;
                break;
            }
        }
        uint32_t l_Handle = 0;
        // The call stands before l_Ok, here and below, so that an earlier failure does not skip it
        // and the work done stays the same.
        l_Ok = l_Open(kRouterChassis, &l_Handle) == 0 && l_Ok;
        // Clearing has to come before the stored routes are made, or it would remove them again.
        l_Ok = l_ClearAll(l_Handle) == 0 && l_Ok;
        for (const tRoute& l_Route : l_Applying.second->m_Routes) {
            l_Ok = l_SetRoute(l_Handle, l_Route.m_SourceBus, l_Route.m_SourceLine, l_Route.m_Bus, l_Route.m_Line, 0) ==
                       0 &&
                   l_Ok;
        }
        l_Opened.push_back(l_Handle);
    }
    // The stop: each chassis closed, the driver finalised and unloaded.
    for (const uint32_t l_Handle : l_Opened) {
        // All chassis are closed before the driver is finalised, and unloading comes last because
        // these function pointers lead into the driver's code.
        l_CloseChassis(l_Handle);
    }
    if (l_Driver != nullptr) {
        // Still null when the driver was loaded but this export could not be bound.
        if (l_Finalize != nullptr) {
            l_Finalize();
        }
        qordynlib::unload(l_Driver);
    }
    // The chassis handles are kept until here because the loop above reads attributes and slots
    // through them; the session they were listed from is closed after them.
    closeAll(l_Chassis);
    m_Close(l_Session);
    return l_Ok && !l_Status.isError();
}

} // namespace nQorBench
