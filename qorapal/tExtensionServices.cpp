// The executive's extension services, shared by both backends: the module
// and its entry points are found through the loader's lookups that record
// nothing, so the allocator can use them without allocating.
#include "qorapal/tExtensionServices.h"

#include <atomic>
#include <cstddef>
#include <thread>

#include "qorapal/tAtomic.h"
#include "qordynlib/qordynlib.h"

namespace nQORAPAL000 {

static_assert(offsetof(tExtensionRequest, function) == 0, "request block: function first");
static_assert(offsetof(tExtensionRequest, argument) == 16, "request block: argument after four words");
static_assert(offsetof(tExtensionRequest, result) == 16 + sizeof(void*), "request block: result after argument");
static_assert(sizeof(void*) != 4 || sizeof(tExtensionRequest) == 28, "request block: 7 words on 32-bit targets");

namespace {

const char* const kExecutiveModule = "ph_exec.exe";
const uint32_t kServiceClass = 2001;

typedef uint32_t (*tGetVersion)();
typedef int32_t (*tServiceEntry)(uint32_t a_Service, uint32_t a_Code, void* a_pBlock);

// A first-use answer: computed by exactly one thread; a full barrier
// separates the answer from the flag that says it is known. A reader that
// finds the flag set needs no barrier of its own: the flag's sequentially
// consistent load already orders its later reads of the answer after it,
// and every allocation of the library asks.
class tFirstUse {
public:
    template <class tCompute>
    void ensure(tCompute a_Compute) noexcept
    {
        if (m_Done.get()) {
            return;
        }
        int l_Expected = kUnknown;
        if (m_State.compare_exchange_strong(l_Expected, kComputing)) {
            a_Compute();
            tAtomicFlag::fullBarrier();
            m_Done.set(true);
            return;
        }
        while (!m_Done.get()) {
            std::this_thread::yield();
        }
        tAtomicFlag::fullBarrier();
    }

private:
    enum { kUnknown = 0, kComputing = 1 };
    std::atomic<int> m_State{kUnknown};
    tAtomicFlag m_Done;
};

tFirstUse s_AvailabilityCheck;
std::atomic<bool> s_Available(false);
tFirstUse s_EntryLookup;
std::atomic<tServiceEntry> s_ServiceEntry(nullptr);

} // namespace

bool extensionServicesAvailable() noexcept
{
    s_AvailabilityCheck.ensure([] {
        qordynlib::tModule l_Module = qordynlib::findLoaded(kExecutiveModule);
        tGetVersion l_GetVersion =
            reinterpret_cast<tGetVersion>(qordynlib::findSymbol(l_Module, "EtsGetUDFVersion"));
        s_Available.store(l_GetVersion != nullptr && l_GetVersion() != 0, std::memory_order_relaxed);
    });
    return s_Available.load(std::memory_order_relaxed);
}

uintptr_t callExtensionService(uint32_t a_Function, void* a_pArgument) noexcept
{
    s_EntryLookup.ensure([] {
        qordynlib::tModule l_Module = qordynlib::findLoaded(kExecutiveModule);
        s_ServiceEntry.store(
            reinterpret_cast<tServiceEntry>(qordynlib::findSymbol(l_Module, "EtsRTSimulatorServiceIOCTL")),
            std::memory_order_relaxed);
    });
    tServiceEntry l_Entry = s_ServiceEntry.load(std::memory_order_relaxed);
    if (l_Entry == nullptr) {
        return 0;
    }
    tExtensionRequest l_Request = {};
    l_Request.function = a_Function;
    l_Request.argument = a_pArgument;
    l_Entry(kServiceClass, kServiceClass, &l_Request);
    return l_Request.result;
}

} // namespace nQORAPAL000
