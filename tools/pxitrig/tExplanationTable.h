// The table of refusal explanations (refusal-explanations.json, embedded at
// build time): for each request, the library's rules in the order the
// library checks them, each with the code it answers and the words that
// explain it. The Python package and the web page read the same file.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TEXPLANATIONTABLE_H
#define QORPXITRM_TOOLS_PXITRIG_TEXPLANATIONTABLE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace nPxiTrig_1_0 {

// What the tool found out about a refused request; a fact that is not set
// does not hold.
class tFacts {
public:
    void set(const std::string& a_Name, bool a_Holds = true);
    bool holds(const std::string& a_Name) const { return m_Holding.count(a_Name) != 0; }

private:
    std::set<std::string> m_Holding;
};

// The values put in place of {NAME} in a rule's text.
using tFields = std::map<std::string, std::string>;

struct tRule {
    std::string m_Id;                    // "route-same-bus"
    std::vector<std::string> m_Requests; // "open", "route", ...
    std::string m_Constant;              // the code's constant, "kPXISA_ErrorUnsupported"
    int32_t m_Code;                      // its value
    std::vector<std::string> m_When;     // facts, "!NAME" for one that must not hold
    std::string m_Text;                  // with {NAME} fields
    bool m_Note;                         // told as a note after the code's meaning
};

// A rule named for a refusal, and its words when they are given.
struct tExplanation {
    const tRule* m_pRule = nullptr; // the rule named, or null when none applies
    bool m_Given = false;           // the library answered the rule's code
    std::string m_Text;             // the rule's text with its fields, when given
};

class cExplanationTable {
public:
    // The table built into the tool. Requires: the embedded text is a valid
    // table (a test checks it).
    static const cExplanationTable& builtIn();

    // Reads a table in the file's format. False with the reason.
    bool parse(const std::string& a_Text, std::string& a_rError);

    // The first rule of a_Request whose facts all hold, or null.
    const tRule* choose(const std::string& a_Request, const tFacts& a_Facts) const;
    // The rule chosen for the facts, and its text only when its code is
    // a_Code: a rule of another code does not explain this answer.
    tExplanation explain(const std::string& a_Request, const tFacts& a_Facts, const tFields& a_Fields,
                         int32_t a_Code) const;
    // The rule of that id, or null.
    const tRule* find(const std::string& a_Id) const;

    const std::vector<tRule>& rules() const { return m_Rules; }
    // Every fact and field the table's header describes.
    const std::map<std::string, std::string>& facts() const { return m_Facts; }
    const std::map<std::string, std::string>& fields() const { return m_Fields; }

    // a_Text with each {NAME} replaced by the field's value; a field with
    // no value stays as written.
    static std::string format(const std::string& a_Text, const tFields& a_Fields);
    // A time in the words of the explanations: "30 s", "3 min".
    static std::string duration(uint32_t a_Milliseconds);
    // The fields every text may use whatever the request: the background
    // task's times and the longest label, from the public header.
    static tFields commonFields();

private:
    std::vector<tRule> m_Rules;
    std::map<std::string, std::string> m_Facts;
    std::map<std::string, std::string> m_Fields;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TEXPLANATIONTABLE_H
