// A simulated controller for the fault-injection and stress tests: the
// four-chassis system of tests/reliability/data (two own chassis, two of
// another vendor), or a variant of it, with every stand-in loaded and its
// controls at hand. Test support.
#ifndef QORPXITRM_TESTS_RELIABILITY_TFAULTBENCH_H
#define QORPXITRM_TESTS_RELIABILITY_TFAULTBENCH_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "qordynlib/qordynlib.h"
#include "reliability/tOwnChassisModel.h"
#include "support/tSimulatedSystem.h"

namespace nQorTest {

extern const char* const kOwnKey1;    // chassis 1, router resource kOwnResource1
extern const char* const kOwnKey2;    // chassis 2, router resource kOwnResource2
extern const char* const kVendorKey3; // chassis 3
extern const char* const kVendorKey4; // chassis 4
extern const char* const kOwnResource1;
extern const char* const kOwnResource2;

class tFaultBench {
public:
    // a_Patch may change the parsed system file before it is installed.
    explicit tFaultBench(const std::function<void(cJSON*)>& a_Patch = std::function<void(cJSON*)>());
    ~tFaultBench();
    tFaultBench(const tFaultBench&) = delete;
    tFaultBench& operator=(const tFaultBench&) = delete;

    tSimulatedSystem& system() { return *m_System; }
    // Benches built so far in this process (one per fault case).
    static uint32_t built();
    const std::string& vendorLibrary() const { return m_VendorLibrary; }

    // Trigger router driver stand-in (null functions when it is not installed).
    void routerSetResult(const char* a_Entry, int32_t a_Code);
    void routerSetResultOnCall(const char* a_Entry, int32_t a_Code, uint32_t a_Nth);
    uint32_t routerCalls(const char* a_Entry);
    uint32_t routerOpenHandles();
    std::vector<tModelRoute> hardware(const char* a_Resource);

    // Other vendor's trigger manager stand-in.
    void vendorReset();
    void vendorSetResultOnCall(const char* a_Entry, int32_t a_Code, uint32_t a_Nth);
    void vendorSetResult(const char* a_Entry, int32_t a_Code);
    uint32_t vendorCalls(const char* a_Entry);
    uint32_t vendorConnections();
    std::string vendorCallLog();

    // The storage file's bytes; empty when it does not exist.
    std::string storedSettings() const;

    // The system file as installed, for variants built from it.
    static std::string systemText(const std::function<void(cJSON*)>& a_Patch);
    // Sets a string member of an object (created when absent).
    static void setString(cJSON* a_pObject, const char* a_pName, const char* a_pValue);
    // Sets a member of an object (replaced or added), which takes a_pItem.
    static void setMember(cJSON* a_pObject, const char* a_pName, cJSON* a_pItem);

private:
    qordynlib::tSymbol routerSymbol(const char* a_pName);
    qordynlib::tSymbol vendorSymbol(const char* a_pName);

    std::unique_ptr<tSimulatedSystem> m_System;
    std::string m_VendorLibrary;
    qordynlib::tModule m_Router;
    qordynlib::tModule m_Vendor;
};

// Every line of every bus of an own chassis, read through a_Handle, agrees
// with the hardware routes of its resource: a line reads driven exactly when
// a route goes into it, from the source reported, two routes only when both
// are of mode 1, and no route into a free line. Empty when they agree.
std::string linesAgreeWithHardware(uint32_t a_Handle, const std::vector<tModelRoute>& a_Hardware);

} // namespace nQorTest

#endif // QORPXITRM_TESTS_RELIABILITY_TFAULTBENCH_H
