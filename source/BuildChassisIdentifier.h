// Builds the chassis identifier of a chassis reported by the PXI query
// library: the maker's chassis or another vendor's, with its router driver,
// kind and router chassis descriptor. Trigger manager core.
#ifndef QORPXITRM_SOURCE_BUILDCHASSISIDENTIFIER_H
#define QORPXITRM_SOURCE_BUILDCHASSISIDENTIFIER_H

#include <boost/shared_ptr.hpp>

#include "bindings/qorqpxi/Chassis.h"
#include "source/iChassisIdentifier.h"

namespace nQORPXITRM_4_0_1 {

// Throws qorerr::Exception when the query library fails (except -380756 on
// slot 1's attribute, read as "not the maker's"), and -3 for a kind 1
// chassis without a slot that can name its entry bridge.
boost::shared_ptr<iChassisIdentifier> BuildChassisIdentifier(const qorqpxi::Chassis& a_Chassis);

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BUILDCHASSISIDENTIFIER_H
