// The address that pxitrig serve listens on: "ADDRESS:PORT", ":PORT" or
// "[IPV6]:PORT", parsed without a name lookup. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_TLISTENADDRESS_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_TLISTENADDRESS_H

#include <cstdint>
#include <string>

namespace nPxiTrig_1_0 {

struct tListenAddress {
    std::string m_Address; // an IPv4 or IPv6 literal, without brackets
    uint16_t m_Port = 0;   // 0: a free port chosen by the system
    bool m_IsV6 = false;
};

// The default: loopback only.
extern const char* const kDefaultListen;

// Parses a_Text. An empty address (":0") is 127.0.0.1; host names are
// refused, so that nothing is looked up and the rules of Host stay exact.
// False with the reason.
bool parseListenAddress(const std::string& a_Text, tListenAddress& a_rAddress, std::string& a_rError);

// 127.0.0.0/8 or ::1.
bool isLoopback(const tListenAddress& a_Address);
// 0.0.0.0 or ::.
bool isWildcard(const tListenAddress& a_Address);

// "ADDRESS:PORT" as a Host header names it ("[::1]:8080" for IPv6).
std::string hostText(const std::string& a_Address, bool a_IsV6, uint16_t a_Port);

// True when a_Text is an IPv4 literal of four decimal numbers up to 255.
bool isIpv4Literal(const std::string& a_Text);
// True when a_Text holds only the characters of an IPv6 literal and at
// least one colon (the exact form is checked when the socket is opened).
bool looksLikeIpv6Literal(const std::string& a_Text);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_TLISTENADDRESS_H
