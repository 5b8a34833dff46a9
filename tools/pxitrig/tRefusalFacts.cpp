// Gathering what a refused request shows about its cause. pxitrig tool.
#include "tools/pxitrig/tRefusalFacts.h"

#include <algorithm>

#include "qorpxitrm.h"

namespace nPxiTrig_1_0 {

namespace {

// Turns a refused request into the named facts and text fields by which the explanation table
// picks a rule and fills in its words. openRefusal and lineRefusal each start a fresh tRefusal and
// share addChassisKind for the common part; addLineState then adds to an existing one what the
// library reports of a line, which needs the request's open handle. Facts and fields are matched
// by their spelling, so a name changed here must change in the table too. A fact left unset counts
// as not holding, and a field left unset stays in the text as written.
void addChassisKind(tRefusal& a_Refusal, const tChassisRequest& a_Request)
{
    const tChassisInfo* const l_pInfo = a_Request.m_pInfo;
    // Without a present chassis both kinds are false, so a rule must not take "not the maker's" to
    // mean "a vendor's".
    a_Refusal.m_Facts.set("makersChassis", l_pInfo != nullptr && l_pInfo->m_IsMakers);
    a_Refusal.m_Facts.set("vendorChassis", l_pInfo != nullptr && !l_pInfo->m_IsMakers);
    a_Refusal.m_Facts.set("persistent", a_Request.m_Persistent);
    a_Refusal.m_Fields["chassis"] = a_Request.m_Shown;
    a_Refusal.m_Fields["name"] = a_Request.m_Name;
    // The quotes are part of the value, so an empty label still shows, as "".
    a_Refusal.m_Fields["label"] = "\"" + a_Request.m_Label + "\"";
}

} // namespace

std::string andList(const std::vector<int32_t>& a_Items)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Items.size(); ++l_Index) {
        if (l_Index > 0) {
            // The last item gets " and ", those between get a comma: for 4, 5 the second has index
            // 1, and 1 + 1 equals the size, giving "4 and 5". An empty list gives an empty text.
            l_Text += l_Index + 1 == a_Items.size() ? " and " : ", ";
        }
        l_Text += std::to_string(a_Items[l_Index]);
    }
    return l_Text;
}

std::string lineName(int32_t a_Bus, int32_t a_Line)
{
    return std::to_string(a_Bus) + "." + std::to_string(a_Line);
}

tRefusal openRefusal(const char* a_pRequest, const tChassisRequest& a_Request, const cChassisCatalog& a_Catalog)
{
    tRefusal l_Refusal;
    l_Refusal.m_Request = a_pRequest;
    addChassisKind(l_Refusal, a_Request);
    const std::string& l_Label = a_Request.m_Label;
    // Holds for exactly one space; an empty label sets labelEmpty instead, and two spaces set
    // neither.
    l_Refusal.m_Facts.set("labelOneBlank", l_Label == " ");
    // A label of exactly the maximum length is not too long; the size counts bytes, not
    // characters.
    l_Refusal.m_Facts.set("labelTooLong", l_Label.size() > static_cast<size_t>(kQorPxiTrm_ClientLabelMaxLength));
    l_Refusal.m_Facts.set("labelHasQuote", l_Label.find('"') != std::string::npos);
    l_Refusal.m_Facts.set("labelEmpty", l_Label.empty());
    l_Refusal.m_Facts.set("chassisMissing", a_Request.m_pInfo == nullptr);
    l_Refusal.m_Facts.set("nonePresent", a_Catalog.chassis().empty());
    l_Refusal.m_Fields["labelLength"] = std::to_string(l_Label.size());
    std::vector<int32_t> l_Numbers;
    for (const tChassisInfo& l_Chassis : a_Catalog.chassis()) {
        l_Numbers.push_back(static_cast<int32_t>(l_Chassis.m_Number));
    }
    l_Refusal.m_Fields["present"] = andList(l_Numbers);
    // With no chassis the verb is "are" and the list is empty; nonePresent marks that case.
    l_Refusal.m_Fields["presentVerb"] = l_Numbers.size() == 1 ? "is" : "are";
    return l_Refusal;
}

// Works from the request and the catalog's entry alone, without asking the library. a_Lines must
// be at least as long as a_Buses, whose size bounds the loops that index both.
tRefusal lineRefusal(const char* a_pRequest, const tChassisRequest& a_Request, const std::vector<int32_t>& a_Buses,
                     const std::vector<int32_t>& a_Lines)
{
    tRefusal l_Refusal;
    l_Refusal.m_Request = a_pRequest;
    addChassisKind(l_Refusal, a_Request);
    const tChassisInfo* const l_pInfo = a_Request.m_pInfo;
    if (l_pInfo != nullptr) {
        l_Refusal.m_Facts.set("singleSegment", l_pInfo->m_Buses.size() < 2);
        l_Refusal.m_Fields["buses"] = andList(l_pInfo->m_Buses);
        // The library finds the lines in the order named and stops at the
        // first the chassis lacks: its bus first, then its number.
        for (size_t l_Index = 0; l_Index < a_Buses.size(); ++l_Index) {
            const bool l_NoBus = std::find(l_pInfo->m_Buses.begin(), l_pInfo->m_Buses.end(), a_Buses[l_Index]) ==
                                 l_pInfo->m_Buses.end();
            const bool l_NoLine = a_Lines[l_Index] < 0 || a_Lines[l_Index] >= kQorPxiTrm_LinesPerBus;
            if (l_NoBus || l_NoLine) {
                // Only one fact is set even when both are wrong, and the bus wins: on a chassis
                // with buses 1 and 2, bus 3 with a negative line sets busMissing alone.
                l_Refusal.m_Facts.set(l_NoBus ? "busMissing" : "lineOutOfRange");
                l_Refusal.m_Fields["bus"] = std::to_string(a_Buses[l_Index]);
                l_Refusal.m_Fields["line"] = std::to_string(a_Lines[l_Index]);
                break;
            }
        }
    }
    // Compares neighbours only: 1.0, 2.3, 2.3 gives "2.3", while 1.0, 2.0, 1.0 sets nothing.
    for (size_t l_Index = 1; l_Index < a_Buses.size(); ++l_Index) {
        if (a_Buses[l_Index] == a_Buses[l_Index - 1] && a_Lines[l_Index] == a_Lines[l_Index - 1]) {
            l_Refusal.m_Facts.set("twiceInARow");
            l_Refusal.m_Fields["twice"] = lineName(a_Buses[l_Index], a_Lines[l_Index]);
            break;
        }
    }
    if (!a_Buses.empty()) {
        l_Refusal.m_Fields["destination"] = lineName(a_Buses.back(), a_Lines.back());
    }
    // Only a pair has a source; for other counts sameBus and the source fields stay unset, while
    // the destination is the last line named.
    if (a_Buses.size() == 2) {
        l_Refusal.m_Facts.set("sameBus", a_Buses[0] == a_Buses[1]);
        l_Refusal.m_Fields["source"] = lineName(a_Buses[0], a_Lines[0]);
        l_Refusal.m_Fields["sourceBus"] = std::to_string(a_Buses[0]);
    }
    return l_Refusal;
}

void addLineState(tRefusal& a_Refusal, const cTriggerLibrary& a_Library, const tChassisRequest& a_Request,
                  int32_t a_Bus, int32_t a_Line, const int32_t* a_pSource)
{
    int32_t l_State = 0;
    int32_t l_SourceBus = -1;
    int32_t l_SourceLine = -1;
    char l_Owner[kQorPxiTrm_ClientLabelBufferSize] = {};
    if (a_Library.GetLineInformation(a_Request.m_Chassis.handle(), a_Bus, a_Line, &l_State, &l_SourceBus,
                                     &l_SourceLine, l_Owner) != 0) {
        // Without an answer none of the line facts is set, so a rule asking for "!lineFree" holds
        // here as well.
        return;
    }
    a_Refusal.m_Facts.set("lineFree", l_State == kQorPxiTrm_LineStateNotReserved);
    // The state is tested along with the owner, so a free line never counts as the client's own,
    // whatever the label.
    a_Refusal.m_Facts.set("lineOwn", l_State != kQorPxiTrm_LineStateNotReserved && a_Request.m_Label == l_Owner);
    a_Refusal.m_Facts.set("lineDriven", l_State == kQorPxiTrm_LineStateDriven);
    if (a_pSource != nullptr) {
        // a_pSource points to two numbers, the bus and then the line; for 1 and 3 the fact holds
        // only when the line is driven from 1.3.
        a_Refusal.m_Facts.set("sourceDrives", l_State == kQorPxiTrm_LineStateDriven && l_SourceBus == a_pSource[0] &&
                                                  l_SourceLine == a_pSource[1]);
    }
}

} // namespace nPxiTrig_1_0
