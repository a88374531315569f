// Choosing, among the kernels a build holds, the fastest one this CPU runs: the one probe of the
// CPU's instruction sets and the row every kernel family's table is made of.
#pragma once

#include <span>

namespace tintora {

// The instruction sets the kernels are written for, each naming all that its kernels need.
enum class InstructionSet {
    Portable,    // any CPU
    Sse2,        // every x86-64 CPU
    Ssse3,       // SSSE3
    Ssse3Sse41,  // SSSE3 and SSE4.1
    Avx2,        // AVX2
    Avx2Fma,     // AVX2 and FMA
    Avx512Vbmi,  // AVX-512 F, BW and VBMI
};

// Whether this CPU runs the set's instructions; probed once, as the CPU cannot change while the
// program runs.
bool cpuRuns(InstructionSet set);

// One kernel of a family, as the family's table lists it from the slowest to the fastest.
template <typename Kernel>
struct KernelRow {
    const char* name;  // "scalar", "ssse3", "avx2", ...
    Kernel run;
    bool supported;  // this CPU can run it
};

// The `member` of the last supported entry of a list of kernels that runs from the slowest to the
// fastest; null when none is supported (the portable first entry always is).
template <typename Info, typename Kernel>
Kernel fastestSupported(std::span<const Info> kernels, Kernel Info::*member) {
    Kernel chosen = nullptr;
    for (const Info& kernel : kernels) {
        if (kernel.supported) {
            chosen = kernel.*member;
        }
    }
    return chosen;
}

}  // namespace tintora
