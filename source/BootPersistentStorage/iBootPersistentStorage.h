// The interface of the storage file that keeps stored trigger settings
// across a reboot: moves a cJSON document between memory and the file.
// Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTSTORAGE_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTSTORAGE_H

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorjsonlh/cJSONUtils.h"

namespace nQORPXITRM_4_0_1 {

// A piece of the storage file's text in its stored form (each line feed
// stored as CR LF), shared by whoever printed it and the storage, which
// keeps the pieces of the text the file holds.
typedef boost::shared_ptr<const std::string> tStoredText;

class iBootPersistentStorage {
public:
    virtual ~iBootPersistentStorage() {}

    // Replaces the file with the formatted print of the document. At every
    // instant the file holds either the complete old or the complete new
    // content. Failure: qorerr::Exception -52008 "nQORAPALS100_tStatus_kOSFault";
    // out of memory: std::bad_alloc.
    virtual void Write(const qorjsonlh::tJsonHandle& a_Document) = 0;

    // Reads and parses the file into a_rDocument (replacing what it held).
    // A missing file leaves a_rDocument unchanged, without error. A read
    // failure or an empty file: -52008 "nQORAPALS100_tStatus_kOSFault";
    // text that is not JSON: -52005 "jsonErrorsInvalidJSON"; both thrown.
    virtual void Read(qorjsonlh::tJsonHandle& a_rDocument) = 0;

    // True when the file can be examined and is not empty.
    virtual bool Exists() = 0;
    // Whether WritePieces may be used instead of Write.
    virtual bool WritesPieces() const { return false; }
    // Replaces the file with the pieces, one after another: the formatted
    // print of a whole document in stored form, as Write stores it. On
    // success a_rPieces holds pieces the storage no longer needs (for the
    // caller to clear). Failures as Write. Requires: WritesPieces().
    virtual void WritePieces(std::vector<tStoredText>& a_rPieces) { (void)a_rPieces; }
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTSTORAGE_H
