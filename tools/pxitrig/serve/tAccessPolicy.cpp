// The Host, Origin and token rules of pxitrig serve. pxitrig tool.
#include "tools/pxitrig/serve/tAccessPolicy.h"

#include <algorithm>
#include <random>

namespace nPxiTrig_1_0 {

namespace {

// Compares the whole text whatever the first difference, so that the time
// taken does not tell how much of a guessed token was right.
bool sameSecret(const std::string& a_Left, const std::string& a_Right)
{
    unsigned char l_Difference = a_Left.size() == a_Right.size() ? 0 : 1;
    for (size_t l_Index = 0; l_Index < a_Left.size(); ++l_Index) {
        const unsigned char l_Other = l_Index < a_Right.size() ? static_cast<unsigned char>(a_Right[l_Index]) : 0;
        l_Difference |= static_cast<unsigned char>(static_cast<unsigned char>(a_Left[l_Index]) ^ l_Other);
    }
    return l_Difference == 0;
}

std::string lowerCase(std::string a_Text)
{
    std::transform(a_Text.begin(), a_Text.end(), a_Text.begin(),
                   [](unsigned char a_Char) { return static_cast<char>(a_Char >= 'A' && a_Char <= 'Z' ? a_Char + 32 : a_Char); });
    return a_Text;
}

} // namespace

tAccessPolicy::tAccessPolicy(const tListenAddress& a_Address, uint16_t a_Port, const std::string& a_Token)
    : m_AnyAddress(isWildcard(a_Address)), m_Port(a_Port), m_Token(a_Token)
{
    if (!m_AnyAddress) {
        m_Hosts.push_back(hostText(a_Address.m_Address, a_Address.m_IsV6, a_Port));
    }
    if (isLoopback(a_Address) || m_AnyAddress) {
        m_Hosts.push_back("localhost:" + std::to_string(a_Port));
    }
}

bool tAccessPolicy::namesServer(const std::string& a_Host) const
{
    const std::string l_Host = lowerCase(a_Host);
    if (std::find(m_Hosts.begin(), m_Hosts.end(), l_Host) != m_Hosts.end()) {
        return true;
    }
    if (!m_AnyAddress) {
        return false;
    }
    // Bound to every interface: any address literal of this machine with
    // the port; a name (which a rebinding site controls) never.
    const std::string l_Suffix = ":" + std::to_string(m_Port);
    if (l_Host.size() <= l_Suffix.size() || l_Host.compare(l_Host.size() - l_Suffix.size(), l_Suffix.size(), l_Suffix) != 0) {
        return false;
    }
    const std::string l_Address = l_Host.substr(0, l_Host.size() - l_Suffix.size());
    if (l_Address.size() > 2 && l_Address.front() == '[' && l_Address.back() == ']') {
        return looksLikeIpv6Literal(l_Address.substr(1, l_Address.size() - 2));
    }
    return isIpv4Literal(l_Address);
}

tAccess tAccessPolicy::check(const std::string* a_pHost, const std::string* a_pOrigin,
                             const std::string* a_pAuthorization, bool a_IsPage) const
{
    if (a_pHost == nullptr || !namesServer(*a_pHost)) {
        return tAccess::kForeignHost;
    }
    // A browser names the page's site in Origin; a program may send none.
    // "null" (a sandboxed frame, a file) is a foreign site too.
    if (a_pOrigin != nullptr) {
        const std::string l_Origin = lowerCase(*a_pOrigin);
        if (l_Origin.compare(0, 7, "http://") != 0 || !namesServer(l_Origin.substr(7))) {
            return tAccess::kForeignOrigin;
        }
    }
    if (m_Token.empty() || a_IsPage) {
        return tAccess::kAllowed;
    }
    const std::string kScheme = "Bearer ";
    if (a_pAuthorization == nullptr || a_pAuthorization->compare(0, kScheme.size(), kScheme) != 0 ||
        !sameSecret(m_Token, a_pAuthorization->substr(kScheme.size()))) {
        return tAccess::kNoToken;
    }
    return tAccess::kAllowed;
}

std::string makeToken()
{
    std::random_device l_Source;
    static const char kDigits[] = "0123456789abcdef";
    std::string l_Token;
    for (int l_Index = 0; l_Index < 4; ++l_Index) {
        uint32_t l_Value = l_Source();
        for (int l_Digit = 0; l_Digit < 8; ++l_Digit) {
            l_Token += kDigits[l_Value & 15u];
            l_Value >>= 4;
        }
    }
    return l_Token;
}

} // namespace nPxiTrig_1_0
