// Writes the manual page pxitrig(1) from the tool's own help texts (the
// general help and each command's help of tCommand.cpp), so that the page
// and --help cannot say different things. Run at build time:
//   pxitrig_manpage OUTPUT VERSION
#include <cstddef>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pxitrig/tCommand.h"

namespace {

using namespace nPxiTrig_1_0;

// Text for roff: backslashes and minus signs escaped, a leading control
// character neutralised.
std::string escape(const std::string& a_Text)
{
    std::string l_Out;
    for (const char l_Char : a_Text) {
        if (l_Char == '\\') {
            l_Out += "\\e";
        } else if (l_Char == '-') {
            l_Out += "\\-";
        } else {
            l_Out += l_Char;
        }
    }
    if (!l_Out.empty() && (l_Out[0] == '.' || l_Out[0] == '\'')) {
        l_Out.insert(0, "\\&");
    }
    return l_Out;
}

std::vector<std::string> splitLines(const std::string& a_Text)
{
    std::vector<std::string> l_Lines;
    std::istringstream l_Stream(a_Text);
    std::string l_Line;
    while (std::getline(l_Stream, l_Line)) {
        l_Lines.push_back(l_Line);
    }
    return l_Lines;
}

size_t indentOf(const std::string& a_Line)
{
    const size_t l_First = a_Line.find_first_not_of(' ');
    return l_First == std::string::npos ? a_Line.size() : l_First;
}

std::string upper(std::string a_Text)
{
    for (char& l_Char : a_Text) {
        if (l_Char >= 'a' && l_Char <= 'z') {
            l_Char = static_cast<char>(l_Char - 'a' + 'A');
        }
    }
    return a_Text;
}

// Converts help text: "heading:" lines that open a paragraph become section
// headings (or bold sub-headings inside a command), "  TERM  description" lines tagged
// paragraphs with their deeper-indented continuation lines, other lines
// filled text, blank lines paragraph breaks.
class tConverter {
public:
    tConverter(std::ostream& a_Out, bool a_TopLevel)
        : m_Out(a_Out), m_TopLevel(a_TopLevel), m_Paragraph(true), m_InList(false)
    {
    }

    void line(const std::string& a_Line)
    {
        if (a_Line.find_first_not_of(' ') == std::string::npos) {
            m_Paragraph = true;
            return;
        }
        const size_t l_Indent = indentOf(a_Line);
        const std::string l_Text = a_Line.substr(l_Indent);
        // A heading opens a paragraph: "options:" after a blank line.
        if (l_Indent == 0 && l_Text.back() == ':' && m_Paragraph) {
            if (m_TopLevel) {
                m_Out << ".SH \"" << escape(upper(l_Text.substr(0, l_Text.size() - 1))) << "\"\n";
            } else {
                m_Out << ".PP\n.B \"" << escape(l_Text) << "\"\n";
            }
            m_Paragraph = false;
            m_InList = false;
            return;
        }
        if (l_Indent > 0) {
            const size_t l_Gap = l_Text.find("  ");
            if (l_Indent <= 2 && l_Gap != std::string::npos) {
                const std::string l_Term = l_Text.substr(0, l_Gap);
                const std::string l_Rest = l_Text.substr(indentOf(l_Text.substr(l_Gap)) + l_Gap);
                m_Out << ".TP\n.B \"" << escape(l_Term) << "\"\n" << escape(l_Rest) << "\n";
            } else if (l_Indent <= 2) {
                m_Out << ".TP\n.B \"" << escape(l_Text) << "\"\n";
            } else {
                m_Out << escape(l_Text) << "\n";
            }
            m_Paragraph = false;
            m_InList = true;
            return;
        }
        // An unindented line after a tagged paragraph starts a new paragraph.
        if (m_Paragraph || m_InList) {
            m_Out << ".PP\n";
        }
        m_Out << escape(l_Text) << "\n";
        m_Paragraph = false;
        m_InList = false;
    }

private:
    std::ostream& m_Out;
    bool m_TopLevel;
    bool m_Paragraph; // a blank line came before
    bool m_InList;    // the last line was part of a tagged paragraph
};

// Each command's own help, as sub-sections.
void writeCommands(std::ostream& a_Out)
{
    size_t l_Count = 0;
    const auto* l_pCommands = commandTable(l_Count);
    for (size_t l_Command = 0; l_Command < l_Count; ++l_Command) {
        const std::vector<std::string> l_Help = splitLines(commandHelp(l_pCommands[l_Command]));
        a_Out << ".SS \"pxitrig " << escape(l_pCommands[l_Command].m_pSynopsis) << "\"\n";
        tConverter l_Sub(a_Out, false);
        for (size_t l_Part = 0; l_Part < l_Help.size(); ++l_Part) {
            // The usage line is the sub-section's heading.
            if (!(l_Part == 0 && l_Help[0].compare(0, 7, "usage: ") == 0)) {
                l_Sub.line(l_Help[l_Part]);
            }
        }
    }
}

void writePage(std::ostream& a_Out, const std::string& a_Version)
{
    a_Out << ".\\\" Generated from the help texts of pxitrig (tools/pxitrig/tCommand.cpp); do not edit.\n"
          << ".TH PXITRIG 1 \"\" \"qorpxitrm " << escape(a_Version) << "\" \"User Commands\"\n"
          << ".nh\n"
          << ".SH NAME\n"
          << "pxitrig \\- show and change the trigger lines of PXI chassis through the qorpxitrm trigger manager\n";

    const std::vector<std::string> l_General = splitLines(generalHelp());
    tConverter l_Converter(a_Out, true);
    bool l_SeenCommands = false;   // the list of commands has begun
    bool l_CommandsWritten = false;
    for (const std::string& l_Line : l_General) {
        if (l_Line.compare(0, 7, "usage: ") == 0) {
            a_Out << ".SH SYNOPSIS\n" << escape(l_Line.substr(7)) << "\n.SH DESCRIPTION\n";
            continue;
        }
        const bool l_Heading = indentOf(l_Line) == 0 && !l_Line.empty() && l_Line.back() == ':';
        if (l_Heading && l_SeenCommands && !l_CommandsWritten) {
            writeCommands(a_Out);
            l_CommandsWritten = true;
        }
        l_SeenCommands = l_SeenCommands || l_Line == "commands:";
        l_Converter.line(l_Line);
    }
    if (!l_CommandsWritten) {
        a_Out << ".SH COMMANDS\n";
        writeCommands(a_Out);
    }
    a_Out << ".SH \"SEE ALSO\"\n"
          << "The library's calls and codes: docs/api.md; stored settings: docs/persistent-settings.md; "
             "the simulated system: docs/simulated-system.md (installed in the documentation folder of "
             "qorpxitrm).\n";
}

} // namespace

int main(int a_Count, char** a_ppArguments)
{
    if (a_Count != 3) {
        std::cerr << "usage: pxitrig_manpage OUTPUT VERSION\n";
        return 2;
    }
    std::ostringstream l_Page;
    writePage(l_Page, a_ppArguments[2]);
    std::ofstream l_File(a_ppArguments[1], std::ios::binary | std::ios::trunc);
    l_File << l_Page.str();
    l_File.close();
    if (!l_File) {
        std::cerr << "pxitrig_manpage: cannot write " << a_ppArguments[1] << "\n";
        return 1;
    }
    return 0;
}
