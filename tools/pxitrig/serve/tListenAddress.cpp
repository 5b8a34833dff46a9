// Parsing the listen address of pxitrig serve. pxitrig tool.
#include "tools/pxitrig/serve/tListenAddress.h"

namespace nPxiTrig_1_0 {

// Turns the text of --listen into a tListenAddress without asking the system anything, and answers
// questions about the result. parseListenAddress cuts the text at its last colon, has parsePort
// read the right side and checks the left side as an IPv4 literal or a bracketed IPv6 one.
// isLoopback, isWildcard and hostText work on the literal's text alone, so they expect it without
// brackets.
const char* const kDefaultListen = "127.0.0.1:8080";

namespace {

bool parsePort(const std::string& a_Text, uint16_t& a_rPort)
{
    // At most five digits keep the value at 99999 or below, so std::stoul cannot throw and only
    // the limit of 65535 is left to check.
    if (a_Text.empty() || a_Text.size() > 5 || a_Text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long l_Value = std::stoul(a_Text);
    if (l_Value > 65535) {
        return false;
    }
    a_rPort = static_cast<uint16_t>(l_Value);
    return true;
}

} // namespace

bool isIpv4Literal(const std::string& a_Text)
{
    size_t l_Start = 0;
    for (int l_Part = 0; l_Part < 4; ++l_Part) {
        // The last part runs to the end of the text, so the digit check refuses a fifth number:
        // 1.2.3.4.5 gives 4.5 as its last part.
        const size_t l_End = l_Part < 3 ? a_Text.find('.', l_Start) : a_Text.size();
        if (l_End == std::string::npos) {
            return false;
        }
        const std::string l_Number = a_Text.substr(l_Start, l_End - l_Start);
        if (l_Number.empty() || l_Number.size() > 3 || l_Number.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(l_Number) > 255) {
            return false;
        }
        l_Start = l_End + 1;
    }
    return true;
}

bool looksLikeIpv6Literal(const std::string& a_Text)
{
    return !a_Text.empty() && a_Text.size() <= 45 && a_Text.find(':') != std::string::npos &&
           a_Text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

bool parseListenAddress(const std::string& a_Text, tListenAddress& a_rAddress, std::string& a_rError)
{
    a_rAddress = tListenAddress();
    // The last colon separates the port, because an IPv6 address has colons of its own. Without a
    // port, [::1] splits into "[:" and "1]", which parsePort refuses.
    const size_t l_Colon = a_Text.rfind(':');
    if (l_Colon == std::string::npos) {
        a_rError = "--listen " + a_Text + ": ADDRESS:PORT expected, for example 127.0.0.1:8080 or :0";
        return false;
    }
    std::string l_Address = a_Text.substr(0, l_Colon);
    const std::string l_Port = a_Text.substr(l_Colon + 1);
    if (!parsePort(l_Port, a_rAddress.m_Port)) {
        a_rError = "--listen " + a_Text + ": the port is a number from 0 to 65535 (0: any free port)";
        return false;
    }
    if (l_Address.size() >= 2 && l_Address.front() == '[' && l_Address.back() == ']') {
        l_Address = l_Address.substr(1, l_Address.size() - 2);
        if (!looksLikeIpv6Literal(l_Address)) {
            a_rError = "--listen " + a_Text + ": not an IPv6 address in brackets";
            return false;
        }
        a_rAddress.m_IsV6 = true;
    } else if (l_Address.empty()) {
        l_Address = "127.0.0.1";
    } else if (!isIpv4Literal(l_Address)) {
        a_rError = "--listen " + a_Text +
                   ": the address is an IPv4 address or an IPv6 address in brackets, not a name "
                   "(127.0.0.1 for this machine only, 0.0.0.0 for every interface)";
        return false;
    }
    // Set last: after a refusal m_Address is still empty, though m_Port may already hold the
    // parsed port.
    a_rAddress.m_Address = l_Address;
    return true;
}

bool isLoopback(const tListenAddress& a_Address)
{
    return a_Address.m_IsV6 ? a_Address.m_Address == "::1" : a_Address.m_Address.compare(0, 4, "127.") == 0;
}

bool isWildcard(const tListenAddress& a_Address)
{
    return a_Address.m_IsV6 ? a_Address.m_Address == "::" : a_Address.m_Address == "0.0.0.0";
}

std::string hostText(const std::string& a_Address, bool a_IsV6, uint16_t a_Port)
{
    return (a_IsV6 ? "[" + a_Address + "]" : a_Address) + ":" + std::to_string(a_Port);
}

} // namespace nPxiTrig_1_0
