// The command table with its help texts, the option parser and the word
// splitting of script lines. pxitrig tool.
#include "tools/pxitrig/tCommand.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "sim/qorsimdisk/QorSimDisk.h"

namespace nPxiTrig_1_0 {

// Holds one table of commands and derives from it both the help texts and the checks of a
// command's words, so that the two agree on names and argument counts. A script line passes
// through splitLine to become words; parseCommand then finds the entry of the first word and sorts
// the rest into options and arguments. An option that the entry does not take ends in an error,
// with a guess from nearestOption where one is close enough. parseInteger and parseLine read the
// numbers, checking their form and 32-bit range but not whether a bus, line or mode exists.
const char* const kDefaultLabel = "pxitrig";

namespace {

// commandHelp joins these fragments without adding anything between them, so each must end with a
// newline.
const char kClientOptions[] =
    "  --label LABEL   the client label to open the chassis with (default\n"
    "                  \"pxitrig\"); reservations and routes belong to it\n"
    "  --persistent    open the chassis with the extension open and option 1:\n"
    "                  the request is also stored for the next boot\n";

const char kModeOption[] = "  --mode 0|1      the route mode of the extension call\n";
const char kJsonOption[] =
    "  --json          the result as JSON on the standard output, each failure\n"
    "                  or note as a JSON object on one line of the standard error\n";

// The order of the rows is the order of the general help. generalHelp cuts a synopsis at its first
// " [--", so the options have to come after the arguments. commandHelp capitalises the summary and
// adds a full stop, so a summary is written without either; the details are printed as they stand.
// The two numbers after the option bits are the fewest and the most arguments, the chassis
// included: unroute takes 2 or 3, a chassis and a destination with or without a source.
const tCommandEntry g_Commands[] = {
    {"chassis", "chassis [--json]", "list the present chassis",
     "Lists every chassis that the PXI query library reports: its number, its\n"
     "chassis key, manufacturer, model and trigger buses, and whether the maker's\n"
     "trigger manager drives it or forwards its requests to another vendor's.\n",
     kOptionJson, 0, 0, true},
    {"show", "show CHASSIS [--json]", "show the trigger-line matrix of a chassis",
     "Shows one row per trigger bus segment and one column per line 0 to 7, as\n"
     "PXISA_ChassisTrig_GetLineInformation reports them:\n"
     "  -            free\n"
     "  LABEL        reserved by the client LABEL\n"
     "  LABEL<B.L    reserved by LABEL and driven from line L of bus B\n"
     "  *            before a cell: a reservation or a route of this line is\n"
     "               stored for the next boot (C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json,\n"
     "               which the tool only reads)\n"
     "Only the first source of a line with two mode-1 sources is reported.\n",
     kOptionJson, 1, 1, true},
    {"reserve", "reserve CHASSIS BUS.LINE... [--label LABEL] [--persistent] [--json]", "reserve trigger lines",
     "Reserves the lines for the client: one line with\n"
     "PXISA_ChassisTrig_SetReservation, several together (all or none) with\n"
     "PXISA_ChassisTrig_SetReservationMultiple.\n",
     kOptionLabel | kOptionPersistent | kOptionJson, 2, 64, true},
    {"release", "release CHASSIS BUS.LINE... [--label LABEL] [--persistent] [--json]", "release trigger lines",
     "Releases the client's reservations of the lines, one after the other\n"
     "(PXISA_ChassisTrig_SetReservation with 0); stops at the first refusal.\n"
     "A line still driven by a route cannot be released.\n",
     kOptionLabel | kOptionPersistent | kOptionJson, 2, 64, true},
    {"route", "route CHASSIS SOURCE DESTINATION [--mode 0|1] [--label LABEL] [--persistent] [--json]",
     "drive a line from a line of another bus",
     "Drives the DESTINATION line (BUS.LINE, reserved by the client) from the\n"
     "SOURCE line on another bus segment of the same chassis. Without --mode the\n"
     "standard PXISA_ChassisTrig_SetRoute is called; with --mode the extension\n"
     "QORPXI_ChassisTrig_SetRoute with that route mode: 1 lets the destination\n"
     "take a second source that also uses mode 1. A persistent route needs a\n"
     "persistent reservation of its destination and always has mode 0.\n",
     kOptionLabel | kOptionPersistent | kOptionMode | kOptionJson, 3, 3, true},
    {"unroute", "unroute CHASSIS [SOURCE] DESTINATION [--label LABEL] [--persistent] [--json]", "remove a route",
     "With the destination alone, removes whatever drives it\n"
     "(PXISA_ChassisTrig_ClearRoute); with an explicit source, removes only the\n"
     "route from that source (QORPXI_ChassisTrig_ClearRoute). A persistent\n"
     "handle clears a route only by its destination.\n",
     kOptionLabel | kOptionPersistent | kOptionJson, 2, 3, true},
    {"clear", "clear CHASSIS [--label LABEL] [--persistent] [--json]", "clear every route and reservation of a client",
     "Removes every route and reservation that the client holds on the chassis\n"
     "(PXISA_ChassisTrig_ClearAllRoutesAndReservations). With --persistent the\n"
     "chassis' stored settings are cleared too, whichever client stored them.\n",
     kOptionLabel | kOptionPersistent | kOptionJson, 1, 1, true},
    {"run", "run FILE|- [--json]", "run a script of commands in one service session",
     "Runs the commands of FILE, or of the standard input for -, one per line\n"
     "('#' at the start of a word starts a comment, quotes group words), in one\n"
     "process: the service stays initialised from the first line to the last,\n"
     "so reservations and routes that are not persistent live across lines.\n"
     "Each line is echoed with '> ' before its output. The line 'reboot'\n"
     "finalises and initialises the service again. A failed line does not stop\n"
     "the script. Exit status: 2 when any line is a usage error (not a command\n"
     "of a script, a wrong option or argument, an unclosed quote), else 1 when\n"
     "a call of the library failed on any line, else 0. With --json each line\n"
     "prints one JSON object on one line instead of its echo and output: the\n"
     "script's name, the line number, the command, its exit status and code,\n"
     "its result and its failure (JSON Lines).\n"
     "FILE is a regular file of at most 1 MiB (1048576 bytes), the standard\n"
     "input at most as much; a line has at most 4096 bytes, a longer one is a\n"
     "usage error with its number.\n",
     kOptionJson, 1, 1, false},
    {"reboot", "reboot [--json]", "finalise and initialise the service again",
     "Finalises the service (every handle and every setting that is not stored\n"
     "is gone) and initialises it again, which re-applies the stored settings.\n"
     "On the simulated system the stand-ins are loaded afresh as well. Stored\n"
     "settings of another vendor's chassis are re-applied by a background task\n"
     "30 seconds later; until then that chassis is busy, and a command there\n"
     "waits for it (see --no-wait).\n",
     kOptionJson, 0, 0, true},
    {"serve", "serve [--listen ADDRESS:PORT] [--token-file FILE]", "serve the trigger lines as a web page",
     "Keeps the service initialised and serves a web page and a JSON interface\n"
     "(under /api/) until Ctrl-C or SIGTERM, then finalises the service. The page\n"
     "shows the present chassis, their segments with the slots on each, every\n"
     "line (free, reserved, driven, stored for the next boot) and every route,\n"
     "and reserves, releases, routes, unroutes, clears and reboots as a client\n"
     "label chosen on it. It prints the address to open.\n"
     "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080; ':0'\n"
     "                  takes a free port of 127.0.0.1). Any address other than\n"
     "                  loopback needs an access token.\n"
     "  --token-file FILE  the access token is the first line of FILE; every\n"
     "                  request but the page itself needs it. Without it, a\n"
     "                  server on another address than loopback makes a random\n"
     "                  token and prints it once.\n"
     "A busy chassis is shown as busy instead of being waited for.\n",
     kOptionServe, 0, 0, false},
    {"demo", "demo [--sim FILE]", "a guided session on the simulated PXI system",
     "Runs a short guided session, printing each command, its output and the\n"
     "matrix before and after: reservations by two clients and a refusal, a\n"
     "route and a mode-1 second source, a persistent route, a reboot that\n"
     "re-applies it, and a route on another vendor's chassis. Without --sim it\n"
     "uses the built-in default system (examples/pxitrig-demo.json) on a\n"
     "temporary controller disk.\n",
     0, 0, 0, false},
    {"codes", "codes [--json]", "list the result codes of the library",
     "Lists every result code of the public header: value, constant and meaning.\n", kOptionJson, 0, 0, true},
    {"help", "help [COMMAND]", "show this help, or a command's", "Shows the general help, or a command's help.\n", 0,
     0, 1, true},
};

bool takesOption(const tCommandEntry& a_Entry, unsigned a_Option)
{
    return (a_Entry.m_Options & a_Option) != 0;
}

// Splits "--name=value" into its parts; a_rHasValue tells whether '=' was there.
std::string optionName(const std::string& a_Word, std::string& a_rValue, bool& a_rHasValue)
{
    // The first '=' splits, so a value may contain more of them: --label=a=b gives --label and
    // a=b. Short options are not split, and --label= counts as having a value, an empty one.
    // Without a split a_rValue is left as it was.
    const size_t l_Equal = a_Word.find('=');
    a_rHasValue = a_Word.compare(0, 2, "--") == 0 && l_Equal != std::string::npos;
    if (!a_rHasValue) {
        return a_Word;
    }
    a_rValue = a_Word.substr(l_Equal + 1);
    return a_Word.substr(0, l_Equal);
}

// The global options, each with its value's name (empty for a flag).
const char* const kGlobalOptions[] = {"--sim", "--root", "--library", "--log", "--no-wait", "--json", "--version",
                                      "--help"};

// Letters added, dropped, changed or two neighbours swapped (the optimal
// string alignment distance).
size_t editDistance(const std::string& a_From, const std::string& a_To)
{
    // Cell [row][column] is the distance between the first row letters of a_From and the first
    // column letters of a_To, so the last cell is the answer. The first column and the first row
    // are the cost of dropping or adding every letter, and the loops below rely on them being
    // filled.
    std::vector<std::vector<size_t>> l_Table(a_From.size() + 1, std::vector<size_t>(a_To.size() + 1, 0));
    for (size_t l_Row = 0; l_Row <= a_From.size(); ++l_Row) {
        l_Table[l_Row][0] = l_Row;
    }
    for (size_t l_Column = 0; l_Column <= a_To.size(); ++l_Column) {
        l_Table[0][l_Column] = l_Column;
    }
    for (size_t l_Row = 1; l_Row <= a_From.size(); ++l_Row) {
        for (size_t l_Column = 1; l_Column <= a_To.size(); ++l_Column) {
            const size_t l_Change = a_From[l_Row - 1] == a_To[l_Column - 1] ? 0 : 1;
            // The three ways to get here: drop a letter of a_From, add a letter of a_To, or pair
            // the two letters, which is free when they are equal.
            size_t l_Best = std::min({l_Table[l_Row - 1][l_Column] + 1, l_Table[l_Row][l_Column - 1] + 1,
                                      l_Table[l_Row - 1][l_Column - 1] + l_Change});
            if (l_Row > 1 && l_Column > 1 && a_From[l_Row - 1] == a_To[l_Column - 2] &&
                a_From[l_Row - 2] == a_To[l_Column - 1]) {
                // A swap goes back two rows and two columns. For --mdoe against --mode the cell
                // after the swapped letters takes 0 + 1 from the cell of "--m", where two changes
                // would cost 2.
                l_Best = std::min(l_Best, l_Table[l_Row - 2][l_Column - 2] + 1);
            }
            l_Table[l_Row][l_Column] = l_Best;
        }
    }
    return l_Table[a_From.size()][a_To.size()];
}

// The options a command takes, the global ones included.
std::vector<std::string> optionsOf(const tCommandEntry& a_Entry)
{
    // --json is already among the global options, so kOptionJson needs no check of its own here.
    std::vector<std::string> l_Options(std::begin(kGlobalOptions), std::end(kGlobalOptions));
    if (takesOption(a_Entry, kOptionLabel)) {
        l_Options.push_back("--label");
    }
    if (takesOption(a_Entry, kOptionPersistent)) {
        l_Options.push_back("--persistent");
    }
    if (takesOption(a_Entry, kOptionMode)) {
        l_Options.push_back("--mode");
    }
    return l_Options;
}

} // namespace

std::string nearestOption(const std::string& a_Word, const std::vector<std::string>& a_Candidates)
{
    std::string l_Best;
    // Starting at 3 lets through distances of 1 and 2 only. The strict comparison below keeps the
    // earlier candidate on a tie, so the order of a_Candidates matters.
    size_t l_BestDistance = 3;
    for (const std::string& l_Candidate : a_Candidates) {
        // For --sim the rest has 3 letters: distance 1 passes (2 < 3) and distance 2 does not (4 <
        // 3 is false). Distance 0 is skipped because suggesting the very word just refused would
        // help nobody. The subtraction is unsigned, so a candidate must have at least its two
        // dashes.
        const size_t l_Distance = editDistance(a_Word, l_Candidate);
        // "--" is common to all: a guess must share more than half of the rest.
        if (l_Distance > 0 && l_Distance < l_BestDistance && 2 * l_Distance < l_Candidate.size() - 2) {
            l_Best = l_Candidate;
            l_BestDistance = l_Distance;
        }
    }
    return l_Best;
}

std::string unknownGlobalOption(const std::string& a_Word)
{
    // Only the global options are candidates, as no command entry is given here whose own options
    // could be added.
    const std::string l_Nearest =
        nearestOption(a_Word, std::vector<std::string>(std::begin(kGlobalOptions), std::end(kGlobalOptions)));
    return "unknown option " + a_Word + (l_Nearest.empty() ? std::string() : "; did you mean " + l_Nearest + "?");
}

const tCommandEntry* commandTable(size_t& a_rCount)
{
    a_rCount = sizeof(g_Commands) / sizeof(g_Commands[0]);
    return g_Commands;
}

const tCommandEntry* findCommandEntry(const std::string& a_Name)
{
    // The match is exact, case included. The entry returned belongs to the static table, so a
    // tCommand can keep the pointer without owning it.
    for (const tCommandEntry& l_Entry : g_Commands) {
        if (a_Name == l_Entry.m_pName) {
            return &l_Entry;
        }
    }
    return nullptr;
}

std::string generalHelp()
{
    std::ostringstream l_Help;
    l_Help << "usage: pxitrig [--sim FILE] [--root DIR] [--library NAME] [--log FILE] [--no-wait] [--json] COMMAND [ARGUMENTS] [OPTIONS]\n"
              "\n"
              "Shows and changes the trigger lines of the PXI chassis through the trigger\n"
              "manager library, loaded at run time as a host service loads it.\n"
              "\n"
              "commands:\n";
    // Two passes are needed: the column of the summaries depends on the longest shortened
    // synopsis, which is known only after all rows have been seen.
    std::vector<std::string> l_Synopses;
    size_t l_Width = 0;
    for (const tCommandEntry& l_Entry : g_Commands) {
        std::string l_Synopsis = l_Entry.m_pSynopsis;
        // Searching for " [--" and not for " [" keeps optional arguments: unroute stays "unroute
        // CHASSIS [SOURCE] DESTINATION" and loses only its options.
        const size_t l_Option = l_Synopsis.find(" [--");
        if (l_Option != std::string::npos) {
            l_Synopsis.erase(l_Option);
        }
        l_Width = std::max(l_Width, l_Synopsis.size());
        l_Synopses.push_back(l_Synopsis);
    }
    // l_Synopses has one element per table row in the same order, so one index serves both. With
    // the longest synopsis at 36 characters, "chassis" is followed by 36 + 2 - 7 = 31 spaces. The
    // width is never below a synopsis, so the unsigned subtraction cannot wrap.
    for (size_t l_Index = 0; l_Index < l_Synopses.size(); ++l_Index) {
        l_Help << "  " << l_Synopses[l_Index] << std::string(l_Width + 2 - l_Synopses[l_Index].size(), ' ')
               << g_Commands[l_Index].m_pSummary << '\n';
    }
    // The size limit inside this text is shifted by 20 bits to turn bytes into MiB, dropping any
    // fraction. Its parentheses are required: without them the shift would be applied to the
    // stream.
    l_Help << "\n"
              "global options (before or after the command):\n"
              "  --sim FILE      run on the simulated PXI system described by FILE (a path,\n"
              "                  or the name of a file of share/qorpxitrm/examples, found\n"
              "                  beside the tool's folder in the installation or the build\n"
              "                  tree; a regular file of at most "
           << (QORSIMDISK_SYSTEM_MOST_BYTES >> 20) << " MiB): a private\n"
              "                  controller disk is built from it and the library is\n"
              "                  pointed at the stand-ins of every outside library\n"
              "  --root DIR      keep the controller disk in DIR instead of a temporary\n"
              "                  folder, so that stored settings survive between\n"
              "                  invocations; a DIR built before needs no --sim again\n"
              "  --library NAME  the trigger manager library to load (default: the one\n"
              "                  beside the tool or in its installation, else found by its\n"
              "                  file name)\n"
              "  --log FILE      have the library append a line of JSON to FILE for each\n"
              "                  call that fails (QORPXITRM_LOG), with its status record;\n"
              "                  without it the tool keeps such a log of its own for the\n"
              "                  run, so that a failed start is explained from it\n"
              "  --no-wait       refuse at once when a chassis is busy (-52003) while a\n"
              "                  background task applies its stored settings; without it\n"
              "                  the tool waits for the task (until 3 minutes after the\n"
              "                  start), with the time waited and the expected end shown\n"
              "                  on a terminal\n"
              "  --json          the command's result as JSON, failures as JSON on the\n"
              "                  standard error (see each command's help)\n"
              "  --version       the tool's version\n"
              "Without --sim (and without a simulated disk in --root) the machine's own PXI\n"
              "query library and controller disk are used.\n"
              "\n"
              "CHASSIS is a chassis number (1) or a chassis key in quotes\n"
              "(\"PXIeChassis(QC18-000123, Qor, QorChassis-18)\"). BUS.LINE names line LINE\n"
              "(0 to 7) of trigger bus BUS, for example 2.0.\n"
              "Run 'pxitrig COMMAND --help' for a command's options.\n"
              "Exit status: 0 success, 1 a call of the library failed, 2 a usage error.\n";
    return l_Help.str();
}

std::string commandHelp(const tCommandEntry& a_Entry)
{
    std::string l_Summary = a_Entry.m_pSummary;
    // Plain range arithmetic on a to z keeps the result independent of the locale; a summary
    // starting with anything else is left alone.
    if (!l_Summary.empty() && l_Summary[0] >= 'a' && l_Summary[0] <= 'z') {
        l_Summary[0] = static_cast<char>(l_Summary[0] - 'a' + 'A');
    }
    std::string l_Help =
        std::string("usage: pxitrig ") + a_Entry.m_pSynopsis + "\n\n" + l_Summary + ".\n" + a_Entry.m_pDetails;
    // Collected apart from the help so that the heading "options:" appears only when at least one
    // fragment applies.
    std::string l_Options;
    if (takesOption(a_Entry, kOptionMode)) {
        l_Options += kModeOption;
    }
    if (takesOption(a_Entry, kOptionLabel)) {
        l_Options += kClientOptions;
    }
    if (takesOption(a_Entry, kOptionJson)) {
        l_Options += kJsonOption;
    }
    if (!l_Options.empty()) {
        l_Help += "\noptions:\n" + l_Options;
    }
    // The synopsis is searched for the upper-case word, so run, which also needs an argument, does
    // not get this line.
    if (a_Entry.m_MinArguments > 0 && std::string(a_Entry.m_pSynopsis).find("CHASSIS") != std::string::npos) {
        l_Help += "\nCHASSIS is a chassis number or a chassis key.\n";
    }
    return l_Help;
}

// These are the values of a command given without options. m_HasMode keeps a missing --mode apart
// from an explicit --mode 0, since m_Mode is 0 in both cases.
tCommand::tCommand()
    : m_pEntry(nullptr), m_Label(kDefaultLabel), m_Persistent(false), m_HasMode(false), m_Mode(0), m_Json(false),
      m_Help(false)
{
}

// Goes through the words once, from left to right, and stops at the first error. On false a_rError
// is set and a_rCommand may be partly filled, so it must not be run; m_pEntry is null if the
// command itself was missing or unknown. When true comes back with m_Help set, the number of
// arguments has not been checked.
bool parseCommand(const std::vector<std::string>& a_Words, tCommand& a_rCommand, std::string& a_rError)
{
    // Starting from a fresh command keeps options of an earlier parse into the same object from
    // leaking into this one.
    a_rCommand = tCommand();
    if (a_Words.empty()) {
        a_rError = "no command given";
        return false;
    }
    const tCommandEntry* l_pEntry = findCommandEntry(a_Words[0]);
    if (l_pEntry == nullptr) {
        a_rError = "unknown command '" + a_Words[0] + "'";
        return false;
    }
    a_rCommand.m_pEntry = l_pEntry;
    a_rCommand.m_Text = a_Words[0];
    bool l_OptionsEnded = false;
    for (size_t l_Index = 1; l_Index < a_Words.size(); ++l_Index) {
        const std::string& l_Word = a_Words[l_Index];
        a_rCommand.m_Text += ' ';
        // m_Text is rebuilt from the words, so the quotes that splitLine or a shell removed are
        // put back around words with a space.
        a_rCommand.m_Text += l_Word.find(' ') != std::string::npos ? "\"" + l_Word + "\"" : l_Word;
        // A word of one '-' is the standard input of run; negative numbers
        // ("-1.0") are arguments too.
        const bool l_IsOption = !l_OptionsEnded && l_Word.size() > 1 && l_Word[0] == '-' &&
                                !(l_Word[1] >= '0' && l_Word[1] <= '9');
        if (!l_IsOption) {
            a_rCommand.m_Arguments.push_back(l_Word);
            continue;
        }
        // After "--" every word is an argument, even one that starts with a dash. The "--" itself
        // stays in m_Text but is not counted as an argument.
        if (l_Word == "--") {
            l_OptionsEnded = true;
            continue;
        }
        std::string l_Value;
        bool l_HasValue = false;
        const std::string l_Name = optionName(l_Word, l_Value, l_HasValue);
        // Decided by name alone, before asking whether this command takes the option. The value is
        // therefore consumed with its option, and "show 1 --label x" is refused because of
        // --label, not because of a stray argument x.
        const bool l_NeedsValue = l_Name == "--label" || l_Name == "-l" || l_Name == "--mode" ||
                                  l_Name == "--listen" || l_Name == "--token-file";
        if (l_NeedsValue && !l_HasValue) {
            if (l_Index + 1 >= a_Words.size()) {
                a_rError = "option " + l_Name + " needs a value";
                return false;
            }
            // The next word is taken whatever it looks like: --mode -1 reads -1, and --label
            // --json makes "--json" the label. Advancing l_Index here keeps the loop from seeing
            // the value again.
            l_Value = a_Words[++l_Index];
            a_rCommand.m_Text += ' ';
            a_rCommand.m_Text += l_Value.find(' ') != std::string::npos ? "\"" + l_Value + "\"" : l_Value;
        } else if (!l_NeedsValue && l_HasValue) {
            a_rError = "option " + l_Name + " takes no value";
            return false;
        }
        // Each branch below also asks for the option bit, so a known option that this command does
        // not take falls through to the last branch. An option given twice keeps its last value.
        if (l_Name == "--help" || l_Name == "-h") {
            a_rCommand.m_Help = true;
        } else if ((l_Name == "--label" || l_Name == "-l") && takesOption(*l_pEntry, kOptionLabel)) {
            a_rCommand.m_Label = l_Value;
        } else if ((l_Name == "--persistent" || l_Name == "-p") && takesOption(*l_pEntry, kOptionPersistent)) {
            a_rCommand.m_Persistent = true;
        } else if (l_Name == "--mode" && takesOption(*l_pEntry, kOptionMode)) {
            // Any 32-bit number passes here, --mode 7 included; only text that is not a number is
            // refused.
            if (!parseInteger(l_Value, a_rCommand.m_Mode)) {
                a_rError = "--mode needs a number, not '" + l_Value + "'";
                return false;
            }
            a_rCommand.m_HasMode = true;
        } else if (l_Name == "--json" && takesOption(*l_pEntry, kOptionJson)) {
            a_rCommand.m_Json = true;
        } else if (l_Name == "--listen" && takesOption(*l_pEntry, kOptionServe)) {
            a_rCommand.m_Listen = l_Value;
        } else if (l_Name == "--token-file" && takesOption(*l_pEntry, kOptionServe)) {
            a_rCommand.m_TokenFile = l_Value;
        } else {
            // The candidates are limited to what fits this command, so a mistyped --mode is
            // suggested for route but not for reserve.
            const std::string l_Nearest = nearestOption(l_Name, optionsOf(*l_pEntry));
            a_rError = std::string(l_pEntry->m_pName) + " has no option " + l_Name +
                       (l_Nearest.empty() ? std::string() : "; did you mean " + l_Nearest + "?") +
                       " ('pxitrig " + l_pEntry->m_pName + " --help' lists its options)";
            return false;
        }
    }
    // Must come before the count of arguments, otherwise "reserve --help" would be refused for its
    // missing chassis and lines. Errors in the options have already been reported by then.
    if (a_rCommand.m_Help) {
        return true;
    }
    const size_t l_Count = a_rCommand.m_Arguments.size();
    if (l_Count < l_pEntry->m_MinArguments || l_Count > l_pEntry->m_MaxArguments) {
        a_rError = std::string("wrong number of arguments; usage: pxitrig ") + l_pEntry->m_pSynopsis;
        return false;
    }
    return true;
}

// A small state machine over the characters: l_Quote holds the quote that is open, or NUL, and
// l_InWord tells whether a word has begun. An empty line or one with only a comment gives true and
// no words, which parseCommand would refuse with "no command given", so a caller has to look at
// a_rWords first.
bool splitLine(const std::string& a_Line, std::vector<std::string>& a_rWords, std::string& a_rError)
{
    a_rWords.clear();
    std::string l_Word;
    bool l_InWord = false;
    char l_Quote = '\0';
    for (const char l_Char : a_Line) {
        // Inside quotes only the same quote character is special. Blanks, '#' and the other kind
        // of quote are taken literally, and there is no escape character, so backslashes of a path
        // stay as they are.
        if (l_Quote != '\0') {
            if (l_Char == l_Quote) {
                l_Quote = '\0';
            } else {
                l_Word += l_Char;
            }
        } else if (l_Char == '"' || l_Char == '\'') {
            l_Quote = l_Char;
            // A quote begins a word even if nothing follows in it, so \"\" gives one empty word.
            // It does not end a word already begun either: a\"b c\"d becomes the single word ab
            // cd.
            l_InWord = true;
        } else if (l_Char == '#' && !l_InWord) {
            // Only at the start of a word: "team#2" is a label, not a comment.
            break;
        } else if (l_Char == ' ' || l_Char == '\t' || l_Char == '\r' || l_Char == '\n') {
            // l_InWord is tested instead of l_Word being non-empty, so that an empty quoted word
            // is kept while a run of blanks adds nothing.
            if (l_InWord) {
                a_rWords.push_back(l_Word);
                l_Word.clear();
                l_InWord = false;
            }
        } else {
            l_Word += l_Char;
            l_InWord = true;
        }
    }
    // The words finished before the open quote are still in a_rWords, so the result false has to
    // be checked before they are used.
    if (l_Quote != '\0') {
        a_rError = "unclosed quote";
        return false;
    }
    // A word that reaches the end of the line has met no blank to store it.
    if (l_InWord) {
        a_rWords.push_back(l_Word);
    }
    return true;
}

// Reads a whole decimal number with an optional sign; leading zeros are allowed, blanks and
// trailing characters are not. a_rValue is written only on success, so a default in it survives a
// refusal.
bool parseInteger(const std::string& a_Text, int32_t& a_rValue)
{
    // Eleven characters are just enough for -2147483648. The limit also keeps the value far inside
    // the range of long long, so std::strtoll cannot overflow.
    if (a_Text.empty() || a_Text.size() > 11) {
        return false;
    }
    const size_t l_Start = a_Text[0] == '-' || a_Text[0] == '+' ? 1 : 0;
    // A sign alone is refused here. The digit check has to come first, because std::strtoll would
    // skip leading blanks and stop quietly at the first wrong character.
    if (l_Start == a_Text.size() || a_Text.find_first_not_of("0123456789", l_Start) != std::string::npos) {
        return false;
    }
    const long long l_Value = std::strtoll(a_Text.c_str(), nullptr, 10);
    if (l_Value < -2147483647LL - 1 || l_Value > 2147483647LL) {
        return false;
    }
    a_rValue = static_cast<int32_t>(l_Value);
    return true;
}

bool parseLine(const std::string& a_Text, int32_t& a_rBus, int32_t& a_rLine)
{
    const size_t l_Dot = a_Text.find('.');
    return l_Dot != std::string::npos && parseInteger(a_Text.substr(0, l_Dot), a_rBus) &&
           parseInteger(a_Text.substr(l_Dot + 1), a_rLine);
}

} // namespace nPxiTrig_1_0
