// Reading and rendering the trigger-line matrix. pxitrig tool.
#include "tools/pxitrig/cLineMatrix.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

namespace {

// Takes a snapshot of the trigger lines of some buses and renders it as a text table or a JSON
// tree. read() queries the library line by line and marks the lines that the stored settings
// mention; each row of cells belongs to the bus at the same index in m_Buses. The renderers use
// that snapshot without querying the lines again, but list the stored settings from their own
// argument, so it should be the object given to read() for marks and list to agree. A failed query
// stays in its cell, and does not stop the others.
const char kRowHeader[] = "bus\\line";

std::string lineName(int32_t a_Bus, int32_t a_Line)
{
    return std::to_string(a_Bus) + "." + std::to_string(a_Line);
}

std::string cellText(const tLineCell& a_Cell)
{
    std::string l_Text = a_Cell.m_Stored ? "*" : "";
    if (a_Cell.m_Code < 0) {
        return l_Text + "?";
    }
    if (a_Cell.m_State == 0) {
        return l_Text + "-";
    }
    l_Text += cLineMatrix::displayLabel(a_Cell.m_Owner);
    if (a_Cell.m_State == 2) {
        l_Text += "<" + lineName(a_Cell.m_SourceBus, a_Cell.m_SourceLine);
    }
    return l_Text;
}

// The width is a minimum: longer text is written whole, and width 0 adds no blanks.
void pad(std::ostringstream& a_Out, const std::string& a_Text, size_t a_Width)
{
    a_Out << a_Text;
    for (size_t l_Column = a_Text.size(); l_Column < a_Width; ++l_Column) {
        a_Out << ' ';
    }
}

const char* stateName(int32_t a_State)
{
    switch (a_State) {
    case 0:
        return "free";
    case 1:
        return "reserved";
    case 2:
        return "driven";
    default:
        return "unknown";
    }
}

} // namespace

std::string cLineMatrix::displayLabel(const std::string& a_Label)
{
    // Quotes make an empty label visible and keep a label with blanks together as one cell in a
    // table whose columns are parted by spaces.
    if (a_Label.empty() || a_Label.find_first_of(" \t") != std::string::npos) {
        return "\"" + a_Label + "\"";
    }
    return a_Label;
}

// Replaces the whole earlier snapshot. Rows follow the order of a_Buses, and an empty list leaves
// no rows.
void cLineMatrix::read(const cTriggerLibrary& a_Library, uint32_t a_Handle, const std::vector<int32_t>& a_Buses,
                       const cStoredSettings& a_Stored)
{
    m_Buses = a_Buses;
    m_Rows.assign(a_Buses.size(), std::vector<tLineCell>());
    for (size_t l_Row = 0; l_Row < a_Buses.size(); ++l_Row) {
        for (int32_t l_Line = 0; l_Line < kLinesPerBus; ++l_Line) {
            tLineCell l_Cell;
            // The cell is kept even when the query fails, so its fields get defined values before
            // the call.
            l_Cell.m_State = 0;
            l_Cell.m_SourceBus = -1;
            l_Cell.m_SourceLine = -1;
            char l_Label[256];
            l_Label[0] = '\0';
            l_Cell.m_Code = a_Library.GetLineInformation(a_Handle, a_Buses[l_Row], l_Line, &l_Cell.m_State,
                                                         &l_Cell.m_SourceBus, &l_Cell.m_SourceLine, l_Label);
            // Ends the text inside the buffer whatever the call wrote, so the string assignment
            // below cannot run past it.
            l_Label[sizeof(l_Label) - 1] = '\0';
            l_Cell.m_Owner = l_Label;
            // A stored route marks only its destination line; its source line gets no mark from
            // it.
            l_Cell.m_Stored = a_Stored.reservationOf(a_Buses[l_Row], l_Line) != nullptr ||
                              a_Stored.routeInto(a_Buses[l_Row], l_Line) != nullptr;
            m_Rows[l_Row].push_back(l_Cell);
        }
    }
}

// Goes through the buses in the order read and their lines upwards. Only negative codes count as
// errors, so 0 means that no query failed, and a positive code is passed over.
int32_t cLineMatrix::firstError() const
{
    for (const std::vector<tLineCell>& l_Row : m_Rows) {
        for (const tLineCell& l_Cell : l_Row) {
            if (l_Cell.m_Code < 0) {
                return l_Cell.m_Code;
            }
        }
    }
    return 0;
}

std::string cLineMatrix::renderText(const tChassisInfo& a_Chassis, const cStoredSettings& a_Stored) const
{
    // All cells are rendered before anything is printed, because a column's width depends on every
    // row. Each starts at 1 to hold a one-digit column number; cells "-", "*-" and "scope" widen
    // theirs to 5.
    std::vector<size_t> l_Widths(kLinesPerBus, 1);
    std::vector<std::vector<std::string>> l_Texts;
    for (const std::vector<tLineCell>& l_Row : m_Rows) {
        std::vector<std::string> l_RowTexts;
        for (int32_t l_Line = 0; l_Line < kLinesPerBus; ++l_Line) {
            l_RowTexts.push_back(cellText(l_Row[l_Line]));
            l_Widths[l_Line] = std::max(l_Widths[l_Line], l_RowTexts.back().size());
        }
        l_Texts.push_back(l_RowTexts);
    }
    const size_t l_HeaderWidth = std::strlen(kRowHeader);

    std::ostringstream l_Out;
    l_Out << "chassis " << a_Chassis.m_Number << "  " << a_Chassis.m_Key << "\n";
    std::ostringstream l_Line;
    l_Line << kRowHeader;
    for (int32_t l_Column = 0; l_Column < kLinesPerBus; ++l_Column) {
        l_Line << "  ";
        // The last column gets width 0, so lines do not end in padding; the rows below do the
        // same.
        pad(l_Line, std::to_string(l_Column), l_Column + 1 < kLinesPerBus ? l_Widths[l_Column] : 0);
    }
    l_Out << l_Line.str() << "\n";
    for (size_t l_Row = 0; l_Row < l_Texts.size(); ++l_Row) {
        std::ostringstream l_RowLine;
        const std::string l_Bus = std::to_string(m_Buses[l_Row]);
        // Right-aligns the bus number under the eight-character header: bus 3 gets seven blanks
        // before it. The size test keeps the unsigned subtraction from wrapping when the number is
        // longer than the header.
        pad(l_RowLine, std::string(l_HeaderWidth > l_Bus.size() ? l_HeaderWidth - l_Bus.size() : 0, ' ') + l_Bus,
            l_HeaderWidth);
        for (int32_t l_Column = 0; l_Column < kLinesPerBus; ++l_Column) {
            l_RowLine << "  ";
            pad(l_RowLine, l_Texts[l_Row][l_Column], l_Column + 1 < kLinesPerBus ? l_Widths[l_Column] : 0);
        }
        l_Out << l_RowLine.str() << "\n";
    }
    l_Out << "(- free; LABEL reserved; LABEL<B.L driven from B.L; * stored for the next boot)\n";
    if (a_Stored.reservations().empty() && a_Stored.routes().empty()) {
        l_Out << "stored for the next boot: nothing\n";
    } else {
        l_Out << "stored for the next boot:\n";
        for (const tStoredReservationRecord& l_Record : a_Stored.reservations()) {
            l_Out << "  reservation " << lineName(l_Record.m_Bus, l_Record.m_Line) << " for "
                  << displayLabel(l_Record.m_Label) << "\n";
        }
        for (const tStoredRouteRecord& l_Record : a_Stored.routes()) {
            l_Out << "  route " << lineName(l_Record.m_SourceBus, l_Record.m_SourceLine) << " -> "
                  << lineName(l_Record.m_DestinationBus, l_Record.m_DestinationLine) << "\n";
        }
    }
    // Printed in addition to the list above, so an empty list together with this line does not
    // mean that nothing is stored.
    if (!a_Stored.problem().empty()) {
        l_Out << "stored settings unreadable: " << a_Stored.problem() << "\n";
    }
    return l_Out.str();
}

// The caller owns the returned tree and has to release it with cJSON_Delete or attach it to
// another one.
cJSON* cLineMatrix::renderJson(const tChassisInfo& a_Chassis, const cStoredSettings& a_Stored) const
{
    cJSON* l_pRoot = newResult("show");
    cJSON* l_pChassis = cJSON_AddObjectToObject(l_pRoot, "chassis");
    cJSON_AddNumberToObject(l_pChassis, "number", a_Chassis.m_Number);
    cJSON_AddStringToObject(l_pChassis, "key", a_Chassis.m_Key.c_str());
    cJSON_AddBoolToObject(l_pChassis, "forwarded", a_Chassis.m_IsMakers ? 0 : 1);
    cJSON* l_pBuses = cJSON_AddArrayToObject(l_pRoot, "buses");
    for (size_t l_Row = 0; l_Row < m_Rows.size(); ++l_Row) {
        // Unlike the cJSON_Add...ToObject helpers, which attach what they create, this object
        // belongs to no tree until cJSON_AddItemToArray hands it over at the end of the loop.
        cJSON* l_pBus = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pBus, "bus", m_Buses[l_Row]);
        cJSON* l_pLines = cJSON_AddArrayToObject(l_pBus, "lines");
        for (int32_t l_Line = 0; l_Line < kLinesPerBus; ++l_Line) {
            const tLineCell& l_Cell = m_Rows[l_Row][l_Line];
            cJSON* l_pLine = cJSON_CreateObject();
            cJSON_AddNumberToObject(l_pLine, "bus", m_Buses[l_Row]);
            cJSON_AddNumberToObject(l_pLine, "line", l_Line);
            // A failed line carries its code in place of owner and source, so consumers have to
            // check the state before reading those.
            if (l_Cell.m_Code < 0) {
                cJSON_AddStringToObject(l_pLine, "state", "error");
                cJSON_AddNumberToObject(l_pLine, "code", l_Cell.m_Code);
            } else {
                cJSON_AddStringToObject(l_pLine, "state", stateName(l_Cell.m_State));
                if (l_Cell.m_State != 0) {
                    // The label goes out raw, without the quotes of displayLabel(), since cJSON
                    // does its own escaping.
                    cJSON_AddStringToObject(l_pLine, "owner", l_Cell.m_Owner.c_str());
                }
                if (l_Cell.m_State == 2) {
                    cJSON_AddItemToObject(l_pLine, "source", linePoint(l_Cell.m_SourceBus, l_Cell.m_SourceLine));
                }
            }
            // Written only when true; a missing "stored" means false.
            if (l_Cell.m_Stored) {
                cJSON_AddBoolToObject(l_pLine, "stored", 1);
            }
            cJSON_AddItemToArray(l_pLines, l_pLine);
        }
        cJSON_AddItemToArray(l_pBuses, l_pBus);
    }
    cJSON* l_pStored = cJSON_AddObjectToObject(l_pRoot, "stored");
    cJSON_AddStringToObject(l_pStored, "file", cStoredSettings::kSystemPath);
    // Both arrays are present even when empty, whereas "problem" appears only when there is one.
    cJSON* l_pReservations = cJSON_AddArrayToObject(l_pStored, "reservations");
    for (const tStoredReservationRecord& l_Record : a_Stored.reservations()) {
        cJSON* l_pRecord = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pRecord, "owner", l_Record.m_Label.c_str());
        cJSON_AddNumberToObject(l_pRecord, "bus", l_Record.m_Bus);
        cJSON_AddNumberToObject(l_pRecord, "line", l_Record.m_Line);
        cJSON_AddItemToArray(l_pReservations, l_pRecord);
    }
    cJSON* l_pRoutes = cJSON_AddArrayToObject(l_pStored, "routes");
    for (const tStoredRouteRecord& l_Record : a_Stored.routes()) {
        cJSON* l_pRecord = cJSON_CreateObject();
        cJSON_AddItemToObject(l_pRecord, "source", linePoint(l_Record.m_SourceBus, l_Record.m_SourceLine));
        cJSON_AddItemToObject(l_pRecord, "destination",
                              linePoint(l_Record.m_DestinationBus, l_Record.m_DestinationLine));
        cJSON_AddNumberToObject(l_pRecord, "mode", l_Record.m_Mode);
        cJSON_AddItemToArray(l_pRoutes, l_pRecord);
    }
    if (!a_Stored.problem().empty()) {
        cJSON_AddStringToObject(l_pStored, "problem", a_Stored.problem().c_str());
    }
    return l_pRoot;
}

} // namespace nPxiTrig_1_0
