// Who may use pxitrig serve: Host and Origin must name the server, and a
// server with a token asks it of every request but the page.
#include "tools/pxitrig/serve/tAccessPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace nPxiTrig_1_0 {
namespace {

// A text that does not parse marks the test as failed with the parser's message but does not end
// it, because gtest's ASSERT macros cannot be used in a function that returns a value. The caller
// then goes on with the address as the parser left it.
tListenAddress address(const char* a_pText)
{
    tListenAddress l_Address;
    std::string l_Error;
    EXPECT_TRUE(parseListenAddress(a_pText, l_Address, l_Error)) << l_Error;
    return l_Address;
}

// One request to one server. For the three headers null and empty text differ: null means the
// header was not sent, while the token uses an empty text for a server without one.
struct tAccessCase {
    const char* m_Listen;
    const char* m_Token;         // "" for none
    const char* m_Host;          // null: absent
    const char* m_Origin;        // null: absent
    const char* m_Authorization; // null: absent
    // Waives the token only. The evil.example row with this flag set still expects kForeignHost.
    bool m_IsPage;
    tAccess m_Expected;
};

TEST(ServeAccess, HostOriginAndTokenRules)
{
    // 20 characters long. The near misses below have 19 and 21, so a comparison that stops at the
    // shorter length would let one of them through.
    const char* const kToken = "0123456789abcdef0123";
    // Rows that expect kForeignHost from a server with a token send the right token and no Origin,
    // so only the host can be the reason. A Host without a port means port 80 in HTTP and so does
    // not match 8080. An Origin has to match as a whole: https instead of http, or the right text
    // followed by .evil.example, is refused.
    const tAccessCase kCases[] = {
        // Loopback without a token: Host and Origin name the server.
        {"127.0.0.1:8080", "", "127.0.0.1:8080", nullptr, nullptr, false, tAccess::kAllowed},
        {"127.0.0.1:8080", "", "localhost:8080", "http://localhost:8080", nullptr, false, tAccess::kAllowed},
        {"127.0.0.1:8080", "", "LOCALHOST:8080", nullptr, nullptr, false, tAccess::kAllowed},
        {"127.0.0.1:8080", "", "127.0.0.1:8080", "http://127.0.0.1:8080", nullptr, true, tAccess::kAllowed},
        // DNS rebinding: a name that resolves to loopback is not this server.
        {"127.0.0.1:8080", "", "evil.example:8080", nullptr, nullptr, false, tAccess::kForeignHost},
        {"127.0.0.1:8080", "", "evil.example:8080", nullptr, nullptr, true, tAccess::kForeignHost},
        {"127.0.0.1:8080", "", "127.0.0.1:8081", nullptr, nullptr, false, tAccess::kForeignHost},
        {"127.0.0.1:8080", "", "127.0.0.1", nullptr, nullptr, false, tAccess::kForeignHost},
        {"127.0.0.1:8080", "", nullptr, nullptr, nullptr, false, tAccess::kForeignHost},
        // Another site open in the same browser.
        {"127.0.0.1:8080", "", "127.0.0.1:8080", "http://evil.example", nullptr, false, tAccess::kForeignOrigin},
        {"127.0.0.1:8080", "", "127.0.0.1:8080", "null", nullptr, false, tAccess::kForeignOrigin},
        {"127.0.0.1:8080", "", "127.0.0.1:8080", "https://127.0.0.1:8080", nullptr, false, tAccess::kForeignOrigin},
        {"127.0.0.1:8080", "", "127.0.0.1:8080", "http://127.0.0.1:8080.evil.example", nullptr, false,
         tAccess::kForeignOrigin},
        // A token: required by everything but the page.
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, nullptr, false, tAccess::kNoToken},
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, "Bearer 0123456789abcdef0123", false, tAccess::kAllowed},
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, "Bearer 0123456789abcdef012", false, tAccess::kNoToken},
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, "Bearer 0123456789abcdef01234", false, tAccess::kNoToken},
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, "0123456789abcdef0123", false, tAccess::kNoToken},
        {"127.0.0.1:8080", kToken, "127.0.0.1:8080", nullptr, nullptr, true, tAccess::kAllowed},
        // Every interface: any address literal with the port, never a name.
        {"0.0.0.0:8080", kToken, "10.1.2.3:8080", nullptr, "Bearer 0123456789abcdef0123", false, tAccess::kAllowed},
        {"0.0.0.0:8080", kToken, "[fe80::1]:8080", "http://[fe80::1]:8080", "Bearer 0123456789abcdef0123", false,
         tAccess::kAllowed},
        {"0.0.0.0:8080", kToken, "controller.example:8080", nullptr, "Bearer 0123456789abcdef0123", false,
         tAccess::kForeignHost},
        {"0.0.0.0:8080", kToken, "10.1.2.3:9090", nullptr, "Bearer 0123456789abcdef0123", false, tAccess::kForeignHost},
        // One address: only that one.
        {"10.1.2.3:8080", kToken, "10.1.2.4:8080", nullptr, "Bearer 0123456789abcdef0123", false, tAccess::kForeignHost},
        {"10.1.2.3:8080", kToken, "localhost:8080", nullptr, "Bearer 0123456789abcdef0123", false, tAccess::kForeignHost},
        {"[::1]:8080", "", "[::1]:8080", "http://[::1]:8080", nullptr, false, tAccess::kAllowed},
    };
    for (const tAccessCase& l_Case : kCases) {
        // The null checks are needed because appending a null pointer to a std::string is
        // undefined. The trace leaves out the token, the Authorization header and the page flag,
        // so rows that differ only in those print the same text.
        SCOPED_TRACE(std::string(l_Case.m_Listen) + " host " + (l_Case.m_Host ? l_Case.m_Host : "(none)") +
                     " origin " + (l_Case.m_Origin ? l_Case.m_Origin : "(none)"));
        const tListenAddress l_Address = address(l_Case.m_Listen);
        // Nothing is bound here, so the port from the parsed text stands for the one the server
        // listens on.
        const tAccessPolicy l_Policy(l_Address, l_Address.m_Port, l_Case.m_Token);
        // These strings own the text that check() gets by pointer. The empty fallback is never
        // passed on, since the call below gives null for an absent header.
        const std::string l_Host = l_Case.m_Host ? l_Case.m_Host : "";
        const std::string l_Origin = l_Case.m_Origin ? l_Case.m_Origin : "";
        const std::string l_Authorization = l_Case.m_Authorization ? l_Case.m_Authorization : "";
        EXPECT_EQ(l_Policy.check(l_Case.m_Host ? &l_Host : nullptr, l_Case.m_Origin ? &l_Origin : nullptr,
                                 l_Case.m_Authorization ? &l_Authorization : nullptr, l_Case.m_IsPage),
                  l_Case.m_Expected);
    }
}

// The last three fields are compared only when m_Valid is true; in refused rows they are fillers.
struct tListenCase {
    const char* m_Text;
    bool m_Valid;
    const char* m_Address;
    uint16_t m_Port;
    bool m_Loopback;
};

TEST(ServeAccess, ListenAddresses)
{
    // An empty host, as in ":0", becomes 127.0.0.1. The port has to fit 16 bits, so 65536 is the
    // first one too large. An IPv6 address needs brackets, as "::1:8080" does not show where the
    // port begins. The name localhost is refused here, although the policy takes it as a Host on
    // 127.0.0.1.
    const tListenCase kCases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080, true},
        {":0", true, "127.0.0.1", 0, true},
        {"127.1.2.3:80", true, "127.1.2.3", 80, true},
        {"0.0.0.0:8080", true, "0.0.0.0", 8080, false},
        {"[::1]:8080", true, "::1", 8080, true},
        {"[::]:8080", true, "::", 8080, false},
        {"localhost:8080", false, "", 0, false},
        {"127.0.0.1", false, "", 0, false},
        {"127.0.0.1:65536", false, "", 0, false},
        {"127.0.0.1:-1", false, "", 0, false},
        {"256.0.0.1:80", false, "", 0, false},
        {"::1:8080", false, "", 0, false},
    };
    for (const tListenCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Text);
        // Fresh for each row, so that an address or error left by an earlier row cannot satisfy
        // the checks.
        tListenAddress l_Address;
        std::string l_Error;
        EXPECT_EQ(parseListenAddress(l_Case.m_Text, l_Address, l_Error), l_Case.m_Valid);
        if (l_Case.m_Valid) {
            EXPECT_EQ(l_Address.m_Address, l_Case.m_Address);
            EXPECT_EQ(l_Address.m_Port, l_Case.m_Port);
            EXPECT_EQ(isLoopback(l_Address), l_Case.m_Loopback);
        } else {
            EXPECT_FALSE(l_Error.empty());
        }
    }
}

TEST(ServeAccess, MadeTokensAreLongAndDiffer)
{
    const std::string l_First = makeToken();
    const std::string l_Second = makeToken();
    // The length is checked as well as the digits, because an empty token would pass the search
    // for foreign characters. 32 hexadecimal digits hold at most 128 bits.
    EXPECT_EQ(l_First.size(), 32u);
    EXPECT_EQ(l_First.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(l_First, l_Second);
}

} // namespace
} // namespace nPxiTrig_1_0
