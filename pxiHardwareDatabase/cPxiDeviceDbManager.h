// The device database: finds the chassis description files on the
// controller's disk, indexes them by vendor and model, and answers lookups.
// Hardware description database.
#ifndef QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H
#define QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorapal/tLock.h"
#include "qorapal/tThreadSafety.h"
#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

class cChassisDescIni;
class iPxiDeviceIni;

// One manager exists per initialized service. The description folder is read
// lazily, at most once per kind, inside the manager's lock; descriptions stay
// alive (and pointers handed out stay valid) until the manager is destroyed.
class cPxiDeviceDbManager {
public:
    // Description kinds, each read from the chassis folder with its own
    // admission rule on the "Chassis" section.
    static const uint32_t kChassisWithoutStarTiming = 0x800; // "TriggerBusList", no "StarSystemTimingSetList"
    static const uint32_t kChassisWithStarTiming = 0x400;    // both keys

    // Creates the empty index and (only when a_Status holds no error) the
    // lock. Reads nothing from disk.
    explicit cPxiDeviceDbManager(tStatus& a_Status);
    // Releases every description, the index and the lock.
    virtual ~cPxiDeviceDbManager();
    cPxiDeviceDbManager(const cPxiDeviceDbManager&) = delete;
    cPxiDeviceDbManager& operator=(const cPxiDeviceDbManager&) = delete;

    // Stores in *a_ppOut the description whose "Vendor" and "Model" equal the
    // arguments exactly (case-sensitive). A null a_ppOut does nothing. Records
    // -313331 when no admitted description matches (out left untouched),
    // -313327 when the folder cannot be searched, -313322 when an admitted
    // file lacks "Vendor" or "Model". The pointer stays owned by the manager.
    void lookupChassisDescription(const std::string& a_Vendor, const std::string& a_Model,
                                  iPxiDeviceIni** a_ppOut, tStatus& a_Status);
    // The same, storing into a_rpOut.
    void lookupChassisDescription(const std::string& a_Vendor, const std::string& a_Model,
                                  iPxiDeviceIni*& a_rpOut, tStatus& a_Status);

    // The manager of the initialized service, into a_rpOut; -313328 (out left
    // untouched) when none exists. Takes no lock.
    static void getInstance(cPxiDeviceDbManager*& a_rpOut, tStatus& a_Status);
    // Used by the service frame under the process-wide lock: publishes the
    // manager it created, or null before destroying it. Does not take ownership.
    static void setInstance(cPxiDeviceDbManager* a_pManager) noexcept;

private:
    typedef std::pair<std::string, std::string> tKey; // (vendor, model)
    typedef std::map<tKey, boost::shared_ptr<iPxiDeviceIni> > tCatalogue;
    typedef std::map<uint32_t, tCatalogue> tIndex;

    // The files of the folder as one lookup opened them: a lookup that
    // reads both kinds lists and opens every file once, and each kind
    // takes the files its rule admits.
    struct tFolder {
        tFolder() : m_Listed(false) {}
        bool m_Listed;                                           // the folder was listed
        std::vector<std::string> m_Paths;                        // in listing order
        std::vector<boost::shared_ptr<cChassisDescIni> > m_Files; // by path; null: not opened yet
    };

    // Reads the folder for a_Kind (listing and opening it into a_rFolder
    // when that was not done yet) and adds its catalogue to the index when
    // nothing failed; leaves the index unchanged otherwise.
    void readKind(uint32_t a_Kind, tFolder& a_rFolder, tStatus& a_Status) QOR_REQUIRES(m_Lock);

    tIndex m_Index QOR_GUARDED_BY(m_Lock); // kinds read successfully
    nQORAPAL000::tLock m_Lock;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H
