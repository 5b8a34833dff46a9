// Test helpers for code on the JSON helpers: a check that a step throws
// qorerr::Exception with a given code and error constant, and an injected
// failure of cJSON's allocations. Tests of the persistence layer.
#ifndef QORPXITRM_TESTS_QORJSONLH_TJSONTESTSUPPORT_H
#define QORPXITRM_TESTS_QORJSONLH_TJSONTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <cjson/cJSON.h>

#include "qorapal/qorerr.h"

namespace nQorTest {

// The string member a_Name of the detail text, "<absent>" when missing.
inline std::string detailMember(const char* a_pDetail, const char* a_Name)
{
    std::string l_Value = "<absent>";
    cJSON* l_pDetail = cJSON_Parse(a_pDetail);
    // Exact lookup: the detail's member names are fixed.
    const cJSON* l_pMember = cJSON_GetObjectItemCaseSensitive(l_pDetail, a_Name);
    if (cJSON_IsString(l_pMember)) {
        l_Value = l_pMember->valuestring;
    } else if (cJSON_IsNumber(l_pMember)) {
        l_Value = std::to_string(l_pMember->valueint);
    }
    cJSON_Delete(l_pDetail);
    return l_Value;
}

// Success when a_Step throws qorerr::Exception holding a_Code, whose detail
// names a_pConstant as "error_constant" (any constant when null) and this
// library as "component".
template <class tStep>
::testing::AssertionResult throwsJsonError(tStep&& a_Step, int32_t a_Code, const char* a_pConstant)
{
    try {
        a_Step();
    } catch (const qorerr::Exception& l_Exception) {
        if (l_Exception.code() != a_Code) {
            return ::testing::AssertionFailure() << "code " << l_Exception.code() << ", expected " << a_Code
                                                 << "; detail " << l_Exception.getDetail();
        }
        if (a_pConstant != nullptr) {
            const std::string l_Constant = detailMember(l_Exception.getDetail(), "error_constant");
            if (l_Constant != a_pConstant) {
                return ::testing::AssertionFailure() << "error constant " << l_Constant << ", expected " << a_pConstant
                                                     << "; detail " << l_Exception.getDetail();
            }
        }
        const std::string l_Component = detailMember(l_Exception.getDetail(), "component");
        if (l_Component != "qorpxitrm") {
            return ::testing::AssertionFailure() << "component " << l_Component << "; detail "
                                                 << l_Exception.getDetail();
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& l_Other) {
        return ::testing::AssertionFailure() << "another exception: " << l_Other.what();
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

// While it lives, the a_FailAt-th allocation that cJSON makes from now on
// (1 = the next) fails, and so does every later one when a_Sticky. Counts
// the allocations made. The default hooks come back at destruction.
class tCJsonAllocationFault {
public:
    explicit tCJsonAllocationFault(uint32_t a_FailAt, bool a_Sticky = false)
    {
        s_Calls = 0;
        s_FailAt = a_FailAt;
        s_Sticky = a_Sticky;
        cJSON_Hooks l_Hooks = {&tCJsonAllocationFault::allocate, &std::free};
        cJSON_InitHooks(&l_Hooks);
    }
    ~tCJsonAllocationFault() { cJSON_InitHooks(nullptr); }
    tCJsonAllocationFault(const tCJsonAllocationFault&) = delete;
    tCJsonAllocationFault& operator=(const tCJsonAllocationFault&) = delete;

    // Allocations attempted so far, the failed one included.
    static uint32_t calls() { return s_Calls; }
    // Whether the injected failure was reached.
    static bool hit() { return s_FailAt != 0 && s_Calls >= s_FailAt; }

private:
    static void* allocate(size_t a_Size)
    {
        ++s_Calls;
        if (s_FailAt != 0 && (s_Calls == s_FailAt || (s_Sticky && s_Calls > s_FailAt))) {
            return nullptr;
        }
        return std::malloc(a_Size);
    }

    static inline uint32_t s_Calls = 0;
    static inline uint32_t s_FailAt = 0;
    static inline bool s_Sticky = false;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_QORJSONLH_TJSONTESTSUPPORT_H
