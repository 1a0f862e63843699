# What check_hardening.cmake reads of a program, a row each: cmake/probe.cpp
# built by this build's compiler with FLAGS, and what the reader must say
# of it: SHOWS the facts, LACKS them, or, held to a probe built with
# PROBE_FLAGS, REJECTS with the words of its failure. The flags' effects
# are those GCC's, clang's and GNU ld's documentation gives. COMPILER_ID:
# the row is for that compiler alone (CMake's name for it); TARGET i686,
# aarch64, s390x or mingw: built by Debian's cross compiler, read by its
# readelf and objdump; STRIP: the program is stripped first;
# DOES_NOT_HOLD: the row does not hold, and the runner must fail it,
# saying TEXT. Run by rows.cmake.
#
# row(NAME [COMPILER_ID id] [TARGET name] [NEEDS what...] FLAGS flag... | NOT_ELF [PROBE_FLAGS flag...] [STRIP]
#     [SHOWS fact...] [LACKS fact...] [REJECTS text] [DOES_NOT_HOLD text])

set(hardened -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=3 -fstack-clash-protection -fcf-protection
    -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
set(static -static-pie -fPIE)

row(StaticPie FLAGS ${hardened} ${static}
    SHOWS static-pie relro now noexecstack protector fortify ibt clash)
# The imports, through the PLT.
row(DynamicPie FLAGS ${hardened} -fPIE -pie SHOWS dynamic-pie relro now noexecstack protector fortify ibt)
row(NotPie FLAGS ${hardened} -fno-PIE -no-pie SHOWS dynamic LACKS dynamic-pie)
# A static program holds libc's own __stack_chk_fail and checked
# functions, and calls them: no sign of its own code's.
row(StackProtectorOff FLAGS ${hardened} -fno-stack-protector ${static} SHOWS fortify LACKS protector)
row(UnfortifiedStatic FLAGS ${hardened} -U_FORTIFY_SOURCE ${static} SHOWS protector LACKS fortify)
# glibc's checked functions need optimisation.
row(NotOptimised FLAGS ${hardened} -O0 ${static} SHOWS protector LACKS fortify)
row(LazyBinding FLAGS ${hardened} -Wl,-z,lazy ${static} SHOWS relro LACKS now)
row(NoRelro FLAGS ${hardened} -Wl,-z,norelro ${static} SHOWS now LACKS relro)
row(ExecutableStack FLAGS ${hardened} -Wl,-z,execstack ${static} LACKS noexecstack)
row(ControlFlowOff FLAGS ${hardened} -fcf-protection=none ${static} SHOWS protector LACKS ibt)
row(StackClashOff FLAGS ${hardened} -fno-stack-clash-protection ${static} SHOWS protector LACKS clash)
# LTO leaves objects of bytecode; the code is read from the linked program.
row(LinkTimeOptimised COMPILER_ID GNU FLAGS ${hardened} -flto=auto ${static} SHOWS protector fortify ibt clash)
row(Stripped STRIP FLAGS ${hardened} ${static} SHOWS static-pie relro now stripped LACKS protector)
# 32-bit x86 calls __stack_chk_fail_local, and lands on endbr32.
row(I686 TARGET i686 NEEDS i686-compiler FLAGS ${hardened} ${static} SHOWS static-pie protector fortify ibt clash)
row(Aarch64 TARGET aarch64 NEEDS aarch64-compiler
    FLAGS -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=3 -fstack-clash-protection -mbranch-protection=standard
          -Wl,-z,relro -Wl,-z,now ${static}
    SHOWS static-pie now protector fortify bti pac clash)
# s390x steps its stack pointer down a page at a time.
row(S390x TARGET s390x NEEDS s390x-compiler
    FLAGS -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=3 -fstack-clash-protection -Wl,-z,relro -Wl,-z,now
          -Wl,-z,noexecstack -fPIE -pie
    SHOWS dynamic-pie relro now noexecstack protector fortify clash)
# A PE image, MinGW-w64's: its DllCharacteristics, and the protector in
# its own code.
set(pe -O2 -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va -static)
row(MinGW TARGET mingw NEEDS mingw-compiler FLAGS ${pe} SHOWS pe aslr dep entropy protector)
row(MinGWOptedOut TARGET mingw NEEDS mingw-compiler
    FLAGS -O2 -fno-stack-protector -Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va -static
    SHOWS pe LACKS aslr dep entropy protector)

# Held to a probe: every fact but clash the same.
row(AsTheProbe FLAGS ${hardened} ${static} PROBE_FLAGS ${hardened} ${static})
row(LacksWhatTheProbeHas FLAGS ${hardened} -fno-stack-protector ${static} PROBE_FLAGS ${hardened} ${static}
    REJECTS "lacks protector, which the probe built alike has")
row(HasWhatTheProbeLacks FLAGS ${hardened} ${static} PROBE_FLAGS ${hardened} -Wl,-z,lazy ${static}
    REJECTS "has now, which the probe built alike lacks")
row(OfAnotherKindThanTheProbe FLAGS ${hardened} -fPIE -pie PROBE_FLAGS ${hardened} ${static}
    REJECTS "has dynamic-pie, which the probe built alike lacks")
# a has no frame large enough for stack clash probes.
row(ClashIsNotHeldToTheProbe FLAGS ${hardened} -fno-stack-clash-protection ${static} PROBE_FLAGS ${hardened} ${static})
row(NoElfFile NOT_ELF REJECTS "is no ELF executable")

# Rows that do not hold, each of which the runner must fail, saying why.
row(RunnerFindsAFactNotShown FLAGS -O2 ${static} SHOWS protector DOES_NOT_HOLD "the check does not show protector")
row(RunnerFindsAFactShown FLAGS ${hardened} ${static} LACKS protector DOES_NOT_HOLD "the check shows protector")
row(RunnerFindsARejectionForAnotherReason NOT_ELF REJECTS "lacks protector"
    DOES_NOT_HOLD "the check failed without saying 'lacks protector'")
row(RunnerFindsARejectionNotMade FLAGS ${hardened} ${static} PROBE_FLAGS ${hardened} ${static} REJECTS "lacks protector"
    DOES_NOT_HOLD "the check passed what it must reject")
row(RunnerFindsAWordOfNoRow SHOWZ protector FLAGS -O2 ${static} DOES_NOT_HOLD "what is 'SHOWZ")
