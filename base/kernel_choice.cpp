// The one probe of the CPU's instruction sets, shared by every kernel family.
#include "base/kernel_choice.h"

namespace tintora {

namespace {

// What the CPU runs, read once.
struct CpuSets {
    bool ssse3 = false;
    bool sse41 = false;
    bool avx2 = false;
    bool fma = false;
    bool avx512Vbmi = false;

    CpuSets() {
#if defined(__x86_64__)
        __builtin_cpu_init();  // the probe may run from a static constructor
        ssse3 = __builtin_cpu_supports("ssse3");
        sse41 = __builtin_cpu_supports("sse4.1");
        avx2 = __builtin_cpu_supports("avx2");
        fma = __builtin_cpu_supports("fma");
        avx512Vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                     __builtin_cpu_supports("avx512vbmi");
#endif
    }
};

}  // namespace

bool cpuRuns(InstructionSet set) {
    static const CpuSets cpu;
    switch (set) {
        case InstructionSet::Portable:
            return true;
        case InstructionSet::Sse2:
#if defined(__x86_64__)
            return true;
#else
            return false;
#endif
        case InstructionSet::Ssse3:
            return cpu.ssse3;
        case InstructionSet::Ssse3Sse41:
            return cpu.ssse3 && cpu.sse41;
        case InstructionSet::Avx2:
            return cpu.avx2;
        case InstructionSet::Avx2Fma:
            return cpu.avx2 && cpu.fma;
        case InstructionSet::Avx512Vbmi:
            return cpu.avx512Vbmi;
    }
    return false;
}

}  // namespace tintora
