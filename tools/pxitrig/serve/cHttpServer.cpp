// The HTTP server of pxitrig serve over Boost.Beast: an acceptor that
// pauses at the connection limit, and one session per connection that reads
// a request within the limits, hands it to the handler and writes the
// answer. pxitrig tool.
#include "tools/pxitrig/serve/cHttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <list>
#include <optional>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tTcp = boost::asio::ip::tcp;

namespace {

// Serves HTTP on a single io_context: one acceptor takes connections, and each becomes a session
// that loops from reading a request, through the handler, to writing the answer. Sessions stay
// alive through the shared pointer in their pending operation's callback, and their destructor
// reports back so that paused accepting can resume. The server state counts open connections and,
// past the limit, drops the client that has waited longest. Call listen() and then stopWhen()
// before run(), which blocks until the stop check or stop() halts the context. The handler runs
// inside the read callback, so everything else waits while it works.
std::string lowerCase(std::string a_Text)
{
    for (char& l_Char : a_Text) {
        // Only ASCII letters change, whatever the locale: "Content-Type" becomes "content-type",
        // the form header() compares with.
        if (l_Char >= 'A' && l_Char <= 'Z') {
            l_Char = static_cast<char>(l_Char - 'A' + 'a');
        }
    }
    return a_Text;
}

// The JSON text of a refusal made by the server itself, in the shape of
// every refusal of the interface.
std::string errorBody(const std::string& a_Message)
{
    std::string l_Escaped;
    for (const char l_Char : a_Message) {
        if (l_Char == '"' || l_Char == '\\') {
            // The backslash goes in ahead of the character, so a quote in the message cannot end
            // the JSON string early.
            l_Escaped += '\\';
        }
        l_Escaped += l_Char;
    }
    return "{\"format\":" + std::to_string(kJsonFormat) + ",\"error\":{\"kind\":\"request\",\"message\":\"" +
           l_Escaped + "\"}}\n";
}

} // namespace

// The comparison is exact, so the caller passes the name in lower case. The scan goes on past the
// first match to notice a second one. The pointer refers into m_Headers and holds only while that
// list is unchanged.
const std::string* tHttpRequest::header(const std::string& a_LowerName, bool& a_rTwice) const
{
    const std::string* l_pFound = nullptr;
    a_rTwice = false;
    for (const auto& l_Header : m_Headers) {
        if (l_Header.first == a_LowerName) {
            if (l_pFound != nullptr) {
                a_rTwice = true;
                return nullptr;
            }
            l_pFound = &l_Header.second;
        }
    }
    return l_pFound;
}

const char* statusText(int a_Status)
{
    switch (a_Status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // An unlisted status gives an empty string rather than null, so the result can always be
        // printed.
        return "";
    }
}

namespace {
// Declared ahead because tImpl lists its sessions while tSession in turn calls tImpl.
class tSession;
}

// State shared by the acceptor, the stop timer and the sessions. It has no lock: once run() has
// begun, its callbacks change it on the thread inside run().
struct cHttpServer::tImpl : std::enable_shared_from_this<cHttpServer::tImpl> {
    tImpl(iHttpHandler& a_Handler, const tHttpLimits& a_Limits)
        : m_Handler(a_Handler), m_Limits(a_Limits), m_Acceptor(m_Context), m_StopTimer(m_Context)
    {
    }

    void accept();
    void sessionEnded();
    void checkStop();
    // At the limit: drops the connection that has waited longest for its
    // request (an idle or slow client). False when every one is being
    // answered.
    bool dropWaitingClient();

    // Declared first and so destroyed last, after the acceptor and the timer that depend on it.
    net::io_context m_Context;
    iHttpHandler& m_Handler;
    tHttpLimits m_Limits;
    tTcp::acceptor m_Acceptor;
    net::steady_timer m_StopTimer;
    // Null means no stop check, and the timer is then never started.
    bool (*m_pStop)() = nullptr;
    uint32_t m_StopEveryMs = 0;
    // Raised when a connection is accepted and lowered by the session's destructor, so a dropped
    // client counts until its last callback is gone.
    size_t m_Open = 0;
    // Weak, so that being listed does not keep a finished session and its socket alive.
    std::list<std::weak_ptr<tSession>> m_Sessions; // in the order accepted
    // True only while no accept is pending because of the limit. sessionEnded() relies on it to
    // avoid starting a second accept beside a pending one.
    bool m_AcceptPaused = false;
    // Never reset: once set, accept() and checkStop() start nothing more.
    bool m_Stopping = false;
};

namespace {

// One client connection, with at most one read or write pending. When a callback ends without
// starting another operation, the last share goes and the session is destroyed.
class tSession : public std::enable_shared_from_this<tSession> {
public:
    tSession(tTcp::socket&& a_Socket, const std::shared_ptr<cHttpServer::tImpl>& a_pServer, const tHttpLimits& a_Limits,
             iHttpHandler& a_Handler)
        : m_Stream(std::move(a_Socket)), m_Buffer(a_Limits.m_HeaderBytes + a_Limits.m_BodyBytes + 4096),
          m_pServer(a_pServer), m_Limits(a_Limits), m_Handler(a_Handler)
    {
    }
    ~tSession()
    {
        // The lock fails when the server state is itself being destroyed and its context discards
        // the remaining callbacks; there is then no count left to keep.
        if (const std::shared_ptr<cHttpServer::tImpl> l_pServer = m_pServer.lock()) {
            l_pServer->sessionEnded();
        }
    }

    // Waiting for (the rest of) a request, since when.
    bool waiting(std::chrono::steady_clock::time_point& a_rSince) const
    {
        a_rSince = m_WaitingSince;
        return m_Waiting;
    }

    // Closing cancels the pending read, whose callback then runs with operation_aborted and lets
    // the session end. The session is therefore still counted when this returns.
    void drop() { close(); }

    void read()
    {
        m_Waiting = true;
        m_WaitingSince = std::chrono::steady_clock::now();
        // A parser serves one message only, so each request gets a new one. m_Buffer is kept,
        // since it may already hold the start of the next request.
        m_Parser.emplace();
        m_Parser->header_limit(static_cast<std::uint32_t>(m_Limits.m_HeaderBytes));
        m_Parser->body_limit(m_Limits.m_BodyBytes);
        // Set once for the whole read, not renewed as bytes arrive, so a client that trickles its
        // request is still cut off after m_RequestMs.
        m_Stream.expires_after(std::chrono::milliseconds(m_Limits.m_RequestMs));
        http::async_read(m_Stream, m_Buffer, *m_Parser,
                         [l_pSelf = shared_from_this()](beast::error_code a_Error, std::size_t) {
                             l_pSelf->onRead(a_Error);
                         });
    }

private:
    void onRead(beast::error_code a_Error)
    {
        // Cleared first: from here on the connection is being answered and dropWaitingClient()
        // must pass it over.
        m_Waiting = false;
        if (a_Error == http::error::end_of_stream || a_Error == beast::error::timeout ||
            a_Error == net::error::operation_aborted || a_Error == net::error::connection_reset ||
            a_Error == net::error::eof) {
            // Gone, idle or too slow: dropped without an answer.
            close();
            return;
        }
        if (a_Error == http::error::header_limit) {
            fail(431, "the request line and headers exceed " + std::to_string(m_Limits.m_HeaderBytes) + " bytes");
            return;
        }
        if (a_Error == http::error::body_limit) {
            fail(413, "the body exceeds " + std::to_string(m_Limits.m_BodyBytes) + " bytes");
            return;
        }
        if (a_Error) {
            fail(400, "not an HTTP/1.1 request: " + a_Error.message());
            return;
        }
        // A reference into m_Parser, valid until read() replaces the parser, which happens only
        // after the answer is written.
        const http::request<http::string_body>& l_Message = m_Parser->get();
        tHttpRequest l_Request;
        l_Request.m_Method = std::string(l_Message.method_string());
        l_Request.m_Target = std::string(l_Message.target());
        // Repeated headers stay separate entries, which is what lets header() report a name given
        // twice.
        for (const auto& l_Field : l_Message) {
            l_Request.m_Headers.emplace_back(lowerCase(std::string(l_Field.name_string())),
                                             std::string(l_Field.value()));
        }
        l_Request.m_Body = l_Message.body();
        tHttpResponse l_Answer;
        try {
            l_Answer = m_Handler.handle(l_Request);
        } catch (const std::exception& l_Exception) {
            l_Answer = tHttpResponse();
            l_Answer.m_Status = 500;
            l_Answer.m_Body = errorBody(std::string("unexpected failure: ") + l_Exception.what());
        }
        write(l_Answer, l_Message.keep_alive());
    }

    void fail(int a_Status, const std::string& a_Message)
    {
        tHttpResponse l_Answer;
        l_Answer.m_Status = a_Status;
        l_Answer.m_Body = errorBody(a_Message);
        // The connection closes after a refusal, because unread remains of the bad request could
        // otherwise be taken for the next one.
        write(l_Answer, false);
    }

    void write(const tHttpResponse& a_Answer, bool a_KeepAlive)
    {
        // Shared with the callback below, because async_write returns at once and the response
        // must outlive it.
        auto l_pResponse = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(a_Answer.m_Status), 11);
        l_pResponse->set(http::field::server, "pxitrig");
        l_pResponse->set(http::field::content_type, a_Answer.m_ContentType);
        l_pResponse->set(http::field::cache_control, "no-store");
        l_pResponse->set("X-Content-Type-Options", "nosniff");
        for (const auto& l_Header : a_Answer.m_Headers) {
            // set() replaces a field of the same name, so the handler's headers override the ones
            // above.
            l_pResponse->set(l_Header.first, l_Header.second);
        }
        l_pResponse->body() = a_Answer.m_Body;
        l_pResponse->keep_alive(a_KeepAlive);
        // Derives Content-Length from the body, so it has to come after the body is assigned.
        l_pResponse->prepare_payload();
        m_Stream.expires_after(std::chrono::milliseconds(m_Limits.m_RequestMs));
        http::async_write(m_Stream, *l_pResponse,
                          [l_pSelf = shared_from_this(), l_pResponse](beast::error_code a_Error, std::size_t) {
                              if (a_Error || !l_pResponse->keep_alive()) {
                                  l_pSelf->close();
                              } else {
                                  l_pSelf->read();
                              }
                          });
    }

    void close()
    {
        // Errors are ignored because a dropped session gets here twice: from drop() and again from
        // its aborted read.
        beast::error_code l_Ignored;
        m_Stream.socket().shutdown(tTcp::socket::shutdown_send, l_Ignored);
        m_Stream.socket().close(l_Ignored);
    }

    beast::tcp_stream m_Stream;
    beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    std::weak_ptr<cHttpServer::tImpl> m_pServer;
    tHttpLimits m_Limits;
    iHttpHandler& m_Handler;
    bool m_Waiting = false;
    std::chrono::steady_clock::time_point m_WaitingSince;
};

} // namespace

void cHttpServer::tImpl::accept()
{
    if (m_Stopping || !m_Acceptor.is_open()) {
        return;
    }
    // One connection above the limit is let in so that it can displace a waiting one. With a limit
    // of 32, the 33rd is accepted, the longest waiting client is dropped, and accepting pauses at
    // 33 until that session's end brings the count back to 32.
    if (m_Open > m_Limits.m_Connections) {
        // Every connection is being answered: further clients wait in the
        // listen queue until a session ends.
        m_AcceptPaused = true;
        return;
    }
    // The context belongs to this object: its handlers never outlive it,
    // so they hold no share of it (which would keep it alive for ever).
    m_Acceptor.async_accept([this](beast::error_code a_Error, tTcp::socket a_Socket) {
        if (a_Error) {
            // An aborted accept means the acceptor was closed. After another error accepting is
            // started again, or no further client would be taken.
            if (a_Error != net::error::operation_aborted) {
                accept();
            }
            return;
        }
        ++m_Open;
        const auto l_pSession = std::make_shared<tSession>(std::move(a_Socket), shared_from_this(), m_Limits, m_Handler);
        m_Sessions.push_back(l_pSession);
        // The read's callback takes its own share of the session; without it the session would end
        // with this function.
        l_pSession->read();
        // Many slow or idle clients cannot keep a new one out: past the
        // limit the one that has waited longest for its request goes.
        if (m_Open > m_Limits.m_Connections && !dropWaitingClient()) {
            m_AcceptPaused = true;
            return;
        }
        accept();
    });
}

bool cHttpServer::tImpl::dropWaitingClient()
{
    std::shared_ptr<tSession> l_pOldest;
    std::chrono::steady_clock::time_point l_OldestSince;
    for (auto l_Entry = m_Sessions.begin(); l_Entry != m_Sessions.end();) {
        const std::shared_ptr<tSession> l_pSession = l_Entry->lock();
        if (l_pSession == nullptr) {
            l_Entry = m_Sessions.erase(l_Entry);
            continue;
        }
        std::chrono::steady_clock::time_point l_Since;
        // The earliest start wins: of clients waiting since seconds 5, 2 and 9, the one from
        // second 2 is chosen. On a tie the one accepted first stays chosen.
        if (l_pSession->waiting(l_Since) && (l_pOldest == nullptr || l_Since < l_OldestSince)) {
            l_pOldest = l_pSession;
            l_OldestSince = l_Since;
        }
        ++l_Entry;
    }
    if (l_pOldest == nullptr) {
        return false;
    }
    l_pOldest->drop();
    return true;
}

void cHttpServer::tImpl::sessionEnded()
{
    --m_Open;
    // Reached from a session's destructor. Without the pause flag an accept is already pending and
    // nothing needs starting.
    if (m_AcceptPaused && m_Open <= m_Limits.m_Connections) {
        m_AcceptPaused = false;
        accept();
    }
}

cHttpServer::cHttpServer(iHttpHandler& a_Handler, const tHttpLimits& a_Limits)
    : m_pImpl(std::make_shared<tImpl>(a_Handler, a_Limits))
{
}

cHttpServer::~cHttpServer()
{
    m_pImpl->m_Stopping = true;
    beast::error_code l_Ignored;
    m_pImpl->m_Acceptor.close(l_Ignored);
    m_pImpl->m_StopTimer.cancel();
}

bool cHttpServer::listen(const tListenAddress& a_Address, std::string& a_rError)
{
    beast::error_code l_Error;
    const net::ip::address l_Address = net::ip::make_address(a_Address.m_Address, l_Error);
    if (l_Error) {
        a_rError = "--listen: " + a_Address.m_Address + " is not an address: " + l_Error.message();
        return false;
    }
    const tTcp::endpoint l_Endpoint(l_Address, a_Address.m_Port);
    tTcp::acceptor& l_Acceptor = m_pImpl->m_Acceptor;
    l_Acceptor.open(l_Endpoint.protocol(), l_Error);
    // Each step runs only if the socket could be opened, and any failure ends in the common branch
    // below.
    if (!l_Error) {
        // Not SO_REUSEADDR on Windows, where it lets a second server take
        // the same port.
#if !defined(_WIN32)
        l_Acceptor.set_option(net::socket_base::reuse_address(true), l_Error);
#endif
        l_Acceptor.bind(l_Endpoint, l_Error);
    }
    if (!l_Error) {
        l_Acceptor.listen(net::socket_base::max_listen_connections, l_Error);
    }
    if (l_Error) {
        // A separate error variable, so that closing does not overwrite the reason reported next.
        beast::error_code l_Ignored;
        l_Acceptor.close(l_Ignored);
        a_rError = "cannot listen on " + hostText(a_Address.m_Address, a_Address.m_IsV6, a_Address.m_Port) + ": " +
                   l_Error.message();
        return false;
    }
    return true;
}

uint16_t cHttpServer::port() const
{
    beast::error_code l_Error;
    const tTcp::endpoint l_Endpoint = m_pImpl->m_Acceptor.local_endpoint(l_Error);
    // Gives 0 while the acceptor is not open, so call it after listen() has succeeded.
    return l_Error ? 0 : l_Endpoint.port();
}

void cHttpServer::tImpl::checkStop()
{
    if (m_pStop == nullptr || m_Stopping) {
        return;
    }
    if (m_pStop()) {
        m_Stopping = true;
        // Makes run() return once the current callback is done, without waiting for pending reads
        // or accepts.
        m_Context.stop();
        return;
    }
    // The check re-arms itself, one wait at a time. A request being handled delays the next look
    // until it is finished.
    m_StopTimer.expires_after(std::chrono::milliseconds(m_StopEveryMs));
    m_StopTimer.async_wait([this](beast::error_code a_Error) {
        if (!a_Error) {
            checkStop();
        }
    });
}

void cHttpServer::stopWhen(bool (*a_pStop)(), uint32_t a_EveryMs)
{
    // Call before run(), which looks at the pointer once at its start; if it is null then, no
    // check is ever scheduled.
    m_pImpl->m_pStop = a_pStop;
    m_pImpl->m_StopEveryMs = a_EveryMs;
}

void cHttpServer::run()
{
    tImpl& l_Impl = *m_pImpl;
    // Both calls only queue work, which the context then carries out. If the stop check already
    // answers true, the context is stopped and run() returns at once.
    l_Impl.accept();
    l_Impl.checkStop();
    l_Impl.m_Context.run();
}

void cHttpServer::stop()
{
    tImpl* l_pImpl = m_pImpl.get();
    // Posted so that the plain flag is changed on the thread inside run(). A call made before
    // run() stays queued and takes effect when it starts.
    net::post(l_pImpl->m_Context, [l_pImpl]() {
        l_pImpl->m_Stopping = true;
        l_pImpl->m_Context.stop();
    });
}

size_t cHttpServer::openConnections() const
{
    // Read without a lock, so the value is exact only on the serving thread or while the server is
    // not running.
    return m_pImpl->m_Open;
}

} // namespace nPxiTrig_1_0
