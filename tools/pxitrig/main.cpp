// pxitrig: the command-line tool over the trigger manager library. Splits
// the global options from the command, sets up the controller disk (the
// simulated one, or the machine's), loads the library by name, and runs the
// service for the command (commands/), a script or the demo. pxitrig tool.
#include <cjson/cJSON.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "qorapal/tConsole.h"
#include "qorapal/tFileLock.h"
#include "qorapal/tFolderAccess.h"
#include "tools/pxitrig/cDemo.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/cTriggerService.h"
#include "tools/pxitrig/commands/tCommandRunners.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tDemoSystem.h"
#include "tools/pxitrig/tEnvironment.h"
#include "tools/pxitrig/tExplanationTable.h"
#include "tools/pxitrig/tInstallLayout.h"
#include "tools/pxitrig/tInterruption.h"
#include "tools/pxitrig/tJsonOutput.h"
#include "tools/pxitrig/tLibraryFiles.h"

namespace nPxiTrig_1_0 {

namespace {

namespace fs = std::filesystem;

struct tGlobalOptions {
    tGlobalOptions() : m_HasSim(false), m_NoWait(false), m_Json(false), m_Version(false) {}
    bool m_HasSim;
    std::string m_Sim;     // --sim FILE
    std::string m_Root;    // --root DIR
    std::string m_Library; // --library NAME
    std::string m_Log;     // --log FILE
    bool m_NoWait;         // --no-wait
    bool m_Json;           // --json
    bool m_Version;        // --version
};

// Set once the options are known: failures are then JSON on the error stream.
bool g_JsonErrors = false;

void printError(const char* a_pKind, const std::string& a_Text)
{
    if (g_JsonErrors) {
        cJSON* const l_pError = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pError, "kind", a_pKind);
        cJSON_AddStringToObject(l_pError, "message", a_Text.c_str());
        cJSON* const l_pLine = newStreamLine("error", l_pError);
        std::cerr << printJson(l_pLine, false) << "\n";
        cJSON_Delete(l_pLine);
    } else {
        std::cerr << "pxitrig: " << a_Text << "\n";
    }
}

void printNote(const std::string& a_Text)
{
    if (g_JsonErrors) {
        cJSON* const l_pLine = newStreamLine("note", cJSON_CreateString(a_Text.c_str()));
        std::cerr << printJson(l_pLine, false) << "\n";
        cJSON_Delete(l_pLine);
    } else {
        std::cerr << "pxitrig: note: " << a_Text << "\n";
    }
}

int usageError(const std::string& a_Text)
{
    printError("usage", a_Text);
    if (!g_JsonErrors) {
        std::cerr << "Run 'pxitrig --help' for the commands and options.\n";
    }
    return kExitUsage;
}

// A fault of the tool's own inputs (a file given to it): no usage hint,
// the file and the cause are the message.
int inputError(const std::string& a_Text)
{
    printError("input", a_Text);
    return kExitUsage;
}

// Takes the global options out of the arguments, wherever they stand before
// a "--"; the other words are the command's.
bool splitArguments(int a_Count, char** a_ppArguments, tGlobalOptions& a_rOptions,
                    std::vector<std::string>& a_rWords, std::string& a_rError)
{
    bool l_Ended = false;
    for (int l_Index = 1; l_Index < a_Count; ++l_Index) {
        const std::string l_Word = a_ppArguments[l_Index];
        if (l_Ended) {
            a_rWords.push_back(l_Word);
            continue;
        }
        if (l_Word == "--") {
            l_Ended = true;
            a_rWords.push_back(l_Word);
            continue;
        }
        if (l_Word == "--no-wait" || l_Word == "--json" || l_Word == "--version") {
            bool& l_rFlag = l_Word == "--no-wait" ? a_rOptions.m_NoWait
                            : l_Word == "--json"  ? a_rOptions.m_Json
                                                  : a_rOptions.m_Version;
            l_rFlag = true;
            continue;
        }
        std::string* l_pTarget = nullptr;
        std::string l_Name = l_Word;
        const size_t l_Equal = l_Word.find('=');
        if (l_Word.compare(0, 2, "--") == 0 && l_Equal != std::string::npos) {
            l_Name = l_Word.substr(0, l_Equal);
        }
        if (l_Name == "--sim") {
            l_pTarget = &a_rOptions.m_Sim;
            a_rOptions.m_HasSim = true;
        } else if (l_Name == "--root") {
            l_pTarget = &a_rOptions.m_Root;
        } else if (l_Name == "--library") {
            l_pTarget = &a_rOptions.m_Library;
        } else if (l_Name == "--log") {
            l_pTarget = &a_rOptions.m_Log;
        } else {
            a_rWords.push_back(l_Word);
            continue;
        }
        if (l_Equal != std::string::npos && l_Name != l_Word) {
            *l_pTarget = l_Word.substr(l_Equal + 1);
        } else if (l_Index + 1 < a_Count) {
            *l_pTarget = a_ppArguments[++l_Index];
        } else {
            a_rError = "option " + l_Name + " needs a value";
            return false;
        }
        if (l_pTarget->empty()) {
            a_rError = "option " + l_Name + " needs a value";
            return false;
        }
    }
    return true;
}

// The system file given with --sim: a path, or a file of the example
// systems' folder (share/qorpxitrm/examples of the installation or of the
// build tree), read (a regular file within the disk library's limit) and
// checked by the disk library. False with where it looked, or why the file
// found cannot be used.
bool readSystem(const cSimulatedDisk& a_Disk, const std::string& a_Name, const std::string& a_Examples,
                std::string& a_rText, std::string& a_rError)
{
    std::error_code l_Error;
    const bool l_Bare = fs::path(a_Name).parent_path().empty();
    fs::path l_Found;
    if (fs::is_directory(a_Name, l_Error)) {
        a_rError = "--sim " + a_Name + ": a folder, not a simulated system file";
        return false;
    } else if (fs::exists(fs::symlink_status(a_Name, l_Error))) {
        l_Found = a_Name;
    } else if (l_Bare && fs::exists(fs::path(a_Examples) / a_Name, l_Error)) {
        l_Found = fs::path(a_Examples) / a_Name;
    } else {
        a_rError = "--sim " + a_Name + ": no such simulated system file; looked for " + a_Name +
                   " from the current folder" +
                   (l_Bare ? " and in the example systems' folder " + a_Examples : std::string());
        return false;
    }
    std::string l_Cause;
    if (!a_Disk.readSystem(l_Found.string(), a_rText, l_Cause)) {
        a_rError = "--sim " + l_Cause;
        return false;
    }
    return true;
}

// The loader's failure detail in words: which file, and why the system did
// not load it.
std::string loadFailure(const std::string& a_Name, const std::string& a_Detail)
{
    std::string l_Reason = "the system cannot load it";
    cJSON* l_pDetail = cJSON_Parse(a_Detail.c_str());
    const cJSON* l_pCode =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(l_pDetail, "internal_error"), "code");
    const cJSON* l_pDebug = cJSON_GetObjectItemCaseSensitive(l_pDetail, "qordynlib_debug");
    const cJSON* l_pSymbol = cJSON_GetObjectItemCaseSensitive(l_pDebug, "qordynlib_symbol");
    const int l_Code = cJSON_IsNumber(l_pCode) ? l_pCode->valueint : 0;
    std::error_code l_Error;
    const bool l_HasFolder = !fs::path(a_Name).parent_path().empty();
    if (l_Code == 127 || cJSON_IsString(l_pSymbol)) {
        l_Reason = "it is not the trigger manager library: it lacks the exported call " +
                   std::string(cJSON_IsString(l_pSymbol) ? l_pSymbol->valuestring : "of the library");
    } else if (l_HasFolder && !fs::exists(a_Name, l_Error)) {
        l_Reason = "no such file";
    } else if (l_HasFolder && fs::is_directory(a_Name, l_Error)) {
        l_Reason = "a folder, not a library";
    } else if (l_HasFolder && nLibraryFiles::libraryTruncated(a_Name)) {
        l_Reason = "it is truncated: the file ends before the parts its headers place in it (an interrupted "
                   "copy or a full disk)";
    } else if (l_HasFolder) {
        l_Reason = "the system cannot load it: not a library for this system, or a library it needs is missing";
    } else {
        l_Reason = "the system finds no loadable library of that name in its search path";
    }
    cJSON_Delete(l_pDetail);
    // 126 (not found, or a library it needs is missing), 127 (an entry
    // point missing) and 193 (not a library for this system) are said in
    // words above; another code is given as it stands.
    const bool l_Told = l_Code == 0 || l_Code == 126 || l_Code == 127 || l_Code == 193;
    return "cannot load the trigger manager library " + a_Name + ": " + l_Reason +
           (l_Told ? std::string() : " (system code " + std::to_string(l_Code) + ")");
}

// On Windows the library's description folder "/qor-rt/system/pxi/" has no
// drive letter: without QOR_RT_ROOT it is the folder on the current drive.
// When that drive holds none, the maker's chassis have no description (their
// routes answer -2 and stored routes are not applied): say so before the
// service starts.
void warnWithoutDescriptionFolder()
{
#if defined(_WIN32)
    const char* l_pRoot = std::getenv("QOR_RT_ROOT");
    std::error_code l_Error;
    if ((l_pRoot != nullptr && l_pRoot[0] != '\0') || fs::is_directory("/qor-rt/system/pxi/", l_Error)) {
        return;
    }
    const std::string l_Drive = fs::current_path(l_Error).root_name().string();
    std::cerr << "pxitrig: warning: the current drive" << (l_Drive.empty() ? std::string() : " " + l_Drive)
              << " holds no description folder \\qor-rt\\system\\pxi\\; the library looks for it on the "
                 "current drive, so the maker's chassis have no description there (start pxitrig from the "
                 "controller's system drive)\n";
#endif
}

// A diagnostic log of the tool's own in a fresh temporary folder, so that a
// failed start is explained from the library's status record also when the
// user gave no --log; removed when it goes.
class tOwnLog {
public:
    tOwnLog() = default;
    ~tOwnLog()
    {
        std::error_code l_Error;
        if (!m_Folder.empty()) {
            fs::remove_all(m_Folder, l_Error);
        }
    }
    tOwnLog(const tOwnLog&) = delete;
    tOwnLog& operator=(const tOwnLog&) = delete;

    // The log's path, or empty when no folder could be made.
    std::string create()
    {
        std::error_code l_Error;
        const fs::path l_Temp = fs::temp_directory_path(l_Error);
        if (l_Error) {
            return std::string();
        }
        std::random_device l_Random;
        for (int l_Attempt = 0; l_Attempt < 100 && m_Folder.empty(); ++l_Attempt) {
            std::ostringstream l_Name;
            l_Name << "pxitrig-log-" << std::hex << l_Random() << l_Random();
            // create_directory fails for a name already taken (a link
            // planted there included), so the folder is the tool's own.
            if (fs::create_directory(l_Temp / l_Name.str(), l_Error)) {
                m_Folder = l_Temp / l_Name.str();
            }
        }
        return m_Folder.empty() ? std::string() : (m_Folder / "library.log").make_preferred().string();
    }

private:
    fs::path m_Folder;
};

// The --root folder of a simulated disk, made when missing. Nobody but the
// user may write there (another could plant a link where the tool writes):
// a new folder is closed to the others whatever the process' mask, an
// existing one that others may write to is refused.
bool prepareRootFolder(const std::string& a_Root, std::string& a_rError)
{
    std::error_code l_FsError;
    const std::string l_Folder = fs::absolute(a_Root, l_FsError).make_preferred().string();
    if (!fs::exists(l_Folder, l_FsError)) {
        fs::create_directories(l_Folder, l_FsError);
        nQORAPAL000::closeFolderToOthers(l_Folder.c_str());
    }
    bool l_Open = false;
    if (!nQORAPAL000::isFolderOpenToOthers(l_Folder.c_str(), l_Open)) {
        a_rError = "--root " + a_Root + ": cannot make or examine the folder";
        return false;
    }
    if (l_Open) {
        a_rError = "--root " + a_Root +
                   ": other users may write to this folder (it belongs to another user, or its group or others "
                   "have write permission), so they could plant links where the tool writes the disk; use a "
                   "folder of your own, or take the others' write permission from it (chmod go-w)";
        return false;
    }
    return true;
}

// The invocation parsed: the global options and the command.
struct tInvocation {
    tGlobalOptions m_Options;
    tCommand m_Command;
    std::string m_Name; // the command's name
};

// Parses the words; false with the exit status when the invocation ends
// here (--version, help without a command, a usage error).
bool parseInvocation(int a_Count, char** a_ppArguments, tInvocation& a_rInvocation, int& a_rExit)
{
    std::vector<std::string> l_Words;
    std::string l_Error;
    tGlobalOptions& l_Options = a_rInvocation.m_Options;
    if (!splitArguments(a_Count, a_ppArguments, l_Options, l_Words, l_Error)) {
        a_rExit = usageError(l_Error);
        return false;
    }
    g_JsonErrors = l_Options.m_Json;
    if (l_Options.m_Version) {
        std::cout << "pxitrig " << PXITRIG_VERSION << "\n";
        a_rExit = kExitSuccess;
        return false;
    }
    if (l_Words.empty()) {
        if (g_JsonErrors) {
            a_rExit = usageError("no command given");
            return false;
        }
        std::cerr << generalHelp();
        a_rExit = kExitUsage;
        return false;
    }
    if (l_Words[0] == "--help" || l_Words[0] == "-h") {
        std::cout << generalHelp();
        a_rExit = kExitSuccess;
        return false;
    }
    if (l_Words[0].size() > 1 && l_Words[0][0] == '-' && findCommandEntry(l_Words[0]) == nullptr) {
        a_rExit = usageError(unknownGlobalOption(l_Words[0]));
        return false;
    }
    tCommand& l_Command = a_rInvocation.m_Command;
    if (!parseCommand(l_Words, l_Command, l_Error)) {
        a_rExit = usageError(l_Error);
        return false;
    }
    a_rInvocation.m_Name = l_Command.m_pEntry->m_pName;
    if (l_Options.m_Json && !l_Command.m_Help) {
        if ((l_Command.m_pEntry->m_Options & kOptionJson) == 0) {
            a_rExit = usageError(a_rInvocation.m_Name + " has no option --json");
            return false;
        }
        l_Command.m_Json = true;
    }
    g_JsonErrors = l_Command.m_Json;
    if (!l_Options.m_Root.empty()) {
        std::error_code l_FsError;
        if (fs::exists(l_Options.m_Root, l_FsError) && !fs::is_directory(l_Options.m_Root, l_FsError)) {
            a_rExit = inputError("--root " + l_Options.m_Root +
                                 ": a file, not a folder; a controller disk is a folder (a new one is made "
                                 "when it does not exist)");
            return false;
        }
    }
    return true;
}

// Loads the library by a path of the host (nothing may place it below a
// controller disk): --library, else the one beside the tool, else by name.
bool loadLibrary(const tGlobalOptions& a_Options, const tToolFolders& a_Folders, cTriggerLibrary& a_rLibrary)
{
    std::string l_Name = a_Options.m_Library;
    if (l_Name.empty()) {
        std::error_code l_FsError;
        const fs::path l_Beside = fs::path(a_Folders.m_Library) / cTriggerLibrary::kFileName;
        l_Name = fs::is_regular_file(l_Beside, l_FsError) ? l_Beside.string() : cTriggerLibrary::kFileName;
    }
    const tHostPathScope l_HostPaths;
    std::string l_Error;
    if (!a_rLibrary.load(l_Name, l_Error)) {
        printError("library", loadFailure(l_Name, l_Error));
        return false;
    }
    return true;
}

// Sets up the controller disk: the simulated one built (and locked for the
// run when it is a --root folder), or QOR_RT_ROOT for the machine's own.
// False with the failure printed and a_rExit the tool's exit status.
bool prepareDisk(const tInvocation& a_Invocation, const std::string& a_System, bool a_Simulated,
                 const tToolFolders& a_Folders, nQORAPAL000::tFileLock& a_rDiskLock, cSimulatedDisk& a_rDisk,
                 int& a_rExit)
{
    a_rExit = kExitCallFailed;
    const tGlobalOptions& l_Options = a_Invocation.m_Options;
    std::error_code l_FsError;
    if (!a_Simulated) {
        if (!l_Options.m_Root.empty()) {
            const std::string l_Root = fs::absolute(l_Options.m_Root, l_FsError).make_preferred().string();
            setEnvironment("QOR_RT_ROOT", l_Root.c_str());
        }
        warnWithoutDescriptionFolder();
        return true;
    }
    // A simulated disk in a folder of the user's is built (and rebuilt) by
    // each invocation: one at a time, for the whole run, so that no
    // invocation builds a disk another one is using or building. The lock
    // file is the tool's first write there: the folder must be the user's
    // own before it.
    std::string l_Error;
    if (!l_Options.m_Root.empty()) {
        if (!prepareRootFolder(l_Options.m_Root, l_Error)) {
            a_rExit = inputError(l_Error);
            return false;
        }
        const std::string l_LockPath =
            (fs::absolute(l_Options.m_Root, l_FsError) / "pxitrig.lock").make_preferred().string();
        const tHostPathScope l_HostPaths;
        if (a_rDiskLock.acquire(l_LockPath.c_str()) == nQORAPAL000::tFileLock::kHeldElsewhere) {
            const tRule* const l_pHeld = cExplanationTable::builtIn().find("disk-held");
            printError("disk", (l_pHeld != nullptr ? l_pHeld->m_Text : std::string("the disk is held")) + " (" +
                                   l_Options.m_Root + ")");
            return false;
        }
    }
    bool l_Rebuilt = false;
    if (!a_rDisk.build(l_Options.m_Root, a_System, a_Folders.m_StandIns, l_Rebuilt, l_Error) ||
        !a_rDisk.attach(l_Error)) {
        printError("disk", l_Error);
        return false;
    }
    if (l_Rebuilt) {
        printNote("the controller disk " + l_Options.m_Root +
                  " was built from another simulated system; its system description, chassis description "
                  "files, router drivers and stand-ins are replaced by those of " +
                  l_Options.m_Sim +
                  "; its stored settings (C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json) and every other file "
                  "on it stay");
    }
    return true;
}

// Starts the service on the prepared disk, carries out the command, the
// script or the demo, and stops the service.
int runSession(const tInvocation& a_Invocation, const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk,
               std::ifstream& a_ScriptFile, const std::string& a_SystemName)
{
    const tGlobalOptions& l_Options = a_Invocation.m_Options;
    const tCommand& l_Command = a_Invocation.m_Command;
    const bool l_Demo = a_Invocation.m_Name == "demo";
    std::ostream& l_Errors = l_Demo ? std::cout : std::cerr;
    cTriggerService l_Service(a_Library, a_pDisk, std::cout, l_Errors);
    l_Service.setWaitWhenBusy(!l_Options.m_NoWait);
    if (!l_Demo) {
        l_Service.setTerminalColumns(nQORAPAL000::terminalColumns(nQORAPAL000::kStandardError));
    }
    // The library appends a line for each failed call to the file
    // QORPXITRM_LOG names (a path of the host, made absolute); without
    // --log the tool keeps one of its own for the run, so that a failed
    // start is explained all the same.
    tOwnLog l_OwnLog;
    std::error_code l_FsError;
    const std::string l_Log = !l_Options.m_Log.empty()
                                  ? fs::absolute(l_Options.m_Log, l_FsError).make_preferred().string()
                                  : l_OwnLog.create();
    if (!l_Log.empty()) {
        setEnvironment("QORPXITRM_LOG", l_Log.c_str());
        l_Service.setLogPath(l_Log);
    }
    l_Service.setJson(l_Command.m_Json);
    int32_t l_Code = 0;
    if (!l_Service.start(l_Code)) {
        if (a_pDisk == nullptr) {
            printNote("without --sim the machine's own PXI query library (qorqpxi.dll) "
                      "and controller disk are used; 'pxitrig --sim pxitrig-demo.json ...' runs on the "
                      "simulated system");
        }
        return kExitCallFailed;
    }
    int l_Exit = kExitSuccess;
    if (l_Demo) {
        cDemo l_Session(l_Service, std::cout);
        l_Exit = l_Session.run(a_SystemName, a_pDisk->isTemporary() ? "a temporary folder, removed at the end"
                                                                    : a_pDisk->root());
    } else if (a_Invocation.m_Name == "run") {
        const bool l_StandardInput = l_Command.m_Arguments[0] == "-";
        l_Exit = l_Service.runScript(l_StandardInput ? std::cin : a_ScriptFile,
                                     l_StandardInput ? std::string("<stdin>") : l_Command.m_Arguments[0])
                     .m_Exit;
    } else {
        l_Exit = l_Service.execute(l_Command).m_Exit;
    }
    l_Service.stop();
    std::cout.flush();
    return l_Exit;
}

int runTool(int a_Count, char** a_ppArguments)
{
    tInvocation l_Invocation;
    int l_Exit = kExitSuccess;
    if (!parseInvocation(a_Count, a_ppArguments, l_Invocation, l_Exit)) {
        return l_Exit;
    }
    const tGlobalOptions& l_Options = l_Invocation.m_Options;
    const tCommand& l_Command = l_Invocation.m_Command;
    const std::string& l_Name = l_Invocation.m_Name;
    cSimulatedDisk l_Disk;
    cTriggerLibrary l_Library;
    if (l_Command.m_Help || !needsService(l_Name)) {
        cTriggerService l_Service(l_Library, nullptr, std::cout, std::cerr);
        l_Service.setJson(l_Command.m_Json);
        return l_Service.execute(l_Command).m_Exit;
    }
    // The tool's own inputs are checked before anything is loaded or built.
    std::ifstream l_ScriptFile;
    std::string l_Error;
    if (l_Name == "run" && !openScript(l_Command.m_Arguments[0], l_ScriptFile, l_Error)) {
        return usageError(l_Error);
    }
    const bool l_Demo = l_Name == "demo";
    // The library, the stand-ins and the examples are found in the build's
    // module folder or in an installed tree.
    const tToolFolders l_Folders =
        findToolFolders(a_Count > 0 ? a_ppArguments[0] : nullptr, cTriggerLibrary::kFileName);
    // The simulated disk's library comes with the stand-ins: without them
    // neither the demo nor --sim can run, and a --root folder is taken for
    // a controller's disk.
    if (!l_Disk.loadLibrary(l_Folders.m_StandIns, l_Error) && (l_Demo || l_Options.m_HasSim)) {
        printError("install", l_Error);
        return kExitNotInstalled;
    }
    const bool l_RootIsDisk = l_Disk.hasLibrary() && l_Disk.isDisk(l_Options.m_Root);
    if (l_Demo && l_RootIsDisk) {
        return usageError("the demo needs a controller disk of its own; the --root folder already holds one");
    }
    std::string l_System;
    std::string l_SystemName;
    if (l_Options.m_HasSim) {
        if (!readSystem(l_Disk, l_Options.m_Sim, l_Folders.m_Examples, l_System, l_Error)) {
            return inputError(l_Error);
        }
        l_SystemName = l_Options.m_Sim;
    } else if (l_Demo) {
        l_System = kDemoSystem;
        l_SystemName = "the built-in default (examples/pxitrig-demo.json)";
    }
    if (!loadLibrary(l_Options, l_Folders, l_Library)) {
        return kExitCallFailed;
    }
    const bool l_Simulated = l_Options.m_HasSim || l_Demo || l_RootIsDisk;
    nQORAPAL000::tFileLock l_DiskLock;
    if (!prepareDisk(l_Invocation, l_System, l_Simulated, l_Folders, l_DiskLock, l_Disk, l_Exit)) {
        return l_Exit;
    }
    return runSession(l_Invocation, l_Library, l_Simulated ? &l_Disk : nullptr, l_ScriptFile, l_SystemName);
}
} // namespace

} // namespace nPxiTrig_1_0

int main(int a_Count, char** a_ppArguments)
{
#ifdef SIGPIPE
    // A reader that stops early ('pxitrig demo | head -1') makes writes fail
    // instead of killing the tool, which then still removes its temporary
    // controller disk.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Ctrl-C or SIGTERM ends a wait or a script at its next step; the tool
    // then stops the service and removes its temporary disk (the locals of
    // runTool) before it ends by the signal.
    nPxiTrig_1_0::noteInterruptions();
    int l_Exit = nPxiTrig_1_0::kExitCallFailed;
    try {
        l_Exit = nPxiTrig_1_0::runTool(a_Count, a_ppArguments);
    } catch (const std::exception& l_Exception) {
        nPxiTrig_1_0::printError("unexpected", std::string("unexpected failure: ") + l_Exception.what());
    } catch (...) {
        nPxiTrig_1_0::printError("unexpected", "unexpected failure");
    }
    std::cout.flush();
    nPxiTrig_1_0::endAsInterrupted();
    return l_Exit;
}
