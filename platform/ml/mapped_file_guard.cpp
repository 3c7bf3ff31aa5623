#include "platform/ml/mapped_file_guard.hpp"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform::ml {

namespace {

// Fixed storage the handler reads without locks or allocation.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<uintptr_t> begin{0}, end{0};
    std::atomic<bool> faulted{false};
};
constexpr int slotCount = 256;
Slot slots[slotCount];

struct sigaction previousAction;

void passOn(int signal, siginfo_t* info, void* context) {
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction) previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler == SIG_DFL || previousAction.sa_handler == SIG_IGN) {
        // A faulting read runs again and meets the default action; a signal
        // another process sent is raised again.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        if (info->si_code <= 0) raise(signal);
        return;
    }
    previousAction.sa_handler(signal);
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const uintptr_t end = slot.end.load(std::memory_order_acquire);
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (address < begin || address >= end) continue;
        // One mapping for the whole range, not one per page: a cut file read
        // through would otherwise split it into more mappings than the system allows.
        void* zeros = mmap(reinterpret_cast<void*>(begin), end - begin, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        slot.faulted.store(true, std::memory_order_release);
        return;
    }
    passOn(signal, info, context);
}

void installHandler() {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

MappedFileGuard::MappedFileGuard(const void* begin, size_t bytes) {
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    for (int k = 0; k < slotCount; ++k) {
        bool expected = false;
        if (!slots[k].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
        slots[k].faulted.store(false, std::memory_order_relaxed);
        slots[k].begin.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_release);
        slots[k].end.store(reinterpret_cast<uintptr_t>(begin) + bytes, std::memory_order_release);
        slot_ = k;
        return;
    }
}

MappedFileGuard::~MappedFileGuard() {
    if (slot_ < 0) return;
    slots[slot_].end.store(0, std::memory_order_release);
    slots[slot_].begin.store(0, std::memory_order_release);
    slots[slot_].taken.store(false, std::memory_order_release);
}

bool MappedFileGuard::faulted() const { return slot_ >= 0 && slots[slot_].faulted.load(std::memory_order_acquire); }

}  // namespace platform::ml
