// Every code the library records or throws, by name: the public codes of
// QORPXITRM_CODES (qorpxitrm.h) and, in the same shape, the internal names
// below. QOR_THROW_CODE throws a code by its name, and the name is also the
// error constant its detail carries. Platform layer.
#ifndef QORPXITRM_QORAPAL_QORCODES_H
#define QORPXITRM_QORAPAL_QORCODES_H

#include "qorpxitrm.h"

// Names that callers never see as codes of their own: the error constants
// of the JSON helpers and of the storage file, which details carry for a
// public code, and codes of outside libraries that the library tests for.
#define QORPXITRM_INTERNAL_CODES(X)                                                                          \
    X(jsonErrorsArrayItemOutOfBounds, kQorPxiTrm_ErrorJsonItemNotFound, "JSON: array item out of bounds")    \
    X(jsonErrorsObjectItemNotFound, kQorPxiTrm_ErrorJsonItemNotFound, "JSON: object member not found")       \
    X(jsonErrorsInvalidJSON, kQorPxiTrm_ErrorInvalidParameter, "JSON: the text is not JSON")                 \
    X(jsonErrorsNotAnObject, kQorPxiTrm_ErrorJsonType, "JSON: not an object")                                \
    X(jsonErrorsNotAnArray, kQorPxiTrm_ErrorJsonType, "JSON: not an array")                                  \
    X(jsonErrorsTypeMismatch, kQorPxiTrm_ErrorJsonType, "JSON: wrong type")                                  \
    X(nQORAPALS100_tStatus_kOSFault, kQorPxiTrm_ErrorOSFault, "storage file: not written, moved or read")     \
    X(kQorQpxi_ErrorSlotAttributeUnavailable, -380756, "PXI query library: the slot lacks the attribute")

#define QORPXITRM_DEFINE_INTERNAL_CODE(name, value, text) enum { name = (value) };
QORPXITRM_INTERNAL_CODES(QORPXITRM_DEFINE_INTERNAL_CODE)
#undef QORPXITRM_DEFINE_INTERNAL_CODE

// Throws qorerr::Exception with the code a_Name (public or internal), this
// file and line, and the name as the error constant.
#define QOR_THROW_CODE(a_Name) QOR_THROW((a_Name), #a_Name)

#endif // QORPXITRM_QORAPAL_QORCODES_H
