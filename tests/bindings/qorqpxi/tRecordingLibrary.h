// A PXI query library for item tests: records every call as text, hands out
// handles from 100 upward, and fails the calls it is told to fail. Tests of
// the hardware access bindings.
#ifndef QORPXITRM_TESTS_BINDINGS_QORQPXI_TRECORDINGLIBRARY_H
#define QORPXITRM_TESTS_BINDINGS_QORQPXI_TRECORDINGLIBRARY_H

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bindings/qorqpxi/QPXILibrary.h"
#include "qorapal/tJsonStatus.h"

namespace nQorTest {

// Stands in for the query library without any hardware, working purely from the public fields a
// test sets beforehand. A call is first recorded as text; where it has a status, the failure table
// is then consulted, and the configured result, or mostly 0 after an error, is returned. Opened,
// duplicated and listed items draw their handles from one counter, so the numbers reveal the order
// of calls, while containers have fixed handles outside that count. Tests read the record directly
// or through take(), which also clears it.
class tRecordingLibrary : public qorqpxi::QPXILibrary {
public:
    // Calls as "name(arguments)", arguments in decimal.
    std::vector<std::string> m_Calls;
    // Numbers are not reused after a close. A failing open or duplicate still uses one up, because
    // the increment happens while the arguments are evaluated; a failing nextItem does not.
    uint32_t m_NextHandle = 100;
    // Entry name (without the qorqpxi_ prefix) -> code recorded with
    // setWithSite and the constant "recordingLibraryFault".
    std::map<std::string, int32_t> m_Failures;
    // Successive answers of ItemIterator_end; the last one repeats.
    std::deque<uint32_t> m_Ends{0};
    // Handed out as it is, without a copy, so a test that sets its own buffer must keep it alive
    // for the reads. Null is allowed.
    const char* m_pText = "text";
    std::map<uint32_t, uint32_t> m_U32; // attribute id -> value (others 0)

    uint32_t openPXISession(uint32_t a_Reserved, tJsonStatus* a_pStatus) override
    {
        return answer("openPXISession", {a_Reserved}, a_pStatus, m_NextHandle++);
    }
    uint32_t openChassisByNumber(uint32_t a_Session, uint32_t a_Number, tJsonStatus* a_pStatus) override
    {
        return answer("openChassisByNumber", {a_Session, a_Number}, a_pStatus, m_NextHandle++);
    }
    uint32_t openSlotByNumber(uint32_t a_Chassis, uint32_t a_Number, tJsonStatus* a_pStatus) override
    {
        return answer("openSlotByNumber", {a_Chassis, a_Number}, a_pStatus, m_NextHandle++);
    }
    uint32_t openDeviceByAddr(uint32_t a_Session, const qorqpxi::DeviceAddress* a_pAddress,
                              tJsonStatus* a_pStatus) override
    {
        return answer("openDeviceByAddr",
                      {a_Session, a_pAddress->m_Reserved, a_pAddress->m_Bus, a_pAddress->m_Device,
                       a_pAddress->m_Function},
                      a_pStatus, m_NextHandle++);
    }
    uint32_t openContainingItem(uint32_t a_Item, uint32_t a_Kind, tJsonStatus* a_pStatus) override
    {
        return answer("openContainingItem", {a_Item, a_Kind}, a_pStatus, m_NextHandle++);
    }
    uint32_t getU32Attribute(uint32_t a_Item, uint32_t a_Id, tJsonStatus* a_pStatus) override
    {
        // Looking up an unknown id adds it to the map with value 0, which is the answer for ids a
        // test has not set.
        return answer("getU32Attribute", {a_Item, a_Id}, a_pStatus, m_U32[a_Id]);
    }
    const char* getStringAttribute(uint32_t a_Item, uint32_t a_Id, tJsonStatus* a_pStatus) override
    {
        record("getStringAttribute", {a_Item, a_Id});
        // The result is ignored on purpose of the contract: the text pointer is returned even
        // after an error, so a caller that reads it without checking the status is exposed.
        fail("getStringAttribute", a_pStatus);
        return m_pText;
    }
    uint32_t getItemContainer(uint32_t a_Item, uint32_t a_Id, tJsonStatus* a_pStatus) override
    {
        return answer("getItemContainer", {a_Item, a_Id}, a_pStatus, 900);
    }
    uint32_t duplicateItemContainer(uint32_t a_Container, tJsonStatus* a_pStatus) override
    {
        return answer("duplicateItemContainer", {a_Container}, a_pStatus, 901);
    }
    uint32_t ItemIterator_begin(uint32_t a_Container, tJsonStatus* a_pStatus) override
    {
        return answer("ItemIterator_begin", {a_Container}, a_pStatus, 0);
    }
    uint32_t ItemIterator_nextItem(uint32_t a_Container, uint32_t* a_pIterator, tJsonStatus* a_pStatus) override
    {
        // The iterator is recorded before it moves, so the first item shows as nextItem(900,0).
        const uint32_t l_Handle = answer("ItemIterator_nextItem", {a_Container, *a_pIterator}, a_pStatus, m_NextHandle);
        // A warning still advances both counters, while an error leaves iterator and next handle
        // as they were. The caller's status must arrive without an error, since an old negative
        // code would also stop the advance.
        if (a_pStatus->code >= 0) {
            ++m_NextHandle;
            ++*a_pIterator;
        }
        return l_Handle;
    }
    uint32_t ItemIterator_end(uint32_t a_Container, tJsonStatus* a_pStatus) override
    {
        // The deque must hold at least one value, as front() on an empty one is undefined. With
        // {2, 1} the answers are 2, 1, 1 and so on; a failing call uses up its answer too.
        const uint32_t l_End = m_Ends.front();
        if (m_Ends.size() > 1) {
            m_Ends.pop_front();
        }
        return answer("ItemIterator_end", {a_Container}, a_pStatus, l_End);
    }
    // Without a status there is nothing to report through, so an entry in m_Failures has no effect
    // on this call, nor on close or cancelWaitForInvalidation.
    void destroyItemContainer(uint32_t a_Container) override { record("destroyItemContainer", {a_Container}); }
    uint32_t duplicate(uint32_t a_Item, tJsonStatus* a_pStatus) override
    {
        return answer("duplicate", {a_Item}, a_pStatus, m_NextHandle++);
    }
    void close(uint32_t a_Item) override { record("close", {a_Item}); }
    uint32_t waitForSessionInvalidation(uint32_t a_Session, uint32_t a_Value, tJsonStatus* a_pStatus) override
    {
        return answer("waitForSessionInvalidation", {a_Session, a_Value}, a_pStatus, 77);
    }
    void cancelWaitForInvalidation(uint32_t a_Session) override { record("cancelWaitForInvalidation", {a_Session}); }

    // The calls recorded since the last take, then forgotten.
    std::vector<std::string> take()
    {
        std::vector<std::string> l_Calls;
        l_Calls.swap(m_Calls);
        return l_Calls;
    }

private:
    void record(const char* a_pName, std::initializer_list<uint32_t> a_Arguments)
    {
        std::string l_Call = std::string(a_pName) + "(";
        bool l_First = true;
        for (const uint32_t l_Argument : a_Arguments) {
            l_Call += (l_First ? "" : ",") + std::to_string(l_Argument);
            l_First = false;
        }
        m_Calls.push_back(l_Call + ")");
    }

    // Stores the configured code in the status but returns true only for a negative one: -380001
    // counts as a failure, 42 is recorded and the call goes on as a success.
    bool fail(const char* a_pName, tJsonStatus* a_pStatus)
    {
        const auto l_Found = m_Failures.find(a_pName);
        if (l_Found == m_Failures.end()) {
            return false;
        }
        a_pStatus->setWithSite(l_Found->second, QOR_SITE("recordingLibraryFault"));
        return l_Found->second < 0;
    }

    // Recording comes before the failure check, so failed calls appear in m_Calls as well.
    uint32_t answer(const char* a_pName, std::initializer_list<uint32_t> a_Arguments, tJsonStatus* a_pStatus,
                    uint32_t a_Result)
    {
        record(a_pName, a_Arguments);
        return fail(a_pName, a_pStatus) ? 0 : a_Result;
    }
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_BINDINGS_QORQPXI_TRECORDINGLIBRARY_H
