// pxitrig: the command-line tool over the trigger manager library. Splits
// the global options from the command, sets up the controller disk (the
// simulated one, or the machine's), loads the library by name, runs the
// service for the command, a script or the demo. pxitrig tool.
#include <cjson/cJSON.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "qorapal/tFileLock.h"
#include "tools/pxitrig/cDemo.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/cTriggerService.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tDemoSystem.h"
#include "tools/pxitrig/tEnvironment.h"
#include "tools/pxitrig/tInstallLayout.h"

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
        cJSON* l_pLine = cJSON_CreateObject();
        cJSON* l_pError = cJSON_AddObjectToObject(l_pLine, "error");
        cJSON_AddStringToObject(l_pError, "kind", a_pKind);
        cJSON_AddStringToObject(l_pError, "message", a_Text.c_str());
        char* l_pText = cJSON_PrintUnformatted(l_pLine);
        std::cerr << (l_pText != nullptr ? l_pText : "{}") << "\n";
        cJSON_free(l_pText);
        cJSON_Delete(l_pLine);
    } else {
        std::cerr << "pxitrig: " << a_Text << "\n";
    }
}

void printNote(const std::string& a_Text)
{
    if (g_JsonErrors) {
        cJSON* l_pLine = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pLine, "note", a_Text.c_str());
        char* l_pText = cJSON_PrintUnformatted(l_pLine);
        std::cerr << (l_pText != nullptr ? l_pText : "{}") << "\n";
        cJSON_free(l_pText);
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

bool readText(const fs::path& a_Path, std::string& a_rText)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    if (!l_Stream) {
        return false;
    }
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    a_rText = l_Content.str();
    return !l_Stream.bad();
}

// The system file given with --sim: a path, or a file of the example
// systems' folder (share/qorpxitrm/examples of the installation or of the
// build tree). False with where it looked, or why the file found cannot be
// used.
bool readSystem(const std::string& a_Name, const std::string& a_Examples, std::string& a_rText,
                std::string& a_rError)
{
    std::error_code l_Error;
    const bool l_Bare = fs::path(a_Name).parent_path().empty();
    fs::path l_Found;
    if (fs::is_regular_file(a_Name, l_Error)) {
        l_Found = a_Name;
    } else if (l_Bare && fs::is_regular_file(fs::path(a_Examples) / a_Name, l_Error)) {
        l_Found = fs::path(a_Examples) / a_Name;
    } else if (fs::is_directory(a_Name, l_Error)) {
        a_rError = "--sim " + a_Name + ": a folder, not a simulated system file";
        return false;
    } else {
        a_rError = "--sim " + a_Name + ": no such simulated system file; looked for " + a_Name +
                   " from the current folder" +
                   (l_Bare ? " and in the example systems' folder " + a_Examples : std::string());
        return false;
    }
    if (!readText(l_Found, a_rText)) {
        a_rError = "--sim " + l_Found.string() + ": cannot be read";
        return false;
    }
    std::string l_Cause;
    if (!cSimulatedDisk::checkSystem(a_rText, l_Cause)) {
        a_rError = "--sim " + l_Found.string() + ": " + l_Cause;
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

int runTool(int a_Count, char** a_ppArguments)
{
    tGlobalOptions l_Options;
    std::vector<std::string> l_Words;
    std::string l_Error;
    if (!splitArguments(a_Count, a_ppArguments, l_Options, l_Words, l_Error)) {
        return usageError(l_Error);
    }
    g_JsonErrors = l_Options.m_Json;
    if (l_Options.m_Version) {
        std::cout << "pxitrig " << PXITRIG_VERSION << "\n";
        return kExitSuccess;
    }
    if (l_Words.empty()) {
        if (g_JsonErrors) {
            return usageError("no command given");
        }
        std::cerr << generalHelp();
        return kExitUsage;
    }
    if (l_Words[0] == "--help" || l_Words[0] == "-h") {
        std::cout << generalHelp();
        return kExitSuccess;
    }
    if (l_Words[0].size() > 1 && l_Words[0][0] == '-' && findCommandEntry(l_Words[0]) == nullptr) {
        return usageError("unknown option " + l_Words[0]);
    }
    tCommand l_Command;
    if (!parseCommand(l_Words, l_Command, l_Error)) {
        return usageError(l_Error);
    }
    const std::string l_Name = l_Command.m_pEntry->m_pName;
    if (l_Options.m_Json && !l_Command.m_Help) {
        if ((l_Command.m_pEntry->m_Options & kOptionJson) == 0) {
            return usageError(l_Name + " has no option --json");
        }
        l_Command.m_Json = true;
    }
    g_JsonErrors = l_Command.m_Json;
    if (!l_Options.m_Root.empty()) {
        std::error_code l_FsError;
        if (fs::exists(l_Options.m_Root, l_FsError) && !fs::is_directory(l_Options.m_Root, l_FsError)) {
            return inputError("--root " + l_Options.m_Root +
                              ": a file, not a folder; a controller disk is a folder (a new one is made "
                              "when it does not exist)");
        }
    }

    cSimulatedDisk l_Disk;
    cTriggerLibrary l_Library;
    if (l_Command.m_Help || l_Name == "help" || l_Name == "codes") {
        cTriggerService l_Service(l_Library, nullptr, std::cout, std::cerr);
        l_Service.setJson(l_Command.m_Json);
        return l_Service.execute(l_Command).m_Exit;
    }

    std::ifstream l_ScriptFile;
    if (l_Name == "run" && l_Command.m_Arguments[0] != "-") {
        std::error_code l_FsError;
        // A folder opens as a stream on POSIX; it holds no lines.
        if (!fs::is_directory(l_Command.m_Arguments[0], l_FsError)) {
            l_ScriptFile.open(l_Command.m_Arguments[0].c_str(), std::ios::binary);
        }
        if (!l_ScriptFile.is_open() || !l_ScriptFile) {
            const std::string& l_Script = l_Command.m_Arguments[0];
            return usageError("cannot read the script " + l_Script + ": " +
                              (!fs::exists(l_Script, l_FsError)      ? "no such file"
                               : fs::is_directory(l_Script, l_FsError) ? "a folder, not a file"
                                                                       : "not readable"));
        }
    }
    const bool l_Demo = l_Name == "demo";
    if (l_Demo && !l_Options.m_Root.empty() && cSimulatedDisk::isDisk(l_Options.m_Root)) {
        return usageError("the demo needs a controller disk of its own; the --root folder already holds one");
    }

    // The library, the stand-ins and the examples are found in the build's
    // module folder or in an installed tree.
    const tToolFolders l_Folders =
        findToolFolders(a_Count > 0 ? a_ppArguments[0] : nullptr, cTriggerLibrary::kFileName);
    // The tool's own inputs are checked before anything is loaded or built.
    std::string l_SimSystem;
    if (l_Options.m_HasSim) {
        if (!readSystem(l_Options.m_Sim, l_Folders.m_Examples, l_SimSystem, l_Error)) {
            return inputError(l_Error);
        }
        std::string l_Before;
        if (!l_Options.m_Root.empty() && cSimulatedDisk::systemOf(l_Options.m_Root, l_Before) &&
            l_Before != l_SimSystem) {
            printNote("the controller disk " + l_Options.m_Root +
                      " was built from another simulated system; its system description, chassis description "
                      "files, router drivers and stand-ins are replaced by those of " +
                      l_Options.m_Sim +
                      "; its stored settings (C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json) and every other file "
                      "on it stay");
        }
    }

    // The library first, by a path of the host: nothing may place it below
    // a controller disk.
    std::string l_LibraryName = l_Options.m_Library;
    if (l_LibraryName.empty()) {
        std::error_code l_FsError;
        const fs::path l_Beside = fs::path(l_Folders.m_Library) / cTriggerLibrary::kFileName;
        l_LibraryName = fs::is_regular_file(l_Beside, l_FsError) ? l_Beside.string() : cTriggerLibrary::kFileName;
    }
    {
        const tHostPathScope l_HostPaths;
        if (!l_Library.load(l_LibraryName, l_Error)) {
            printError("library", loadFailure(l_LibraryName, l_Error));
            return kExitCallFailed;
        }
    }

    const bool l_Simulated = l_Options.m_HasSim || l_Demo || cSimulatedDisk::isDisk(l_Options.m_Root);
    // A simulated disk in a folder of the user's is built (and rebuilt) by
    // each invocation: one at a time, for the whole run, so that no
    // invocation builds a disk another one is using or building.
    nQORAPAL000::tFileLock l_DiskLock;
    if (l_Simulated && !l_Options.m_Root.empty()) {
        std::error_code l_FsError;
        fs::create_directories(l_Options.m_Root, l_FsError);
        const std::string l_LockPath =
            (fs::absolute(l_Options.m_Root, l_FsError) / "pxitrig.lock").make_preferred().string();
        tHostPathScope l_HostPaths;
        if (l_DiskLock.acquire(l_LockPath.c_str()) == nQORAPAL000::tFileLock::kHeldElsewhere) {
            printError("disk", std::string(kAnotherServiceOnDisk) + " (" + l_Options.m_Root + ")");
            return kExitCallFailed;
        }
    }
    std::string l_SystemName;
    if (l_Simulated) {
        std::string l_System;
        if (l_Options.m_HasSim) {
            l_System = l_SimSystem;
            l_SystemName = l_Options.m_Sim;
        } else if (l_Demo) {
            l_System = kDemoSystem;
            l_SystemName = "the built-in default (examples/pxitrig-demo.json)";
        }
        if (!l_Disk.build(l_Options.m_Root, l_System, l_Folders.m_StandIns, l_Error) || !l_Disk.attach(l_Error)) {
            printError("disk", l_Error);
            return kExitCallFailed;
        }
    } else if (!l_Options.m_Root.empty()) {
        std::error_code l_FsError;
        const std::string l_Root = fs::absolute(l_Options.m_Root, l_FsError).make_preferred().string();
        setEnvironment("QOR_RT_ROOT", l_Root.c_str());
    }

    if (!l_Simulated) {
        warnWithoutDescriptionFolder();
    }
    std::ostream& l_Errors = l_Demo ? std::cout : std::cerr;
    cTriggerService l_Service(l_Library, l_Simulated ? &l_Disk : nullptr, std::cout, l_Errors);
    l_Service.setWaitWhenBusy(!l_Options.m_NoWait);
    if (!l_Options.m_Log.empty()) {
        // The library appends a line for each failed call to the file
        // QORPXITRM_LOG names; a path of the host, made absolute.
        std::error_code l_FsError;
        const std::string l_Log = fs::absolute(l_Options.m_Log, l_FsError).make_preferred().string();
        setEnvironment("QORPXITRM_LOG", l_Log.c_str());
        l_Service.setLogPath(l_Log);
    }
    l_Service.setJson(l_Command.m_Json);
    int32_t l_Code = 0;
    if (!l_Service.start(l_Code)) {
        if (!l_Simulated) {
            printNote("without --sim the machine's own PXI query library (qorqpxi.dll) "
                      "and controller disk are used; 'pxitrig --sim pxitrig-demo.json ...' runs on the "
                      "simulated system");
        }
        return kExitCallFailed;
    }
    int l_Exit = kExitSuccess;
    if (l_Demo) {
        cDemo l_Session(l_Service, std::cout);
        l_Exit = l_Session.run(l_SystemName, l_Disk.isTemporary() ? "a temporary folder, removed at the end"
                                                                   : l_Disk.root());
    } else if (l_Name == "run") {
        const bool l_StandardInput = l_Command.m_Arguments[0] == "-";
        l_Exit = l_Service.runScript(l_StandardInput ? std::cin : l_ScriptFile,
                                     l_StandardInput ? std::string("<stdin>") : l_Command.m_Arguments[0])
                     .m_Exit;
    } else {
        l_Exit = l_Service.execute(l_Command).m_Exit;
    }
    l_Service.stop();
    std::cout.flush();
    return l_Exit;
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
    try {
        return nPxiTrig_1_0::runTool(a_Count, a_ppArguments);
    } catch (const std::exception& l_Exception) {
        nPxiTrig_1_0::printError("unexpected", std::string("unexpected failure: ") + l_Exception.what());
    } catch (...) {
        nPxiTrig_1_0::printError("unexpected", "unexpected failure");
    }
    return nPxiTrig_1_0::kExitCallFailed;
}
