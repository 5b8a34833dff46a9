// A small HTTP/1.1 server over Boost.Beast and Boost.Asio for pxitrig
// serve: one thread, every request handled to its end before the next, with
// bounded input (request line and headers, body), a time limit for each
// request, and a bounded number of connections. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_CHTTPSERVER_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_CHTTPSERVER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/pxitrig/serve/tListenAddress.h"

namespace nPxiTrig_1_0 {

struct tHttpRequest {
    std::string m_Method;
    std::string m_Target;
    // Header names in lower case, in the order received.
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::string m_Body;

    // The value of a header given once; null when absent. a_rTwice tells
    // that it was given more than once (then null as well).
    const std::string* header(const std::string& a_LowerName, bool& a_rTwice) const;
};

struct tHttpResponse {
    int m_Status = 200;
    std::string m_ContentType = "application/json";
    std::string m_Body;
    std::vector<std::pair<std::string, std::string>> m_Headers; // further headers
};

class iHttpHandler {
public:
    virtual ~iHttpHandler() = default;
    virtual tHttpResponse handle(const tHttpRequest& a_Request) = 0;
};

struct tHttpLimits {
    size_t m_HeaderBytes = 8 * 1024; // request line and headers
    size_t m_BodyBytes = 64 * 1024;
    uint32_t m_RequestMs = 10000;    // a whole request, also the idle time between requests
    size_t m_Connections = 32;       // at once; further ones wait to be accepted
};

class cHttpServer {
public:
    cHttpServer(iHttpHandler& a_Handler, const tHttpLimits& a_Limits);
    ~cHttpServer();
    cHttpServer(const cHttpServer&) = delete;
    cHttpServer& operator=(const cHttpServer&) = delete;

    // Opens the listening socket. False with the reason.
    bool listen(const tListenAddress& a_Address, std::string& a_rError);
    // The port bound (the one chosen when 0 was asked for).
    uint16_t port() const;

    // run() also ends once a_pStop answers true, asked every a_EveryMs
    // between requests (the tool's note of Ctrl-C or SIGTERM).
    void stopWhen(bool (*a_pStop)(), uint32_t a_EveryMs);
    // Serves until stop() or the stop check; a request being handled is
    // finished first.
    void run();
    // From any thread.
    void stop();

    // Connections open now (for tests).
    size_t openConnections() const;

    // The server's state, defined in the source beside its sessions.
    struct tImpl;

private:
    std::shared_ptr<tImpl> m_pImpl;
};

// The standard reason phrase of a status, for bodies and logs.
const char* statusText(int a_Status);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_CHTTPSERVER_H
