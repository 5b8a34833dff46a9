// A recorder of the file calls of the platform layer that works out every
// state a power cut may leave on the medium of one folder, for the checks of
// the durable saves. Test support (header only; the program must hold the
// platform layer itself, not reach it through the library's exports).
//
// The model: what was on the medium when the recording began stays. After
// that, a change of names in the folder (a creation, a rename, a removal) is
// on the medium once the folder was flushed; the changes made since may be
// lost, the later ones first (a journal keeps their order). The data handed
// to a file is on the medium once the file was flushed; what was written
// since may be lost, the end first. Every combination of such losses is a
// state a cut may leave.
#ifndef QORPXITRM_TESTS_SUPPORT_TPOWERCUTMODEL_H
#define QORPXITRM_TESTS_SUPPORT_TPOWERCUTMODEL_H

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "qorapal/tSystemCalls.h"

namespace nQorTest {

// Records the calls of the platform layer's system-call table: each entry
// is wrapped, and a call is recorded only once the system call itself
// succeeded, so that a call left out is missing from the record as well.
class tPowerCutRecorder {
public:
    enum tKind { kCreate, kWrite, kFlushFile, kRename, kRemove, kFlushFolder };

    // a_Folder: the native folder whose files are followed; a_Initial: its
    // files (name -> content) on the medium when the recording begins.
    // One recorder at a time; the table is put back at destruction.
    tPowerCutRecorder(const std::string& a_Folder, const std::map<std::string, std::string>& a_Initial)
        : m_Folder(normal(a_Folder)), m_Initial(a_Initial), m_Saved(nQORAPAL000::systemCalls())
    {
        s_pActive = this;
        nQORAPAL000::tSystemCalls& l_Calls = nQORAPAL000::systemCalls();
        l_Calls.createNew = [](const char* a_pNative) {
            const nQORAPAL000::tNativeHandle l_File = active().m_Saved.createNew(a_pNative);
            if (l_File != nQORAPAL000::kNoHandle) {
                active().recordCreate(a_pNative, l_File);
            }
            return l_File;
        };
        l_Calls.writeGathered = [](nQORAPAL000::tNativeHandle a_File, const nQORAPAL000::tBytes* a_pRuns,
                                   size_t a_Count) {
            const int64_t l_Written = active().m_Saved.writeGathered(a_File, a_pRuns, a_Count);
            if (l_Written > 0) {
                std::string l_Data;
                for (size_t l_Index = 0; l_Index < a_Count; ++l_Index) {
                    l_Data.append(a_pRuns[l_Index].m_pData, a_pRuns[l_Index].m_Size);
                }
                l_Data.resize(static_cast<size_t>(l_Written));
                active().recordOnFile(kWrite, a_File, l_Data);
            }
            return l_Written;
        };
        l_Calls.flushFile = [](nQORAPAL000::tNativeHandle a_File) {
            const bool l_Flushed = active().m_Saved.flushFile(a_File);
            if (l_Flushed) {
                bool l_Whole = false;
                const std::string l_Content = contentOf(a_File, l_Whole);
                active().recordOnFile(kFlushFile, a_File, l_Content, l_Whole);
            }
            return l_Flushed;
        };
        l_Calls.replaceFile = [](const char* a_pFrom, const char* a_pTo) {
            const bool l_Renamed = active().m_Saved.replaceFile(a_pFrom, a_pTo);
            if (l_Renamed) {
                active().recordNames(kRename, a_pFrom, a_pTo);
            }
            return l_Renamed;
        };
        l_Calls.removeFile = [](const char* a_pNative) {
            const bool l_Removed = active().m_Saved.removeFile(a_pNative);
            if (l_Removed) {
                active().recordNames(kRemove, a_pNative, nullptr);
            }
            return l_Removed;
        };
        l_Calls.openFolder = [](const char* a_pNative) {
            const nQORAPAL000::tNativeHandle l_Folder = active().m_Saved.openFolder(a_pNative);
            if (l_Folder != nQORAPAL000::kNoHandle) {
                std::lock_guard<std::mutex> l_Hold(active().m_Lock);
                active().m_Folders[l_Folder] = normal(a_pNative);
            }
            return l_Folder;
        };
        l_Calls.flushFolder = [](nQORAPAL000::tNativeHandle a_Folder) {
            const bool l_Flushed = active().m_Saved.flushFolder(a_Folder);
            if (l_Flushed) {
                active().recordFolderFlush(a_Folder);
            }
            return l_Flushed;
        };
    }
    ~tPowerCutRecorder()
    {
        nQORAPAL000::systemCalls() = m_Saved;
        s_pActive = nullptr;
    }
    tPowerCutRecorder(const tPowerCutRecorder&) = delete;
    tPowerCutRecorder& operator=(const tPowerCutRecorder&) = delete;

    // Marks the moment a request was acknowledged.
    size_t mark() const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        return m_Events.size();
    }
    size_t eventCount() const { return mark(); }
    std::string eventText() const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        static const char* const kNames[] = {"create", "write", "flush file", "rename", "remove", "flush folder"};
        std::string l_Text;
        for (const tEvent& l_Event : m_Events) {
            l_Text += std::string(kNames[l_Event.m_Kind]) + " " + l_Event.m_Name +
                      (l_Event.m_Target.empty() ? "" : " > " + l_Event.m_Target) + "\n";
        }
        return l_Text;
    }

    // Every content that a_Name may have on the medium after a cut right
    // after the first a_Count recorded calls; "" stands for no file (a file
    // that exists but is empty is "<empty>").
    std::set<std::string> contentsAfterCut(const std::string& a_Name, size_t a_Count) const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        std::vector<const tEvent*> l_NameChanges;
        size_t l_DurableNames = 0;
        // Per file: the content on the medium at its last flush, and the
        // writes made since.
        std::map<int, std::string> l_Flushed;
        std::map<int, std::vector<std::string> > l_Writes;
        for (size_t l_Index = 0; l_Index < a_Count && l_Index < m_Events.size(); ++l_Index) {
            const tEvent& l_Event = m_Events[l_Index];
            switch (l_Event.m_Kind) {
            case kCreate:
            case kRename:
            case kRemove:
                l_NameChanges.push_back(&l_Event);
                break;
            case kFlushFolder:
                l_DurableNames = l_NameChanges.size();
                break;
            case kWrite:
                l_Writes[l_Event.m_File].push_back(l_Event.m_Data);
                break;
            case kFlushFile:
                if (l_Event.m_Whole) {
                    l_Flushed[l_Event.m_File] = l_Event.m_Data;
                } else {
                    for (const std::string& l_Piece : l_Writes[l_Event.m_File]) {
                        l_Flushed[l_Event.m_File] += l_Piece;
                    }
                }
                l_Writes[l_Event.m_File].clear();
                break;
            }
        }
        std::set<std::string> l_Contents;
        for (size_t l_Kept = l_DurableNames; l_Kept <= l_NameChanges.size(); ++l_Kept) {
            // The names as the kept changes leave them: name -> file (-1 for a
            // file of the initial state, named by m_Initial).
            std::map<std::string, int> l_Names;
            for (const std::map<std::string, std::string>::value_type& l_File : m_Initial) {
                l_Names[l_File.first] = -1;
            }
            std::map<std::string, std::string> l_InitialName; // name -> initial name it now stands for
            for (const std::map<std::string, std::string>::value_type& l_File : m_Initial) {
                l_InitialName[l_File.first] = l_File.first;
            }
            for (size_t l_Change = 0; l_Change < l_Kept; ++l_Change) {
                const tEvent& l_Event = *l_NameChanges[l_Change];
                if (l_Event.m_Kind == kCreate) {
                    l_Names[l_Event.m_Name] = l_Event.m_File;
                    l_InitialName.erase(l_Event.m_Name);
                } else if (l_Event.m_Kind == kRemove) {
                    l_Names.erase(l_Event.m_Name);
                    l_InitialName.erase(l_Event.m_Name);
                } else if (l_Names.count(l_Event.m_Name) != 0) {
                    l_Names[l_Event.m_Target] = l_Names[l_Event.m_Name];
                    if (l_InitialName.count(l_Event.m_Name) != 0) {
                        l_InitialName[l_Event.m_Target] = l_InitialName[l_Event.m_Name];
                    } else {
                        l_InitialName.erase(l_Event.m_Target);
                    }
                    l_Names.erase(l_Event.m_Name);
                    l_InitialName.erase(l_Event.m_Name);
                }
            }
            const std::map<std::string, int>::const_iterator l_Found = l_Names.find(a_Name);
            if (l_Found == l_Names.end()) {
                l_Contents.insert(std::string());
                continue;
            }
            if (l_Found->second < 0) {
                const std::string& l_Text = m_Initial.at(l_InitialName.at(a_Name));
                l_Contents.insert(l_Text.empty() ? std::string("<empty>") : l_Text);
                continue;
            }
            // Every amount of the file's writes after its last flush may be lost.
            const std::vector<std::string>& l_Data = l_Writes[l_Found->second];
            for (size_t l_Written = 0; l_Written <= l_Data.size(); ++l_Written) {
                std::string l_Text = l_Flushed[l_Found->second];
                for (size_t l_Piece = 0; l_Piece < l_Written; ++l_Piece) {
                    l_Text += l_Data[l_Piece];
                }
                // A write itself may reach the medium in part.
                if (l_Written < l_Data.size() && !l_Data[l_Written].empty()) {
                    l_Contents.insert(l_Text + l_Data[l_Written].substr(0, l_Data[l_Written].size() / 2));
                }
                l_Contents.insert(l_Text.empty() ? std::string("<empty>") : l_Text);
            }
        }
        return l_Contents;
    }

private:
    static tPowerCutRecorder& active() { return *s_pActive; }

    // The whole content of a file flushed: the data handed to it may have
    // come through a stream (whose writes are not in the table) as well.
    // On Windows none is read (a_rWhole false): the writes recorded are the
    // file's content.
    static std::string contentOf(nQORAPAL000::tNativeHandle a_File, bool& a_rWhole)
    {
#ifdef _WIN32
        (void)a_File;
        a_rWhole = false;
        return std::string();
#else
        a_rWhole = true;
        std::ifstream l_File("/proc/self/fd/" + std::to_string(a_File), std::ios::in | std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(l_File), std::istreambuf_iterator<char>());
#endif
    }

    void recordCreate(const char* a_pNative, nQORAPAL000::tNativeHandle a_File)
    {
        try {
            std::lock_guard<std::mutex> l_Hold(m_Lock);
            tEvent l_Event;
            l_Event.m_Kind = kCreate;
            if (!inFolder(a_pNative, l_Event.m_Name)) {
                m_Files.erase(a_File);
                return;
            }
            l_Event.m_File = m_NextFile++;
            m_Files[a_File] = l_Event.m_File;
            m_Events.push_back(l_Event);
        } catch (...) {
        }
    }

    void recordOnFile(tKind a_Kind, nQORAPAL000::tNativeHandle a_File, const std::string& a_Data, bool a_Whole = false)
    {
        try {
            std::lock_guard<std::mutex> l_Hold(m_Lock);
            const std::map<nQORAPAL000::tNativeHandle, int>::const_iterator l_Found = m_Files.find(a_File);
            if (l_Found == m_Files.end()) {
                return;
            }
            tEvent l_Event;
            l_Event.m_Kind = a_Kind;
            l_Event.m_File = l_Found->second;
            l_Event.m_Data = a_Data;
            l_Event.m_Whole = a_Whole;
            m_Events.push_back(l_Event);
        } catch (...) {
        }
    }

    void recordNames(tKind a_Kind, const char* a_pPath, const char* a_pTarget)
    {
        try {
            std::lock_guard<std::mutex> l_Hold(m_Lock);
            tEvent l_Event;
            l_Event.m_Kind = a_Kind;
            if (!inFolder(a_pPath, l_Event.m_Name) ||
                (a_pTarget != nullptr && !inFolder(a_pTarget, l_Event.m_Target))) {
                return;
            }
            m_Events.push_back(l_Event);
        } catch (...) {
        }
    }

    void recordFolderFlush(nQORAPAL000::tNativeHandle a_Folder)
    {
        try {
            std::lock_guard<std::mutex> l_Hold(m_Lock);
            const auto l_Found = m_Folders.find(a_Folder);
            if (l_Found == m_Folders.end() || l_Found->second != m_Folder) {
                return;
            }
            tEvent l_Event;
            l_Event.m_Kind = kFlushFolder;
            m_Events.push_back(l_Event);
        } catch (...) {
        }
    }

    struct tEvent {
        tKind m_Kind;
        int m_File = -1;     // the file a creation made, or a write or flush reached
        std::string m_Name;  // name in the folder
        std::string m_Target;
        std::string m_Data;
        bool m_Whole = false; // a flush: m_Data is the whole file
    };

    static std::string normal(const std::string& a_Path)
    {
        std::string l_Text = std::filesystem::path(a_Path).lexically_normal().generic_string();
        while (l_Text.size() > 1 && l_Text[l_Text.size() - 1] == '/') {
            l_Text.erase(l_Text.size() - 1);
        }
        return l_Text;
    }

    bool inFolder(const std::string& a_Path, std::string& a_rName) const
    {
        const std::filesystem::path l_Path(normal(a_Path));
        if (normal(l_Path.parent_path().generic_string()) != m_Folder) {
            return false;
        }
        a_rName = l_Path.filename().generic_string();
        return true;
    }

    const std::string m_Folder;
    const std::map<std::string, std::string> m_Initial;
    mutable std::mutex m_Lock;
    const nQORAPAL000::tSystemCalls m_Saved; // the entries before, called for the work
    std::vector<tEvent> m_Events;
    std::map<nQORAPAL000::tNativeHandle, int> m_Files;            // open file -> file of the model
    std::map<nQORAPAL000::tNativeHandle, std::string> m_Folders; // open folder -> its path
    int m_NextFile = 0;
    static inline tPowerCutRecorder* s_pActive = nullptr;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TPOWERCUTMODEL_H
