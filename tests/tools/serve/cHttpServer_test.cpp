// The HTTP server of pxitrig serve on loopback with a stand-in handler: its
// limits on the request line, headers and body, its time limit for slow and
// idle clients, and a normal request answered while many slow clients hold
// connections.
#include "tools/pxitrig/serve/cHttpServer.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nPxiTrig_1_0 {
namespace {

namespace net = boost::asio;
using tTcp = net::ip::tcp;
using tClock = std::chrono::steady_clock;

class tEchoHandler : public iHttpHandler {
public:
    tHttpResponse handle(const tHttpRequest& a_Request) override
    {
        ++m_Calls;
        tHttpResponse l_Answer;
        l_Answer.m_ContentType = "text/plain";
        l_Answer.m_Body = a_Request.m_Method + " " + a_Request.m_Target + " " + std::to_string(a_Request.m_Body.size());
        return l_Answer;
    }
    std::atomic<int> m_Calls{0};
};

// A server on 127.0.0.1 with a free port, run by a thread of its own.
class tRunningServer {
public:
    explicit tRunningServer(const tHttpLimits& a_Limits) : m_Server(m_Handler, a_Limits)
    {
        tListenAddress l_Address;
        l_Address.m_Address = "127.0.0.1";
        std::string l_Error;
        EXPECT_TRUE(m_Server.listen(l_Address, l_Error)) << l_Error;
        m_Thread = std::thread([this]() { m_Server.run(); });
    }
    ~tRunningServer()
    {
        m_Server.stop();
        m_Thread.join();
    }
    uint16_t port() const { return m_Server.port(); }
    tEchoHandler m_Handler;

private:
    cHttpServer m_Server;
    std::thread m_Thread;
};

// A client connection; every operation is bounded by a_Ms.
class tClient {
public:
    explicit tClient(uint16_t a_Port) : m_Socket(m_Context)
    {
        m_Socket.connect(tTcp::endpoint(net::ip::make_address("127.0.0.1"), a_Port));
    }
    void send(const std::string& a_Text) { net::write(m_Socket, net::buffer(a_Text)); }
    // Everything received until the server closes the connection or a_Ms
    // pass; a_rClosed tells which.
    std::string receive(uint32_t a_Ms, bool& a_rClosed)
    {
        std::string l_Text;
        a_rClosed = false;
        std::vector<char> l_Buffer(4096);
        std::function<void()> l_Next;
        l_Next = [&]() {
            m_Socket.async_read_some(net::buffer(l_Buffer), [&](boost::system::error_code a_Error, size_t a_Size) {
                l_Text.append(l_Buffer.data(), a_Size);
                if (a_Error) {
                    a_rClosed = true;
                    return;
                }
                l_Next();
            });
        };
        l_Next();
        m_Context.restart();
        m_Context.run_for(std::chrono::milliseconds(a_Ms));
        if (!a_rClosed) {
            m_Socket.cancel();
            m_Context.restart();
            m_Context.run();
            a_rClosed = false;
        }
        return l_Text;
    }

private:
    net::io_context m_Context;
    tTcp::socket m_Socket;
};

std::string statusLine(const std::string& a_Response)
{
    return a_Response.substr(0, a_Response.find("\r\n"));
}

tHttpLimits smallLimits()
{
    tHttpLimits l_Limits;
    l_Limits.m_HeaderBytes = 1024;
    l_Limits.m_BodyBytes = 2048;
    l_Limits.m_RequestMs = 500;
    l_Limits.m_Connections = 4;
    return l_Limits;
}

struct tLimitCase {
    const char* m_Name;
    std::string m_Request;
    const char* m_Status;
    bool m_Handled;
};

TEST(ServeHttp, RequestsWithinAndBeyondTheLimits)
{
    const std::string l_Body(2048, 'b');
    const tLimitCase kCases[] = {
        {"within the limits", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 2048\r\nConnection: close\r\n\r\n" + l_Body,
         "HTTP/1.1 200 OK", true},
        {"a body one byte too long",
         "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 2049\r\nConnection: close\r\n\r\n" + l_Body + "b",
         "HTTP/1.1 413 Payload Too Large", false},
        {"a chunked body too long",
         "POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n900\r\n" + std::string(0x900, 'c') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large", false},
        {"headers too long", "GET /x HTTP/1.1\r\nHost: h\r\nX-Long: " + std::string(1100, 'h') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", false},
        {"a request line too long", "GET /" + std::string(1100, 'p') + " HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", false},
        {"not HTTP", "HELLO THERE\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
        {"a malformed header", "GET / HTTP/1.1\r\nHost h\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
    };
    for (const tLimitCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        tRunningServer l_Server(smallLimits());
        tClient l_Client(l_Server.port());
        l_Client.send(l_Case.m_Request);
        bool l_Closed = false;
        const std::string l_Response = l_Client.receive(3000, l_Closed);
        EXPECT_EQ(statusLine(l_Response), l_Case.m_Status);
        EXPECT_TRUE(l_Closed);
        EXPECT_EQ(l_Server.m_Handler.m_Calls.load(), l_Case.m_Handled ? 1 : 0);
        if (!l_Case.m_Handled) {
            EXPECT_NE(l_Response.find("{\"format\":1,\"error\":{\"kind\":\"request\""), std::string::npos);
        }
    }
}

TEST(ServeHttp, SlowAndIdleClientsAreDroppedAfterTheTimeLimit)
{
    tRunningServer l_Server(smallLimits());
    tClient l_Slow(l_Server.port());
    l_Slow.send("GET / HTTP/1.1\r\nHo");
    tClient l_Idle(l_Server.port());
    l_Idle.send("GET /a HTTP/1.1\r\nHost: h\r\n\r\n");
    const tClock::time_point l_Start = tClock::now();
    bool l_Closed = false;
    const std::string l_Answer = l_Idle.receive(300, l_Closed);
    EXPECT_EQ(statusLine(l_Answer), "HTTP/1.1 200 OK");
    EXPECT_FALSE(l_Closed) << "a kept-alive connection stays open for its next request";
    l_Slow.receive(3000, l_Closed);
    EXPECT_TRUE(l_Closed);
    l_Idle.receive(3000, l_Closed);
    EXPECT_TRUE(l_Closed);
    const auto l_Waited = std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - l_Start).count();
    EXPECT_GE(l_Waited, 400);
    EXPECT_LT(l_Waited, 2500);
}

TEST(ServeHttp, ANormalRequestIsAnsweredWhileManySlowClientsHoldConnections)
{
    // A time limit far longer than an answer takes on a loaded machine, so
    // that an answer given only once slow clients are dropped for it shows.
    tHttpLimits l_Limits = smallLimits();
    l_Limits.m_RequestMs = 3000;
    tRunningServer l_Server(l_Limits);
    std::vector<std::unique_ptr<tClient>> l_Slow;
    // Three times the connection limit, each sending a request byte by byte
    // far slower than the time limit allows.
    for (int l_Index = 0; l_Index < 12; ++l_Index) {
        l_Slow.push_back(std::make_unique<tClient>(l_Server.port()));
        l_Slow.back()->send("GET / HTTP/1.1\r\n");
    }
    const tClock::time_point l_Start = tClock::now();
    tClient l_Normal(l_Server.port());
    l_Normal.send("GET /normal HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    bool l_Closed = false;
    const std::string l_Answer = l_Normal.receive(10000, l_Closed);
    const auto l_Waited = std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - l_Start).count();
    EXPECT_EQ(statusLine(l_Answer), "HTTP/1.1 200 OK");
    EXPECT_NE(l_Answer.find("GET /normal 0"), std::string::npos);
    // Well within the time limit of one request, not after the slow ones' time.
    EXPECT_LT(l_Waited, 1500);
}

} // namespace
} // namespace nPxiTrig_1_0
