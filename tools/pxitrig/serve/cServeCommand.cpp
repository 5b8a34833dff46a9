// Running pxitrig serve. pxitrig tool.
#include "tools/pxitrig/serve/cServeCommand.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "tools/pxitrig/serve/cHttpServer.h"
#include "tools/pxitrig/serve/cTriggerApi.h"
#include "tools/pxitrig/serve/tAccessPolicy.h"
#include "tools/pxitrig/serve/tListenAddress.h"
#include "tools/pxitrig/tInterruption.h"

namespace nPxiTrig_1_0 {

namespace {

// A token file is a few bytes; a larger one is not what the user meant.
const uintmax_t kMaxTokenFileBytes = 4096;

// The first line of the file, without its line end and trailing blanks.
// Only a regular file of at most kMaxTokenFileBytes is read: a device has
// no end ("/dev/zero") and a FIFO would keep the server from starting.
bool readToken(const std::string& a_Path, std::string& a_rToken, std::string& a_rError)
{
    namespace fs = std::filesystem;
    std::error_code l_Error;
    const fs::file_status l_Status = fs::status(a_Path, l_Error);
    if (fs::exists(l_Status) && !fs::is_regular_file(l_Status)) {
        a_rError = "--token-file " + a_Path + ": not a regular file (a folder, a device, a FIFO or a socket)";
        return false;
    }
    const uintmax_t l_Size = fs::file_size(a_Path, l_Error);
    if (!l_Error && l_Size > kMaxTokenFileBytes) {
        a_rError = "--token-file " + a_Path + ": too large (" + std::to_string(l_Size) +
                   " bytes; a token file has at most " + std::to_string(kMaxTokenFileBytes) + ")";
        return false;
    }
    std::ifstream l_File(a_Path.c_str(), std::ios::binary);
    if (l_Error || !l_File) {
        a_rError = "--token-file " + a_Path + ": cannot be read";
        return false;
    }
    // Read no more than the limit even when the file grows meanwhile.
    std::string l_Text(kMaxTokenFileBytes, '\0');
    l_File.read(&l_Text[0], static_cast<std::streamsize>(l_Text.size()));
    l_Text.resize(static_cast<size_t>(l_File.gcount()));
    a_rToken = l_Text.substr(0, l_Text.find('\n'));
    while (!a_rToken.empty() && (a_rToken.back() == '\r' || a_rToken.back() == ' ' || a_rToken.back() == '\t')) {
        a_rToken.pop_back();
    }
    if (a_rToken.size() < 16) {
        a_rError = "--token-file " + a_Path + ": the token (its first line) has at least 16 characters";
        return false;
    }
    // It travels in the page's address (#token=...) as it stands.
    if (a_rToken.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") !=
        std::string::npos) {
        a_rError = "--token-file " + a_Path + ": the token holds only letters, digits and - . _ ~";
        return false;
    }
    return true;
}

// How often the server looks whether Ctrl-C or SIGTERM arrived.
const uint32_t kStopCheckMs = 100;

} // namespace

int serveUntilStopped(cTriggerService& a_Service, const tCommand& a_Command)
{
    std::ostream& l_Out = a_Service.out();
    std::ostream& l_Err = a_Service.errors();
    const std::string l_Text = a_Command.m_Listen.empty() ? std::string(kDefaultListen) : a_Command.m_Listen;
    tListenAddress l_Address;
    std::string l_Error;
    if (!parseListenAddress(l_Text, l_Address, l_Error)) {
        l_Err << "pxitrig: " << l_Error << "\n";
        return kExitUsage;
    }
    std::string l_Token;
    if (!a_Command.m_TokenFile.empty()) {
        if (!readToken(a_Command.m_TokenFile, l_Token, l_Error)) {
            l_Err << "pxitrig: " << l_Error << "\n";
            return kExitUsage;
        }
    } else if (!isLoopback(l_Address)) {
        l_Token = makeToken();
    }
    // A busy chassis is shown as busy; nothing waits for it.
    a_Service.setWaitWhenBusy(false);
    a_Service.setJson(true);
    tHttpLimits l_Limits;
    // The handler needs the port bound, the server needs the handler: the
    // policy is completed once the socket is open.
    struct tLateHandler : iHttpHandler {
        iHttpHandler* m_pHandler = nullptr;
        tHttpResponse handle(const tHttpRequest& a_Request) override { return m_pHandler->handle(a_Request); }
    } l_Handler;
    cHttpServer l_Server(l_Handler, l_Limits);
    if (!l_Server.listen(l_Address, l_Error)) {
        l_Err << "pxitrig: " << l_Error << "\n";
        return kExitCallFailed;
    }
    // Ctrl-C and SIGTERM are noted by the tool from its start on (so also
    // one right after the address is printed); the server stops at the
    // next look, and the tool finalises the service and then ends as the
    // signal asked.
    l_Server.stopWhen(interrupted, kStopCheckMs);
    const uint16_t l_Port = l_Server.port();
    const tAccessPolicy l_Policy(l_Address, l_Port, l_Token);
    cTriggerApi l_Api(a_Service, l_Policy);
    l_Handler.m_pHandler = &l_Api;
    const std::string l_Fragment = l_Token.empty() ? std::string() : "#token=" + l_Token;
    // The token, when one was made, is shown only here, once.
    if (isWildcard(l_Address)) {
        l_Out << "pxitrig serve: listening on every interface, port " << l_Port << "; open http://ADDRESS:"
              << l_Port << "/" << l_Fragment << " with an address of this machine (a name is refused)\n";
    } else {
        l_Out << "pxitrig serve: open http://" << l_Policy.hosts().front() << "/" << l_Fragment << "\n";
    }
    l_Out << "pxitrig serve: Ctrl-C (or SIGTERM) stops the server and finalises the service\n";
    l_Out.flush();
    l_Server.run();
    l_Out << "pxitrig serve: stopped; finalising the service\n";
    l_Out.flush();
    return kExitSuccess;
}

} // namespace nPxiTrig_1_0
