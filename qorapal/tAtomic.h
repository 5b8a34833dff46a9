// An atomic flag with a full memory barrier, for first-use answers and for
// flags shared between threads. Platform layer.
#ifndef QORPXITRM_QORAPAL_TATOMIC_H
#define QORPXITRM_QORAPAL_TATOMIC_H

#include <atomic>

namespace nQORAPAL000 {

class tAtomicFlag {
public:
    tAtomicFlag() noexcept : m_Value(false) {}
    bool get() const noexcept { return m_Value.load(std::memory_order_seq_cst); }
    void set(bool a_Value) noexcept { m_Value.store(a_Value, std::memory_order_seq_cst); }
    static void fullBarrier() noexcept { std::atomic_thread_fence(std::memory_order_seq_cst); }

private:
    std::atomic<bool> m_Value;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TATOMIC_H
