// What every command on one chassis shares: the chassis named, the lines
// it names, and the handle opened for the command's client, closed when
// the request ends. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TCHASSISREQUEST_H
#define QORPXITRM_TOOLS_PXITRIG_TCHASSISREQUEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cTriggerLibrary.h"

namespace nPxiTrig_1_0 {

// A handle opened for one command, closed by close() or, on every other way
// out of the command, when it goes.
class tOpenedChassis {
public:
    explicit tOpenedChassis(const cTriggerLibrary& a_Library) noexcept : m_Library(a_Library) {}
    ~tOpenedChassis() { close(); }
    tOpenedChassis(const tOpenedChassis&) = delete;
    tOpenedChassis& operator=(const tOpenedChassis&) = delete;

    void adopt(uint32_t a_Handle) noexcept
    {
        m_Handle = a_Handle;
        m_Open = true;
    }
    uint32_t handle() const noexcept { return m_Handle; }
    void close() noexcept
    {
        if (m_Open) {
            m_Open = false;
            m_Library.CloseChassis(m_Handle);
        }
    }

private:
    const cTriggerLibrary& m_Library;
    uint32_t m_Handle = 0;
    bool m_Open = false; // the open succeeded, and nothing closed it yet
};

struct tChassisRequest {
    explicit tChassisRequest(const cTriggerLibrary& a_Library) : m_Chassis(a_Library) {}

    std::string m_Name;                // the chassis as the command names it
    const tChassisInfo* m_pInfo = nullptr; // the present chassis of that name, or null
    std::string m_Label;
    bool m_Persistent = false;
    std::vector<int32_t> m_Buses;      // the BUS.LINE words, in order
    std::vector<int32_t> m_Lines;
    std::string m_Shown;               // "chassis 1", or chassis "KEY"
    tOpenedChassis m_Chassis;          // open once the request has begun
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TCHASSISREQUEST_H
