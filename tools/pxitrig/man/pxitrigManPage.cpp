// Writes the manual page pxitrig(1) from the tool's own help texts (the
// general help and each command's help of tCommand.cpp), so that the page
// and --help cannot say different things. Run at build time:
//   pxitrig_manpage OUTPUT VERSION DOCDIR EXAMPLESDIR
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

// The installed folders the page names (absolute, as CMake installs them).
struct tInstalledFolders {
    std::string m_Doc;      // the documentation
    std::string m_Examples; // the example systems
};

// A tagged paragraph: the tag in bold, then its text.
void tagged(std::ostream& a_Out, const std::string& a_Tag, const std::string& a_Text)
{
    a_Out << ".TP\n.B \"" << escape(a_Tag) << "\"\n" << escape(a_Text) << "\n";
}

// The sections after the commands: exit status, environment, files,
// examples, see also.
void writeReference(std::ostream& a_Out, const tInstalledFolders& a_Folders)
{
    a_Out << ".SH \"EXIT STATUS\"\n";
    tagged(a_Out, "0", "success");
    tagged(a_Out, "1", "a call of the library failed (the code's constant and meaning are printed), the library "
                       "could not be loaded, or the controller disk could not be set up");
    tagged(a_Out, "2", "a usage error, or a fault of the tool's own inputs (a --sim file, a script, a --root "
                       "that is a file or a folder other users may write to); run exits with 2 when any line is a usage error, else with 1 when a call "
                       "failed on any line");
    tagged(a_Out, "3", "the demo or --sim without the simulated system's stand-ins (the package qorpxitrm-sim, "
                       "or the install component sim, is not installed)");

    a_Out << ".SH ENVIRONMENT\n";
    tagged(a_Out, "QOR_RT_ROOT", "the folder below which the library places every absolute path it uses (the "
                                 "controller disk); unset, the paths are used as given (on Linux below /). The tool "
                                 "sets it for --root and --sim.");
    tagged(a_Out, "QOR_SIM_SYSTEM", "the simulated-system file the stand-ins of the outside libraries read; set "
                                    "by the tool for --sim and a simulated --root disk.");
    tagged(a_Out, "QORPXITRM_LOG", "the file to which the library appends a line of JSON for each failed call, with "
                                   "its status record; set by --log, and otherwise by the tool to a temporary file "
                                   "of its own for the run, so that a failed start is explained.");
    tagged(a_Out, "LD_LIBRARY_PATH", "(PATH on Windows) the folders searched for libraries named by bare name: the "
                                     "PXI query library qorqpxi.dll, the vendors' trigger managers, and the trigger "
                                     "manager library when none is beside the tool; --sim puts the stand-ins' folder "
                                     "first.");
    tagged(a_Out, "TMPDIR", "(TMP or TEMP on Windows) where the temporary controller disk of --sim and demo and the "
                            "tool's own diagnostic log are made.");

    a_Out << ".SH FILES\n";
    tagged(a_Out, "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json",
           "the storage file of the settings stored for the next boot (below QOR_RT_ROOT: "
           "qor-rt/system/pxi/pxitriggers.json); the tool reads it and never writes it");
    tagged(a_Out, "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.lock",
           "the lock of the one running service of a controller disk: on Windows this lock file, open without "
           "sharing and holding the service's process id; on Linux the storage folder itself is locked (flock) "
           "and no lock file is made");
    tagged(a_Out, "/qor-rt/system/pxi/chassis/",
           "the description folder: one INI file for each kind of the maker's chassis, naming its trigger router "
           "driver in c:\\qor-rt\\system\\PXI\\drivers\\");
    tagged(a_Out, "DIR/pxitrig.lock", "the tool's own lock of a --root DIR disk, held for the whole run");
    tagged(a_Out, a_Folders.m_Examples, "the example simulated systems that --sim finds by name");

    a_Out << ".SH EXAMPLES\n"
          << "The guided demo on the simulated system:\n.PP\n.RS\n.nf\n"
          << "pxitrig demo\n.fi\n.RE\n.PP\n"
          << "A persistent reservation and route kept on a controller disk in /tmp/ctl across invocations:\n"
             ".PP\n.RS\n.nf\n"
          << escape("pxitrig --sim qor-3segment.json --root /tmp/ctl reserve 1 2.4 --label carol --persistent") << "\n"
          << escape("pxitrig --root /tmp/ctl route 1 1.4 2.4 --label carol --persistent") << "\n"
          << escape("pxitrig --root /tmp/ctl show 1") << "\n.fi\n.RE\n.PP\n"
          << "A script in one service session, its results as JSON Lines:\n.PP\n.RS\n.nf\n"
          << escape("printf 'reserve 1 2.0 --label alice\\nshow 1\\n' | pxitrig --sim qor-3segment.json run - --json")
          << "\n.fi\n.RE\n";

    a_Out << ".SH \"SEE ALSO\"\n";
    const char* const l_Documents[][2] = {
        {"README.md", "what qorpxitrm is, the demo, installing"},
        {"pxitrig.md", "the tool at length"},
        {"json-output.md", "the members of every --json document"},
        {"api.md", "the library's fifteen calls and its codes"},
        {"persistent-settings.md", "the storage file"},
        {"simulated-system.md", "the simulated-system file of --sim"},
    };
    for (const auto& l_Document : l_Documents) {
        tagged(a_Out, a_Folders.m_Doc + "/" + l_Document[0], l_Document[1]);
    }
}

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

void writePage(std::ostream& a_Out, const std::string& a_Version, const tInstalledFolders& a_Folders)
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
    writeReference(a_Out, a_Folders);
}

} // namespace

int main(int a_Count, char** a_ppArguments)
{
    if (a_Count != 5) {
        std::cerr << "usage: pxitrig_manpage OUTPUT VERSION DOCDIR EXAMPLESDIR\n";
        return 2;
    }
    std::ostringstream l_Page;
    writePage(l_Page, a_ppArguments[2], tInstalledFolders{a_ppArguments[3], a_ppArguments[4]});
    std::ofstream l_File(a_ppArguments[1], std::ios::binary | std::ios::trunc);
    l_File << l_Page.str();
    l_File.close();
    if (!l_File) {
        std::cerr << "pxitrig_manpage: cannot write " << a_ppArguments[1] << "\n";
        return 1;
    }
    return 0;
}
