// The failure of a step of building a disk: one of the QORSIMDISK_ERROR_*
// codes and the text that names what failed. Thrown across the steps of one
// build, caught at the C interface. Simulated controller disk.
#ifndef QORPXITRM_SIM_QORSIMDISK_TDISKERROR_H
#define QORPXITRM_SIM_QORSIMDISK_TDISKERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace nQorSimDisk {

class tDiskError : public std::runtime_error {
public:
    tDiskError(int32_t a_Code, const std::string& a_Text) : std::runtime_error(a_Text), m_Code(a_Code) {}
    int32_t code() const { return m_Code; }

private:
    int32_t m_Code;
};

} // namespace nQorSimDisk

#endif // QORPXITRM_SIM_QORSIMDISK_TDISKERROR_H
