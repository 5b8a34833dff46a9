// Fuzz target: any bytes as the storage file pxitriggers.json. The
// configuration is built from it as the manager builds it; when that
// succeeds, what it holds must obey the entries' rules, a save must write a
// file that builds the same configuration again, and a change made then
// must survive another save. Test support of the fuzz targets.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/tFuzzDisk.h"
#include "fuzz/tFuzzTargets.h"
#include "qorapal/qorerr.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"

namespace nQorFuzz {

namespace {

using nQORPXITRM_4_0_1::cBootPersistentStorage;
using nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration;
using nQORPXITRM_4_0_1::cBootPersistentTriggerEntryFactory;
using nQORPXITRM_4_0_1::iBootPersistentTriggerEntry;
using nQORPXITRM_4_0_1::tStoredReservation;
using nQORPXITRM_4_0_1::tStoredRoute;

// The storage object is built without a path, so this must name the file it opens by itself, given
// relative to the fuzz disk.
const char kStorageFile[] = "qor-rt/system/pxi/pxitriggers.json";

typedef boost::shared_ptr<cBootPersistentTriggerConfiguration> tConfiguration;

// The configuration of the file on disk, or null when building it failed
// (a_rFailure then names what was thrown).
tConfiguration build(std::string& a_rFailure)
{
    try {
        // Each call makes its own factory and storage, so two configurations share neither of
        // these objects and the second has to get its content from the file.
        return boost::make_shared<cBootPersistentTriggerConfiguration>(
            boost::make_shared<cBootPersistentTriggerEntryFactory>(), boost::make_shared<cBootPersistentStorage>());
    } catch (const qorerr::Exception& l_Exception) {
        a_rFailure = "qorerr::Exception " + std::to_string(l_Exception.code());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one to be reached.
        a_rFailure = "std::bad_alloc";
    } catch (const std::exception& l_Exception) {
        // The numeric-cast overflow of an integer beyond 32 bits.
        a_rFailure = std::string("std::exception ") + l_Exception.what();
    }
    return tConfiguration();
}

std::string describe(const iBootPersistentTriggerEntry& a_Entry)
{
    std::string l_Text = std::string("[") + a_Entry.GetChassisID() + "]";
    for (const tStoredReservation& l_Reservation : a_Entry.GetReservations()) {
        l_Text += " R(" + l_Reservation.clientLabel + "," + std::to_string(l_Reservation.bus) + "," +
                  std::to_string(l_Reservation.line) + ")";
    }
    for (const tStoredRoute& l_Route : a_Entry.GetRoutes()) {
        l_Text += " T(" + std::to_string(l_Route.sourceBus) + "." + std::to_string(l_Route.sourceLine) + ">" +
                  std::to_string(l_Route.destinationBus) + "." + std::to_string(l_Route.destinationLine) + "/" +
                  std::to_string(l_Route.routeMode) + ")";
    }
    return l_Text;
}

// One line per entry in the configuration's order, so reordered entries also compare as different.
std::string describe(const cBootPersistentTriggerConfiguration& a_Configuration)
{
    std::string l_Text;
    for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : a_Configuration.GetEntries()) {
        l_Text += describe(*l_Entry) + "\n";
    }
    return l_Text;
}

// At most one reservation per line, at most one route per destination, no
// route of mode 1.
std::string checkRules(const cBootPersistentTriggerConfiguration& a_Configuration)
{
    for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : a_Configuration.GetEntries()) {
        // Tested before anything else, because the messages below pass the entry to describe,
        // which needs a key.
        if (l_Entry->GetChassisID() == nullptr) {
            return "an entry without chassis key";
        }
        const std::vector<tStoredReservation>& l_Reservations = l_Entry->GetReservations();
        for (size_t l_First = 0; l_First < l_Reservations.size(); ++l_First) {
            // Starting after l_First visits each pair once and never compares a record with
            // itself. The search stays inside one entry, so two entries may use the same bus and
            // line numbers.
            for (size_t l_Second = l_First + 1; l_Second < l_Reservations.size(); ++l_Second) {
                if (l_Reservations[l_First].bus == l_Reservations[l_Second].bus &&
                    l_Reservations[l_First].line == l_Reservations[l_Second].line) {
                    return "two reservations of one line in " + describe(*l_Entry);
                }
            }
        }
        const std::vector<tStoredRoute>& l_Routes = l_Entry->GetRoutes();
        for (size_t l_First = 0; l_First < l_Routes.size(); ++l_First) {
            // Checked in the outer loop, so that a single route, or the last one, is covered too.
            if (l_Routes[l_First].routeMode == 1) {
                return "a route of mode 1 in " + describe(*l_Entry);
            }
            for (size_t l_Second = l_First + 1; l_Second < l_Routes.size(); ++l_Second) {
                // Only destinations must differ: 1.2>3.4 with 5.6>3.4 is a conflict, while 1.2>3.4
                // with 1.2>3.5 is allowed.
                if (l_Routes[l_First].destinationBus == l_Routes[l_Second].destinationBus &&
                    l_Routes[l_First].destinationLine == l_Routes[l_Second].destinationLine) {
                    return "two routes into one line in " + describe(*l_Entry);
                }
            }
        }
    }
    return std::string();
}

// Saves a_Configuration and builds a new one from the file written.
std::string saveAndReread(cBootPersistentTriggerConfiguration& a_Configuration, const char* a_pStep)
{
    tStatus l_Status;
    // Has to come before build, which reads the same file back.
    a_Configuration.Save(l_Status);
    if (l_Status.isError()) {
        return std::string(a_pStep) + ": Save recorded " + std::to_string(l_Status.code);
    }
    std::string l_Failure;
    const tConfiguration l_Again = build(l_Failure);
    if (!l_Again) {
        std::string l_Bytes;
        // The raw bytes go into the message, since no configuration exists that could be
        // described.
        tFuzzDisk::instance().readFile(kStorageFile, l_Bytes);
        return std::string(a_pStep) + ": the saved file cannot be read back (" + l_Failure + "):\n" + l_Bytes;
    }
    const std::string l_Before = describe(a_Configuration);
    const std::string l_After = describe(*l_Again);
    if (l_Before != l_After) {
        return std::string(a_pStep) + ": the saved file reads back differently:\n" + l_Before + "became\n" + l_After;
    }
    return std::string();
}

} // namespace

std::string fuzzStoredSettings(const uint8_t* a_pData, size_t a_Size)
{
    const tFuzzDisk& l_Disk = tFuzzDisk::instance();
    l_Disk.writeFile(kStorageFile, a_pData, a_Size);
    // Clears a temporary file that an earlier input may have left, so that each run starts from
    // the same disk state.
    l_Disk.removeFile(std::string(kStorageFile) + ".tmp");

    std::string l_Failure;
    const tConfiguration l_Configuration = build(l_Failure);
    if (!l_Configuration) {
        // Refused as a whole: the file must be left as it was.
        std::string l_Bytes;
        // Refusing the input is a valid outcome. The comparison uses a_Size and not a terminator,
        // so NUL bytes in the input count as well.
        if (!l_Disk.readFile(kStorageFile, l_Bytes) ||
            l_Bytes != std::string(reinterpret_cast<const char*>(a_pData), a_Size)) {
            return "reading a refused file changed it";
        }
        return std::string();
    }
    // The rules are checked on what was loaded, before the first save replaces the input file.
    l_Failure = checkRules(*l_Configuration);
    if (!l_Failure.empty()) {
        return l_Failure;
    }
    l_Failure = saveAndReread(*l_Configuration, "first save");
    if (!l_Failure.empty()) {
        return l_Failure;
    }

    // The changes chassis make, on the first entry and on a new one.
    tStatus l_Status;
    // A copy of the list, taken before GetOrCreateEntry can add to it. The pointers still refer to
    // the configuration's own entries, which the identity check below relies on.
    const std::vector<boost::shared_ptr<iBootPersistentTriggerEntry> > l_Entries = l_Configuration->GetEntries();
    const std::string l_Key = l_Entries.empty() ? std::string("PXIeChassis(fuzz)") : l_Entries.front()->GetChassisID();
    const boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = l_Configuration->GetOrCreateEntry(l_Key.c_str(), l_Status);
    if (l_Status.isError() || !l_Entry) {
        return "GetOrCreateEntry failed: " + std::to_string(l_Status.code);
    }
    // Compares pointers: the call must hand out the stored object itself, and the first one if
    // several entries share the key.
    if (!l_Entries.empty() && l_Entry != l_Entries.front()) {
        return "GetOrCreateEntry did not return the first entry of its key";
    }
    tStatus l_ChangeStatus;
    l_Entry->AddReservation(tStoredReservation{"Qor \"fuzz\" \\ label", 7, 7}, l_ChangeStatus);
    tStatus l_RouteStatus;
    // Likewise, the input may already have a route into 7.7.
    l_Entry->AddRoute(tStoredRoute{6, 7, 7, 7, 0}, l_RouteStatus);
    tStatus l_RemoveStatus;
    if (!l_Entry->GetRoutes().empty()) {
        // The record comes from the entry itself, so removing it must succeed. Routes are taken
        // from the front and reservations from the back, which covers both ends of a list.
        l_Entry->RemoveRoute(l_Entry->GetRoutes().front(), l_RemoveStatus);
    }
    if (!l_Entry->GetReservations().empty()) {
        l_Entry->RemoveReservation(l_Entry->GetReservations().back(), l_RemoveStatus);
    }
    if (l_RemoveStatus.isError()) {
        return "removing a stored record failed: " + std::to_string(l_RemoveStatus.code);
    }
    tStatus l_NewStatus;
    // Adds a key with commas, spaces and a slot path in it, to be written by the second save.
    l_Configuration->GetOrCreateEntry("PXIChassis(Qor, QorChassis-8L, MR02:1C,00)", l_NewStatus);
    l_Failure = checkRules(*l_Configuration);
    if (!l_Failure.empty()) {
        return "after changes: " + l_Failure;
    }
    // Writes over the result of the first save, so the reread must show the changes made since.
    return saveAndReread(*l_Configuration, "second save");
}

} // namespace nQorFuzz
