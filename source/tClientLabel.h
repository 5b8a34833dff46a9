// The client label: names the client that owns a reservation or a route.
// Trigger chassis and routing back-ends.
#ifndef QORPXITRM_SOURCE_TCLIENTLABEL_H
#define QORPXITRM_SOURCE_TCLIENTLABEL_H

#include <string>

#include <boost/shared_ptr.hpp>

namespace nQORPXITRM_4_0_1 {

// Two labels belong to the same client when their texts are equal; a null
// label is no label.
typedef boost::shared_ptr<const std::string> tClientLabel;

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TCLIENTLABEL_H
