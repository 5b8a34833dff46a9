// Who may use pxitrig serve: the Host and Origin a request must name (so
// that another web site open in the same browser cannot reach the server
// through DNS rebinding or a cross-site request), and the access token.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_TACCESSPOLICY_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_TACCESSPOLICY_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/serve/tListenAddress.h"

namespace nPxiTrig_1_0 {

enum class tAccess {
    kAllowed,
    kForeignHost,   // 403: the Host header does not name this server
    kForeignOrigin, // 403: an Origin header names another site
    kNoToken        // 401: the token is missing or wrong
};

class tAccessPolicy {
public:
    // The server listens on a_Address, bound to a_Port (the port actually
    // bound, also when 0 was asked for). An empty a_Token requires none.
    tAccessPolicy(const tListenAddress& a_Address, uint16_t a_Port, const std::string& a_Token);

    // a_pHost, a_pOrigin, a_pAuthorization: the header values, null when
    // absent. The page itself (a_IsPage) needs no token: it receives the
    // token from the address it was opened with.
    tAccess check(const std::string* a_pHost, const std::string* a_pOrigin, const std::string* a_pAuthorization,
                  bool a_IsPage) const;

    // The Host values this server answers to, in the order they are tried
    // (for a wildcard address: every IP literal with the port).
    const std::vector<std::string>& hosts() const { return m_Hosts; }
    bool requiresToken() const { return !m_Token.empty(); }

private:
    bool namesServer(const std::string& a_Host) const;

    std::vector<std::string> m_Hosts;
    bool m_AnyAddress; // bound to 0.0.0.0 or ::
    uint16_t m_Port;
    std::string m_Token;
};

// A random token of 32 hexadecimal digits.
std::string makeToken();

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_TACCESSPOLICY_H
