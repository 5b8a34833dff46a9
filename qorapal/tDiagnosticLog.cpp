// The opt-in diagnostic log's file, texts and event lines. Platform layer.
#include "qorapal/tDiagnosticLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qorapal/tFileSystem.h"
#include "qorapal/tTime.h"

namespace nQORAPAL000 {

namespace {

const char kLogVariable[] = "QORPXITRM_LOG";

// An event's detail: long enough for a stored record and its cause.
const size_t kMaxDetail = 4096;

} // namespace

const char* diagnosticLogPath() noexcept
{
    const char* const l_pPath = std::getenv(kLogVariable);
    return (l_pPath != nullptr && l_pPath[0] != '\0') ? l_pPath : nullptr;
}

void appendJsonString(std::string& a_rOut, const char* a_pText, size_t a_Limit)
{
    a_rOut += '"';
    size_t l_Length = std::strlen(a_pText);
    const bool l_Cut = l_Length > a_Limit;
    if (l_Cut) {
        l_Length = a_Limit;
    }
    for (size_t l_Index = 0; l_Index < l_Length; ++l_Index) {
        const unsigned char l_Char = static_cast<unsigned char>(a_pText[l_Index]);
        switch (l_Char) {
        case '"': a_rOut += "\\\""; break;
        case '\\': a_rOut += "\\\\"; break;
        case '\b': a_rOut += "\\b"; break;
        case '\f': a_rOut += "\\f"; break;
        case '\n': a_rOut += "\\n"; break;
        case '\r': a_rOut += "\\r"; break;
        case '\t': a_rOut += "\\t"; break;
        default:
            if (l_Char < 0x20 || l_Char == 0x7F) {
                char l_Escape[8];
                std::snprintf(l_Escape, sizeof(l_Escape), "\\u%04x", l_Char);
                a_rOut += l_Escape;
            } else {
                a_rOut += static_cast<char>(l_Char);
            }
        }
    }
    if (l_Cut) {
        a_rOut += "...";
    }
    a_rOut += '"';
}

// By the civil-from-days calculation, so that no time zone or locale is
// involved.
std::string isoTime(int64_t a_Milliseconds)
{
    int64_t l_Seconds = a_Milliseconds / 1000;
    int64_t l_Millis = a_Milliseconds % 1000;
    if (l_Millis < 0) {
        l_Millis += 1000;
        --l_Seconds;
    }
    int64_t l_Days = l_Seconds / 86400;
    int64_t l_OfDay = l_Seconds % 86400;
    if (l_OfDay < 0) {
        l_OfDay += 86400;
        --l_Days;
    }
    const int64_t l_Shifted = l_Days + 719468;
    const int64_t l_Era = (l_Shifted >= 0 ? l_Shifted : l_Shifted - 146096) / 146097;
    const int64_t l_DayOfEra = l_Shifted - l_Era * 146097;
    const int64_t l_YearOfEra = (l_DayOfEra - l_DayOfEra / 1460 + l_DayOfEra / 36524 - l_DayOfEra / 146096) / 365;
    const int64_t l_DayOfYear = l_DayOfEra - (365 * l_YearOfEra + l_YearOfEra / 4 - l_YearOfEra / 100);
    const int64_t l_MonthIndex = (5 * l_DayOfYear + 2) / 153;
    const int64_t l_Day = l_DayOfYear - (153 * l_MonthIndex + 2) / 5 + 1;
    const int64_t l_Month = l_MonthIndex < 10 ? l_MonthIndex + 3 : l_MonthIndex - 9;
    const int64_t l_Year = l_YearOfEra + l_Era * 400 + (l_Month <= 2 ? 1 : 0);
    char l_Text[160];
    std::snprintf(l_Text, sizeof(l_Text), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(l_Year), static_cast<long long>(l_Month), static_cast<long long>(l_Day),
                  static_cast<long long>(l_OfDay / 3600), static_cast<long long>(l_OfDay / 60 % 60),
                  static_cast<long long>(l_OfDay % 60), static_cast<long long>(l_Millis));
    return l_Text;
}

void appendDiagnosticLine(const std::string& a_Line) noexcept
{
    const char* const l_pPath = diagnosticLogPath();
    if (l_pPath != nullptr) {
        (void)appendLineBounded(l_pPath, a_Line, kMaxDiagnosticLogSize);
    }
}

void logDiagnosticEvent(const char* a_pEvent, const std::string& a_Detail) noexcept
{
    if (diagnosticLogPath() == nullptr) {
        return;
    }
    try {
        std::string l_Line = "{\"time\":\"" + isoTime(static_cast<int64_t>(wallClockMilliseconds())) + "\",\"event\":";
        appendJsonString(l_Line, a_pEvent != nullptr ? a_pEvent : "", kMaxDetail);
        l_Line += ",\"detail\":";
        appendJsonString(l_Line, a_Detail.c_str(), kMaxDetail);
        l_Line += "}\n";
        appendDiagnosticLine(l_Line);
    } catch (...) {
        // Memory ran out: the line is dropped.
    }
}

} // namespace nQORAPAL000
