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
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "qorapal/tFileSystem.h"

namespace nQorTest {

class tPowerCutRecorder : public nQORAPAL000::iFileCallRecorder {
public:
    // a_Folder: the native folder whose files are followed; a_Initial: its
    // files (name -> content) on the medium when the recording begins.
    tPowerCutRecorder(const std::string& a_Folder, const std::map<std::string, std::string>& a_Initial)
        : m_Folder(normal(a_Folder)), m_Initial(a_Initial)
    {
        nQORAPAL000::setFileCallRecorder(this);
    }
    ~tPowerCutRecorder() override { nQORAPAL000::setFileCallRecorder(nullptr); }
    tPowerCutRecorder(const tPowerCutRecorder&) = delete;
    tPowerCutRecorder& operator=(const tPowerCutRecorder&) = delete;

    void record(const nQORAPAL000::tFileCall& a_Call) noexcept override
    {
        try {
            std::lock_guard<std::mutex> l_Hold(m_Lock);
            tEvent l_Event;
            l_Event.m_Kind = a_Call.m_Kind;
            l_Event.m_Data = a_Call.m_Data;
            switch (a_Call.m_Kind) {
            case nQORAPAL000::tFileCall::kCreate:
                if (!inFolder(a_Call.m_Path, l_Event.m_Name)) {
                    m_Streams.erase(a_Call.m_pStream);
                    return;
                }
                l_Event.m_File = m_NextFile++;
                m_Streams[a_Call.m_pStream] = l_Event.m_File;
                break;
            case nQORAPAL000::tFileCall::kWrite:
            case nQORAPAL000::tFileCall::kFlushFile: {
                const std::map<const void*, int>::const_iterator l_Found = m_Streams.find(a_Call.m_pStream);
                if (l_Found == m_Streams.end()) {
                    return;
                }
                l_Event.m_File = l_Found->second;
                break;
            }
            case nQORAPAL000::tFileCall::kRename:
                if (!inFolder(a_Call.m_Path, l_Event.m_Name) || !inFolder(a_Call.m_Target, l_Event.m_Target)) {
                    return;
                }
                break;
            case nQORAPAL000::tFileCall::kRemove:
                if (!inFolder(a_Call.m_Path, l_Event.m_Name)) {
                    return;
                }
                break;
            case nQORAPAL000::tFileCall::kFlushFolder:
                if (normal(a_Call.m_Path) != m_Folder) {
                    return;
                }
                break;
            }
            m_Events.push_back(l_Event);
        } catch (...) {
        }
    }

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
            case nQORAPAL000::tFileCall::kCreate:
            case nQORAPAL000::tFileCall::kRename:
            case nQORAPAL000::tFileCall::kRemove:
                l_NameChanges.push_back(&l_Event);
                break;
            case nQORAPAL000::tFileCall::kFlushFolder:
                l_DurableNames = l_NameChanges.size();
                break;
            case nQORAPAL000::tFileCall::kWrite:
                l_Writes[l_Event.m_File].push_back(l_Event.m_Data);
                break;
            case nQORAPAL000::tFileCall::kFlushFile:
                l_Flushed[l_Event.m_File] = l_Event.m_Data;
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
                if (l_Event.m_Kind == nQORAPAL000::tFileCall::kCreate) {
                    l_Names[l_Event.m_Name] = l_Event.m_File;
                    l_InitialName.erase(l_Event.m_Name);
                } else if (l_Event.m_Kind == nQORAPAL000::tFileCall::kRemove) {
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
    struct tEvent {
        nQORAPAL000::tFileCall::tKind m_Kind;
        int m_File = -1;     // the file a creation made, or a write or flush reached
        std::string m_Name;  // name in the folder
        std::string m_Target;
        std::string m_Data;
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
    std::vector<tEvent> m_Events;
    std::map<const void*, int> m_Streams;
    int m_NextFile = 0;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TPOWERCUTMODEL_H
