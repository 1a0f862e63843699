# Configure's decisions, a row each: the builder's flags as a packager
# passes them (CXXFLAGS and LDFLAGS in the environment, a build type and
# its flags as cache entries, a multi-configuration generator), and what
# must follow: the families configure leaves to the builder and says it
# does (DECIDES), what else it says (SAYS, SAYS_NOT), and the words that
# a.cpp's compile line and a's link line must hold and must not (the
# project's flags of a family the builder decided, a level undone). A
# word or family may be given for one configuration alone
# (Release:-fstack-protector-strong). AGAIN: the folder is configured a
# second time with these arguments, and the rest is of that configure.
# The project's own flags are the README's: -falign-loops=64,
# -fstack-protector-strong, -fstack-clash-protection, -fcf-protection,
# -D_FORTIFY_SOURCE=3 (GCC and clang tell a buffer's size at run time),
# -Wl,-z,relro, -Wl,-z,now and -Wl,-z,noexecstack; Release's level is
# -O3. Run by tests/check_configure_row.cmake, one test a row.
#
# configure_row(NAME [MULTI] [EMBEDDED] [COMPILER ID] [TARGET aarch64] [CXXFLAGS flags] [LDFLAGS flags]
#               [ARGS arg...] [AGAIN arg...]
#               [DECIDES family...] [SAYS text...] [SAYS_NOT text...]
#               [COMPILE_HAS word...] [COMPILE_LACKS word...] [LINK_HAS word...] [LINK_LACKS word...]
#               [RECORD NAME=VALUE...] [FORTIFYING_COMPILER] [FILE NAME TEXT...])
# RECORD: what configure's record of the configuration (a-flags-CONFIG.cmake)
# must set. FORTIFYING_COMPILER: the compiler wrapped to set a fortify level
# of its own, as Ubuntu's does. EMBEDDED: a is configured as the
# subproject of one that asks for no build type. TARGET aarch64: cross
# built by Debian's aarch64-linux-gnu-g++. FILE: a file the arguments name
# as @FILES@/NAME.

set(all_compile -falign-loops=64 -fstack-protector-strong -fstack-clash-protection -fcf-protection)
set(all_link -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

# Nothing asked: every flag of the project's, Release's -O3, a static PIE.
configure_row(Defaults SAYS "a is linked: static-pie" SAYS_NOT "the builder's flags decide" "no build type was asked for"
              COMPILE_HAS ${all_compile} -D_FORTIFY_SOURCE=3 -O3 LINK_HAS ${all_link} -static-pie
              RECORD A_LINKED_STATICALLY=ON A_LEVEL=-O3 A_PROTECTOR=-fstack-protector-strong A_PROTECTOR_BY=project
                     A_FLOW=-fcf-protection A_RELRO=-zrelro A_BINDING=-znow A_BINDING_BY=project
                     A_EXECSTACK=-znoexecstack A_FORTIFY=-D_FORTIFY_SOURCE=3 A_FORTIFY_BY=project)

# Each family's word in CXXFLAGS keeps the project's of that family off
# the line, and is the one family configure names.
configure_row(StackProtectorPlain CXXFLAGS "-fstack-protector" DECIDES "stack protector"
              SAYS "a: the builder's flags decide stack protector; a adds no flag of its own for them"
              COMPILE_HAS -fstack-protector -fstack-clash-protection COMPILE_LACKS -fstack-protector-strong
              LINK_LACKS -fstack-protector-strong)
configure_row(StackProtectorAll CXXFLAGS "-fstack-protector-all" DECIDES "stack protector"
              COMPILE_HAS -fstack-protector-all COMPILE_LACKS -fstack-protector-strong)
configure_row(StackProtectorOff CXXFLAGS "-fno-stack-protector" ARGS -DA_STATIC=OFF DECIDES "stack protector"
              COMPILE_HAS -fno-stack-protector COMPILE_LACKS -fstack-protector-strong LINK_LACKS -fstack-protector-strong
              RECORD A_PROTECTOR=-fno-stack-protector A_PROTECTOR_BY=builder A_LINKED_STATICALLY=OFF)
configure_row(ControlFlowFull CXXFLAGS "-fcf-protection=full" DECIDES "control-flow protection"
              COMPILE_HAS -fcf-protection=full COMPILE_LACKS -fcf-protection)
configure_row(ControlFlowNone CXXFLAGS "-fcf-protection=none" DECIDES "control-flow protection"
              COMPILE_HAS -fcf-protection=none COMPILE_LACKS -fcf-protection LINK_LACKS -fcf-protection
              RECORD A_FLOW=-fcf-protection=none A_FLOW_BY=builder)
configure_row(ControlFlowBranch CXXFLAGS "-fcf-protection=branch" DECIDES "control-flow protection"
              COMPILE_LACKS -fcf-protection)
# GCC takes -mbranch-protection only for Arm; clang for any target.
configure_row(ArmBranchProtectionNone COMPILER Clang CXXFLAGS "-mbranch-protection=none"
              DECIDES "control-flow protection" COMPILE_LACKS -fcf-protection -mbranch-protection=standard)
configure_row(StackClashOff CXXFLAGS "-fno-stack-clash-protection" DECIDES "stack clash protection"
              COMPILE_LACKS -fstack-clash-protection COMPILE_HAS -fno-stack-clash-protection)
configure_row(LoopAlignment16 CXXFLAGS "-falign-loops=16" DECIDES "loop alignment"
              COMPILE_HAS -falign-loops=16 COMPILE_LACKS -falign-loops=64)
configure_row(Fortify2 CXXFLAGS "-D_FORTIFY_SOURCE=2" DECIDES "fortify level"
              COMPILE_HAS -D_FORTIFY_SOURCE=2 COMPILE_LACKS -D_FORTIFY_SOURCE=3)
configure_row(Fortify0 CXXFLAGS "-D_FORTIFY_SOURCE=0" DECIDES "fortify level" COMPILE_LACKS -D_FORTIFY_SOURCE=3)
configure_row(FortifyUndefined CXXFLAGS "-U_FORTIFY_SOURCE" DECIDES "fortify level"
              COMPILE_HAS -U_FORTIFY_SOURCE COMPILE_LACKS -D_FORTIFY_SOURCE=3)
configure_row(FortifyThroughWp CXXFLAGS "-Wp,-D_FORTIFY_SOURCE=2" DECIDES "fortify level"
              COMPILE_LACKS -D_FORTIFY_SOURCE=3 RECORD A_FORTIFY=-D_FORTIFY_SOURCE=2 A_FORTIFY_BY=builder)
configure_row(FortifyUndefinedThroughWp CXXFLAGS "-Wp,-U_FORTIFY_SOURCE" DECIDES "fortify level"
              COMPILE_LACKS -D_FORTIFY_SOURCE=3 RECORD A_FORTIFY=-U_FORTIFY_SOURCE A_FORTIFY_BY=builder)
# A compiler that sets a level of its own keeps it, and configure says so.
configure_row(CompilersOwnFortifyLevel FORTIFYING_COMPILER SAYS_NOT "the builder's flags decide"
              SAYS "a: the compiler sets a _FORTIFY_SOURCE level of its own; a adds none"
              COMPILE_LACKS -D_FORTIFY_SOURCE=3 RECORD A_FORTIFY_BY=compiler A_FORTIFY=)
# Look-alikes decide nothing: the project's flags stay.
configure_row(FortifyInAnotherName CXXFLAGS "-Dfoo_FORTIFY_SOURCE_X" SAYS_NOT "the builder's flags decide"
              COMPILE_HAS -D_FORTIFY_SOURCE=3)
configure_row(NowhereIsNoBinding LDFLAGS "-Wl,-z,nowhere" SAYS_NOT "the builder's flags decide"
              LINK_HAS -Wl,-z,now)
configure_row(LevelInAPath CXXFLAGS "-ffile-prefix-map=/build/-O2=." SAYS_NOT "no build type was asked for"
              COMPILE_HAS -O3)

# Each spelling of the linker's keywords that GCC's driver passes on.
configure_row(LazyComma LDFLAGS "-Wl,-z,lazy" DECIDES binding
              SAYS "a: the builder's flags decide binding; a adds no flag of its own for them"
              LINK_HAS -Wl,-z,lazy -Wl,-z,relro LINK_LACKS -Wl,-z,now)
configure_row(LazyAttached LDFLAGS "-Wl,-zlazy" DECIDES binding LINK_LACKS -Wl,-z,now)
configure_row(LazyTwoWl LDFLAGS "-Wl,-z -Wl,lazy" DECIDES binding LINK_LACKS -Wl,-z,now
              RECORD A_BINDING=-zlazy A_BINDING_BY=builder)
configure_row(LazyXlinker LDFLAGS "-Xlinker -z -Xlinker lazy" DECIDES binding LINK_LACKS -Wl,-z,now)
configure_row(LazyDriver LDFLAGS "-z lazy" DECIDES binding LINK_LACKS -Wl,-z,now)
configure_row(LazyInCxxFlags CXXFLAGS "-Wl,-z,lazy" DECIDES binding LINK_LACKS -Wl,-z,now)
configure_row(NowAttached LDFLAGS "-Wl,-znow" DECIDES binding LINK_HAS -Wl,-znow LINK_LACKS -Wl,-z,now)
configure_row(NoRelroComma LDFLAGS "-Wl,-z,norelro" DECIDES RELRO LINK_LACKS -Wl,-z,relro LINK_HAS -Wl,-z,now)
configure_row(NoRelroAttached LDFLAGS "-Wl,-znorelro" DECIDES RELRO LINK_LACKS -Wl,-z,relro
              RECORD A_RELRO=-znorelro A_RELRO_BY=builder)
configure_row(NoRelroXlinkerAttached LDFLAGS "-Xlinker -znorelro" DECIDES RELRO LINK_LACKS -Wl,-z,relro)
configure_row(ExecStack LDFLAGS "-Wl,-z,execstack" DECIDES "stack execution" LINK_LACKS -Wl,-z,noexecstack
              RECORD A_EXECSTACK=-zexecstack A_EXECSTACK_BY=builder)
configure_row(NoRelroLazyInOneWl LDFLAGS "-Wl,-z,norelro,-z,lazy" DECIDES RELRO binding
              LINK_LACKS -Wl,-z,relro -Wl,-z,now LINK_HAS -Wl,-z,noexecstack)

# The build type's flags are the builder's too.
configure_row(FortifyInReleaseFlags ARGS -DCMAKE_BUILD_TYPE=Release
              "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG -D_FORTIFY_SOURCE=2" DECIDES "fortify level"
              COMPILE_HAS -D_FORTIFY_SOURCE=2 -O2 COMPILE_LACKS -D_FORTIFY_SOURCE=3 -O3)
configure_row(ProtectorInReleaseFlags ARGS -DCMAKE_BUILD_TYPE=Release
              "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -fno-stack-protector" DECIDES "stack protector"
              COMPILE_LACKS -fstack-protector-strong)
configure_row(LazyInReleaseLinkerFlags ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,-z,lazy
              DECIDES binding LINK_LACKS -Wl,-z,now)
configure_row(DebugIsNotOptimised ARGS -DCMAKE_BUILD_TYPE=Debug SAYS_NOT "the builder's flags decide"
              COMPILE_HAS -fstack-protector-strong COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3
              RECORD A_LEVEL= A_FORTIFY= A_FORTIFY_BY=none)
configure_row(OptimisingDebugIsFortified ARGS -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g"
              COMPILE_HAS -Og -D_FORTIFY_SOURCE=3)

# With no build type, a level in the flags is the one that builds, and
# fortify comes with any level that optimises.
foreach(level IN ITEMS O2 Og Os Ofast O)
  configure_row(NoBuildTypeLevel${level} CXXFLAGS "-${level} -g"
                SAYS "a: no build type was asked for and the flags name an optimisation level"
                COMPILE_HAS -${level} -D_FORTIFY_SOURCE=3 COMPILE_LACKS -O3 RECORD A_LEVEL=-${level})
endforeach()
configure_row(NoBuildTypeLevelO0 CXXFLAGS "-O0"
              SAYS "a: no build type was asked for and the flags name an optimisation level"
              COMPILE_HAS -O0 COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3)

# As Debian's dpkg-buildflags and Fedora's hardened flags give them
# (CPPFLAGS folded into CXXFLAGS, as debhelper does for CMake).
configure_row(DebianFlags ARGS -DCMAKE_BUILD_TYPE=None
              CXXFLAGS "-g -O2 -ffile-prefix-map=/build/a-1.1.0=. -fstack-protector-strong -Wformat -Werror=format-security -fcf-protection -Wdate-time -D_FORTIFY_SOURCE=2"
              LDFLAGS "-Wl,-z,relro"
              DECIDES "stack protector" "control-flow protection" RELRO "fortify level"
              COMPILE_HAS -O2 -falign-loops=64 -fstack-clash-protection COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3
              LINK_HAS -Wl,-z,now -Wl,-z,noexecstack)
configure_row(FedoraFlags ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-DNDEBUG"
              CXXFLAGS "-O2 -g -pipe -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -fstack-clash-protection -fcf-protection"
              LDFLAGS "-Wl,-z,relro -Wl,--as-needed -Wl,-z,now"
              DECIDES "stack protector" "stack clash protection" "control-flow protection" RELRO binding "fortify level"
              COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3 LINK_HAS -Wl,-z,noexecstack)
# The opted-out build of the debian lane: every family but fortify's.
configure_row(EveryOptOut CXXFLAGS "-O2 -g -fno-stack-protector -fcf-protection=none -fno-stack-clash-protection -falign-loops=16"
              LDFLAGS "-Wl,-z,norelro -Wl,-z,lazy"
              SAYS "a: the builder's flags decide loop alignment, stack protector, stack clash protection, control-flow protection, RELRO, binding; a adds no flag of its own for them"
              DECIDES "loop alignment" "stack protector" "stack clash protection" "control-flow protection" RELRO binding
              COMPILE_LACKS ${all_compile} -O3 LINK_LACKS -Wl,-z,relro -Wl,-z,now LINK_HAS -Wl,-z,noexecstack)

# A folder configured again with other flags is decided for them, its
# cached checks made again.
configure_row(AgainWithoutTheFortifyLevel ARGS -DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 AGAIN -DCMAKE_CXX_FLAGS=
              SAYS_NOT "the builder's flags decide" COMPILE_HAS -D_FORTIFY_SOURCE=3)
configure_row(AgainWithControlFlowOff AGAIN -DCMAKE_CXX_FLAGS=-fcf-protection=none DECIDES "control-flow protection"
              COMPILE_LACKS -fcf-protection)
configure_row(AgainWithoutLazyBinding ARGS -DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,lazy AGAIN -DCMAKE_EXE_LINKER_FLAGS=
              SAYS_NOT "the builder's flags decide" LINK_HAS -Wl,-z,now)
configure_row(AgainWithALevel AGAIN -DCMAKE_CXX_FLAGS=-O2
              SAYS "a: no build type was asked for and the flags name an optimisation level"
              COMPILE_HAS -O2 COMPILE_LACKS -O3)
# A level no word of the flags names (a header they include) is the
# compiler's check's to see, made again once the header has gone.
configure_row(AgainWithoutAnIncludedLevel FILE level.h "#define _FORTIFY_SOURCE 2"
              ARGS "-DCMAKE_CXX_FLAGS=-include @FILES@/level.h" AGAIN -DCMAKE_CXX_FLAGS=
              SAYS_NOT "sets a _FORTIFY_SOURCE level of its own" COMPILE_HAS -D_FORTIFY_SOURCE=3
              RECORD A_FORTIFY_BY=project)
configure_row(AgainKeepsAskedRelease ARGS -DCMAKE_BUILD_TYPE=Release AGAIN -DCMAKE_CXX_FLAGS=-O2
              SAYS_NOT "no build type was asked for" COMPILE_HAS -O3)
# Checks that failed for a linker flag of the build type's, gone on the
# second configure, are made again: the compiler's as well as the linker's.
configure_row(AgainRemakesTheFlagChecks ARGS -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--no-such-option
              AGAIN -DCMAKE_EXE_LINKER_FLAGS_RELEASE= COMPILE_HAS -fstack-protector-strong LINK_HAS -Wl,-z,now)

# A multi-configuration generator: each configuration decided by its own
# flags, a flag some of them get given to those alone.
# The checks are made with the flags of the configuration a build makes by
# default: Debug's broken link does not take Release's flags away.
configure_row(MultiProbesWithTheDefaultConfiguration MULTI ARGS -DCMAKE_EXE_LINKER_FLAGS_DEBUG=-Wl,--no-such-option
              COMPILE_HAS Release:-fstack-protector-strong Release:-fcf-protection)
configure_row(MultiDefaults MULTI SAYS_NOT "the builder's flags decide"
              COMPILE_HAS ${all_compile} Release:-D_FORTIFY_SOURCE=3 Release:-O3 RelWithDebInfo:-D_FORTIFY_SOURCE=3
              COMPILE_LACKS Debug:-D_FORTIFY_SOURCE=3 Debug:-O3 LINK_HAS ${all_link}
              RECORD Debug:A_LEVEL= Debug:A_FORTIFY_BY=none Release:A_LEVEL=-O3 Release:A_FORTIFY_BY=project)
configure_row(MultiProtectorInReleaseFlags MULTI ARGS "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -fno-stack-protector"
              DECIDES "Release:stack protector" RECORD Release:A_PROTECTOR_BY=builder Debug:A_PROTECTOR_BY=project
              SAYS "a: in Release, the builder's flags decide stack protector; a adds no flag of its own for them"
              COMPILE_HAS Debug:-fstack-protector-strong RelWithDebInfo:-fstack-protector-strong
              COMPILE_LACKS Release:-fstack-protector-strong)
configure_row(MultiLazyInDebugLinkerFlags MULTI ARGS -DCMAKE_EXE_LINKER_FLAGS_DEBUG=-Wl,-z,lazy DECIDES Debug:binding
              LINK_HAS Release:-Wl,-z,now LINK_LACKS Debug:-Wl,-z,now)
configure_row(MultiFortifyInRelWithDebInfoFlags MULTI
              ARGS "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG -D_FORTIFY_SOURCE=2"
              DECIDES "RelWithDebInfo:fortify level" COMPILE_HAS Release:-D_FORTIFY_SOURCE=3
              COMPILE_LACKS RelWithDebInfo:-D_FORTIFY_SOURCE=3)
configure_row(MultiControlFlowOffEverywhere MULTI CXXFLAGS "-fcf-protection=none" DECIDES "control-flow protection"
              SAYS "a: the builder's flags decide control-flow protection; a adds no flag of its own for them"
              COMPILE_LACKS -fcf-protection)

# Variables of those names an outer project or the cache may hold are not
# the project's flags.
configure_row(OuterVariablesDoNotLeak ARGS -Dhardening=-fno-builtin -Dlink_hardening=-Wl,--no-undefined
              -Dfortify=LEAKED=1 -Da_own_flags=-fno-inline SAYS_NOT "the builder's flags decide"
              COMPILE_LACKS -fno-builtin -DLEAKED=1 -fno-inline LINK_LACKS -Wl,--no-undefined)
# Position independence does not yield: a builder's -fno-PIE still gets a
# static PIE, its test program compiled with -fPIE after the builder's flags.
configure_row(NotPieByDefault CXXFLAGS "-fno-PIE" SAYS "a is linked: static-pie" COMPILE_HAS -fPIE LINK_HAS -static-pie)

# A link a configuration's flags cannot make static is dynamic for all:
# sanitizers link no static runtime.
configure_row(SanitizerLinksDynamically CXXFLAGS "-fsanitize=address"
              SAYS "A_STATIC: a static-pie link fails with these flags and this toolchain; a is linked dynamically"
              "a is linked: dynamic PIE" LINK_LACKS -static-pie RECORD A_LINKED_STATICALLY=OFF)
configure_row(SanitizerInReleaseFlagsLinksDynamically ARGS -DCMAKE_BUILD_TYPE=Release
              "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -fsanitize=address"
              SAYS "A_STATIC: a static-pie link fails" LINK_LACKS -static-pie)
configure_row(MultiSanitizedReleaseLinksDynamically MULTI ARGS "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -fsanitize=address"
              SAYS "A_STATIC: in Release, a static-pie link fails" LINK_LACKS -static-pie)
configure_row(MultiSanitizedDebugLinksDynamically MULTI ARGS "-DCMAKE_CXX_FLAGS_DEBUG=-g -fsanitize=address"
              SAYS "A_STATIC: in Debug, a static-pie link fails" "a is linked: dynamic PIE" LINK_LACKS -static-pie
              RECORD A_LINKED_STATICALLY=OFF)

# Embedded by a project that asks for no build type: optimised as in
# Release, and fortified, unless the outer flags name a level.
configure_row(EmbeddedWithoutBuildType EMBEDDED SAYS "a: no build type was asked for; a is optimised as in Release"
              COMPILE_HAS -O3 -D_FORTIFY_SOURCE=3 ${all_compile} RECORD A_LEVEL=-O3 A_FORTIFY_BY=project)
configure_row(EmbeddedKeepsTheOuterLevel EMBEDDED CXXFLAGS "-O1" SAYS_NOT "a is optimised as in Release"
              COMPILE_HAS -O1 -D_FORTIFY_SOURCE=3 COMPILE_LACKS -O3 RECORD A_LEVEL=-O1)
configure_row(EmbeddedDebug EMBEDDED ARGS -DCMAKE_BUILD_TYPE=Debug SAYS_NOT "a is optimised as in Release"
              COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3)

# A target without x86's control-flow protection gets Arm's.
configure_row(Aarch64BranchProtection TARGET aarch64 SAYS_NOT "the builder's flags decide"
              COMPILE_HAS -mbranch-protection=standard -fstack-protector-strong -fstack-clash-protection
              COMPILE_LACKS -fcf-protection RECORD A_FLOW=-mbranch-protection=standard A_FLOW_BY=project)
configure_row(Aarch64BranchProtectionOff TARGET aarch64 CXXFLAGS "-mbranch-protection=none"
              DECIDES "control-flow protection" COMPILE_LACKS -mbranch-protection=standard)
