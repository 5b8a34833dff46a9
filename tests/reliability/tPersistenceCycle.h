// The cycle of persistent requests of the crash-safety test, shared by the
// program it kills and the test itself: request i works on line i % 8 of
// bus 2 of an own chassis, in four rounds of eight: reserve, route from the
// same line of bus 1, clear the route, release. Every request changes the
// stored settings, and the settings after i requests follow from i alone.
#ifndef QORPXITRM_TESTS_RELIABILITY_TPERSISTENCECYCLE_H
#define QORPXITRM_TESTS_RELIABILITY_TPERSISTENCECYCLE_H

#include <cstdint>

namespace nQorTest {

extern const char* const kPersistenceKey;
extern const char* const kPersistenceLabel;

// Makes request a_Index through the persistent handle; its code.
int32_t makePersistenceRequest(uint32_t a_Handle, long a_Index);

// The stored settings after a_Count requests of the cycle: bit l of
// a_rReserved / a_rRouted set when line l of bus 2 is stored as reserved /
// driven from line l of bus 1.
void storedAfter(long a_Count, uint32_t& a_rReserved, uint32_t& a_rRouted);

} // namespace nQorTest

#endif // QORPXITRM_TESTS_RELIABILITY_TPERSISTENCECYCLE_H
