// The resources of pxitrig serve: the page, and the JSON interface under
// /api/ carried out by the tool's own commands, so that every document and
// every refusal has the members and the words of pxitrig --json. Checks
// Host, Origin and the token first, and decodes every action completely
// before anything reaches the library. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_CTRIGGERAPI_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_CTRIGGERAPI_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cTriggerService.h"
#include "tools/pxitrig/serve/cHttpServer.h"
#include "tools/pxitrig/serve/tAccessPolicy.h"
#include "tools/pxitrig/serve/tApiRequest.h"

namespace nPxiTrig_1_0 {

class cTriggerApi : public iHttpHandler {
public:
    // a_Service: started; its output and error streams are the process'
    // standard ones, which are captured while a command runs.
    cTriggerApi(cTriggerService& a_Service, const tAccessPolicy& a_Policy);

    tHttpResponse handle(const tHttpRequest& a_Request) override;

private:
    // What one command of the tool printed: its result document and the
    // JSON objects of its error stream.
    struct tCommandRun {
        tOutcome m_Outcome{0, 0};
        std::string m_Result;              // the result document, or empty
        std::vector<std::string> m_Lines;  // error, warning, note and diagnosis objects
    };
    tCommandRun runCommand(const std::vector<std::string>& a_Words);
    tHttpResponse answerCommand(const tCommandRun& a_Run, const std::string& a_Command, bool a_Envelope);

    tHttpResponse serveFile(const tApiRoute& a_Route) const;
    tHttpResponse apiIndex() const;
    tHttpResponse chassisList();
    tHttpResponse chassisLines(uint32_t a_Chassis);
    tHttpResponse stored(uint32_t a_Chassis);
    tHttpResponse action(const tApiRoute& a_Route, const std::string& a_Body);
    tHttpResponse reboot(const std::string& a_Body);

    // The present chassis a_Number, or null with a 404 in a_rAnswer.
    const tChassisInfo* findChassis(uint32_t a_Number, tHttpResponse& a_rAnswer);
    uint64_t busyWaitedMs() const;

    cTriggerService& m_Service;
    tAccessPolicy m_Policy;
    cChassisCatalog m_Catalog;
    uint64_t m_StartedMs; // when the service was last started (tool's clock)
};

// A refusal of the interface itself, shaped as the tool's error lines:
// {"format": 1, "error": {"kind": KIND, "message": ..., "rule": ...}}.
tHttpResponse refusal(int a_Status, const std::string& a_Kind, const std::string& a_Message,
                      const std::string& a_Rule = std::string());
// A refusal of the decoder, in the table's words where it names a rule.
tHttpResponse refusal(const tApiFailure& a_Failure);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_CTRIGGERAPI_H
