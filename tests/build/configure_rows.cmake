# Configure's decisions, a row each: the project configured afresh, with
# the builder's flags as a packager passes them (CXXFLAGS and LDFLAGS in
# the environment, a build type and its flags as cache entries, a
# multi-configuration generator), and what must follow of a's compile and
# link lines (CMake's File API, for every generator) and of what
# configure said. @PROJECT_COMPILE@ and @PROJECT_LINK@ stand for the
# project's flags as cmake/flags.cmake gives them for an x86-64 ELF target
# (the first of each family), so that a flag added there is looked for
# here; a word, a fact or a cache entry may be given for one configuration
# alone (Release:-O3). Run by rows.cmake.
#
# row(NAME [MULTI] [EMBEDDED] [WRAPPER fortifying] [TARGET aarch64] [NEEDS what...]
#     [CXXFLAGS flags] [LDFLAGS flags] [ARGS arg...] [FILE NAME TEXT...]
#     [AGAIN arg...] [AGAIN_CXXFLAGS flags] [AGAIN_UNSET variable]
#     [SAYS text...] [SAYS_NOT text...] [FACTS fact...] [FACTS_LACK fact...] [CACHE NAME=VALUE...]
#     [COMPILE_HAS word...] [COMPILE_LACKS word...] [LINK_HAS word...] [LINK_LACKS word...]
#     [COMPILE_ORDER first second...] [LINK_ORDER first second...]
#     [REGISTERS test...] [LEAVES_OUT test...] [DOES_NOT_HOLD text])
# FILE: a file the arguments name as @FILES@/NAME. AGAIN: the folder is
# configured a second time, with these arguments (AGAIN_CXXFLAGS: with that
# CXXFLAGS in the environment; AGAIN_UNSET: without that variable), and the
# rest is of that configure. FACTS:
# what configure says the preprocessor shows. *_ORDER: pairs of words, the
# first before the second on the line. WRAPPER fortifying: the compiler
# behind a script that sets a fortify level of its own when it
# optimises, as Ubuntu's and Gentoo's GCC do. REGISTERS, LEAVES_OUT: the
# suite, configured too, has those tests, or leaves them out saying why
# (tests-left-out.txt). DOES_NOT_HOLD: the row does not hold, and the
# runner must fail it, saying TEXT.


# Nothing asked: every flag of the project's, optimised as Release would
# be, glibc's checked functions, a static PIE.
row(Defaults SAYS "a is linked: static-pie" "glibc's checked functions at level 3"
    "a: the project's flags promise: protector clash ibt relro now noexecstack fortify"
    FACTS glibc optimised protector ibt CACHE CMAKE_BUILD_TYPE=
    COMPILE_HAS -O3 @PROJECT_COMPILE@ -D_FORTIFY_SOURCE=3 LINK_HAS @PROJECT_LINK@ -static-pie)

# The checks of the build registered where they apply: the writer's loops
# in a build that optimises, with no build type as with one.
row(TheSuiteOfADefaultBuild REGISTERS Hardening.Executable Link.AsConfigureSaid Writer.LoopsStartALine
    Writer.LoopsKeepTheirOrder Docs.FlagTable)
row(TheSuiteOfARelease ARGS -DCMAKE_BUILD_TYPE=Release REGISTERS Writer.LoopsStartALine Writer.LoopsKeepTheirOrder)
row(TheSuiteOfADebugBuild ARGS -DCMAKE_BUILD_TYPE=Debug REGISTERS Hardening.Executable
    LEAVES_OUT Writer.LoopsStartALine Writer.LoopsKeepTheirOrder)
row(TheSuiteOfASanitizedBuild CXXFLAGS "-fsanitize=address" REGISTERS Hardening.Executable
    LEAVES_OUT Writer.LoopsStartALine Writer.LoopsKeepTheirOrder)

# The builder's words come after the project's on each line, however they
# are spelt or passed, so that theirs are the ones the compiler and the
# linker go by.
row(BuildersFlagsComeAfter CXXFLAGS "-O2 -fno-stack-protector -fcf-protection=none" LDFLAGS "-Wl,-z,lazy"
    FACTS_LACK protector ibt
    COMPILE_ORDER -O3 -O2 -fstack-protector-strong -fno-stack-protector -fcf-protection -fcf-protection=none
    LINK_ORDER -Wl,-z,now -Wl,-z,lazy)
# The writer's loop alignment is a.cpp's own, after the builder's.
row(LoopAlignmentIsTheWritersOwn CXXFLAGS "-falign-loops=16" COMPILE_ORDER -falign-loops=16 -falign-loops=64)
# CMake puts CXXFLAGS on the link line before LDFLAGS.
row(LinkersWordInCxxFlags CXXFLAGS "-Wl,-z,lazy" LINK_ORDER -Wl,-z,now -Wl,-z,lazy)
row(ResponseFiles FILE compile.rsp "-fno-stack-protector -U_FORTIFY_SOURCE" FILE link.rsp "-Wl,-z,lazy"
    CXXFLAGS "@@FILES@/compile.rsp" LDFLAGS "@@FILES@/link.rsp" FACTS_LACK protector
    COMPILE_ORDER -fstack-protector-strong @@FILES@/compile.rsp LINK_ORDER -Wl,-z,now @@FILES@/link.rsp)
row(AToolchainsOwnLinkRule FILE rules.cmake
    "set(CMAKE_CXX_LINK_EXECUTABLE \"<CMAKE_CXX_COMPILER> <LINK_FLAGS> <FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>\")"
    ARGS -DCMAKE_USER_MAKE_RULES_OVERRIDE=@FILES@/rules.cmake LDFLAGS "-Wl,-z,lazy"
    SAYS "this toolchain's link rule is its own" LINK_ORDER -Wl,-z,now -Wl,-z,lazy)

# A fortify level only where none is set, by the builder's flags in any
# spelling or by the compiler itself, which would warn of a second.
row(BuildersFortifyLevel CXXFLAGS "-D_FORTIFY_SOURCE=2" FACTS fortify=2 COMPILE_LACKS -D_FORTIFY_SOURCE=3
    SAYS_NOT "glibc's checked functions at level")
row(BuildersFortifyLevelZero CXXFLAGS "-D_FORTIFY_SOURCE=0" FACTS fortify=0 COMPILE_LACKS -D_FORTIFY_SOURCE=3
    SAYS_NOT "glibc's checked functions at level")
row(BuildersFortifyLevelThroughWp CXXFLAGS "-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=2" FACTS fortify=2
    COMPILE_LACKS -D_FORTIFY_SOURCE=3)
row(CompilersOwnFortifyLevel WRAPPER fortifying FACTS fortify=3 COMPILE_LACKS -D_FORTIFY_SOURCE=3
    SAYS_NOT "glibc's checked functions at level")
# Undefined by the builder after the project's definition, which comes
# before every flag.
row(BuilderUndefinesFortify CXXFLAGS "-U_FORTIFY_SOURCE" COMPILE_ORDER -D_FORTIFY_SOURCE=3 -U_FORTIFY_SOURCE)
# A level no word of the flags names (a header they include) is the
# preprocessor's to see, and seen again once the header has gone.
row(AgainWithoutAnIncludedLevel FILE level.h "#define _FORTIFY_SOURCE 2"
    ARGS "-DCMAKE_CXX_FLAGS=-include @FILES@/level.h" AGAIN -DCMAKE_CXX_FLAGS=
    FACTS_LACK fortify=2 COMPILE_HAS -D_FORTIFY_SOURCE=3)
row(DebugIsNotOptimised ARGS -DCMAKE_BUILD_TYPE=Debug FACTS_LACK optimised
    COMPILE_HAS -fstack-protector-strong COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3)
row(OptimisingDebugIsFortified ARGS -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g" FACTS optimised
    COMPILE_HAS -Og -D_FORTIFY_SOURCE=3)
row(NoLevelOfItsOwnWithABuildType ARGS -DCMAKE_BUILD_TYPE=None CXXFLAGS "-O2" COMPILE_HAS -O2 COMPILE_LACKS -O3)

# A multi-configuration generator: each configuration probed with its own
# flags; Release built by default.
row(MultiDefaults MULTI CACHE CMAKE_DEFAULT_BUILD_TYPE=Release FACTS Release:optimised FACTS_LACK Debug:optimised
    COMPILE_HAS @PROJECT_COMPILE@ Release:-O3 Release:-D_FORTIFY_SOURCE=3 RelWithDebInfo:-D_FORTIFY_SOURCE=3
    COMPILE_LACKS Debug:-D_FORTIFY_SOURCE=3 Debug:-O3 LINK_HAS @PROJECT_LINK@)
row(MultiFortifyInOneConfiguration MULTI ARGS "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG -D_FORTIFY_SOURCE=2"
    FACTS RelWithDebInfo:fortify=2 COMPILE_HAS Release:-D_FORTIFY_SOURCE=3 COMPILE_LACKS RelWithDebInfo:-D_FORTIFY_SOURCE=3)

# The link a configuration's flags can make: sanitizers link no static
# runtime, wherever the flag is.
row(SanitizerLinksDynamically CXXFLAGS "-fsanitize=address" FACTS sanitized
    SAYS "A_STATIC: a static-pie link fails" "a is linked: dynamic PIE" LINK_LACKS -static-pie)
row(SanitizerInTheConfigurationsLinkerFlags ARGS -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-fsanitize=address
    SAYS "A_STATIC: a static-pie link fails" "a is linked: dynamic PIE" LINK_LACKS -static-pie)
row(MultiSanitizedDebugLinksDynamically MULTI ARGS "-DCMAKE_CXX_FLAGS_DEBUG=-g -fsanitize=address"
    SAYS "A_STATIC: in Debug, a static-pie link fails" "a is linked: dynamic PIE" LINK_LACKS -static-pie)
# Position independence does not yield: a builder's -fno-PIE still gets a
# static PIE, a's -fPIE after it.
row(NotPieByDefault CXXFLAGS "-fno-PIE" SAYS "a is linked: static-pie" COMPILE_ORDER -fno-PIE -fPIE)

# A folder configured again with other flags has its checks made again.
# A header that warns as a compiler that knows no option does fails every
# check of a flag, and none of CMake's own.
row(AgainRemakesTheChecks FILE warns.h "#warning unrecognized command-line option"
    ARGS "-DCMAKE_CXX_FLAGS=-include @FILES@/warns.h" AGAIN -DCMAKE_CXX_FLAGS=
    SAYS "a is linked: static-pie" COMPILE_HAS @PROJECT_COMPILE@ LINK_HAS @PROJECT_LINK@)
row(AgainRemakesTheConfigurationsChecks ARGS -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--no-such-option AGAIN -DCMAKE_EXE_LINKER_FLAGS_RELEASE=
    SAYS "a is linked: static-pie" FACTS optimised LINK_HAS @PROJECT_LINK@)
# CMake reads CXXFLAGS once: a changed one is said to be unread, until the
# entry is given.
row(ChangedCxxFlagsAreNamed CXXFLAGS "-O2" AGAIN_CXXFLAGS "-O1"
    SAYS "a: CXXFLAGS is '-O1' now, but was '-O2' when this folder was first configured"
    "give -DCMAKE_CXX_FLAGS=\"-O1\"" COMPILE_HAS -O2 COMPILE_LACKS -O1)
row(ChangedCxxFlagsGivenAsTheEntry CXXFLAGS "-O2" AGAIN_CXXFLAGS "-O1" AGAIN -DCMAKE_CXX_FLAGS=-O1
    SAYS_NOT "CMake reads it only then" COMPILE_HAS -O1)
# Not given again, as when a build configures again by itself from a shell
# without them, is no change.
row(CxxFlagsNotGivenAgain CXXFLAGS "-O2" AGAIN_UNSET CXXFLAGS AGAIN -DA_STATIC=ON
    SAYS_NOT "CMake reads it only then" COMPILE_HAS -O2)

# Embedded by a project that asks for no build type: optimised as Release
# would be, with the outer flags' level after it.
row(EmbeddedWithoutBuildType EMBEDDED COMPILE_HAS -O3 -D_FORTIFY_SOURCE=3 @PROJECT_COMPILE@)
row(EmbeddedKeepsTheOuterLevel EMBEDDED CXXFLAGS "-O1" COMPILE_ORDER -O3 -O1)
row(EmbeddedDebug EMBEDDED ARGS -DCMAKE_BUILD_TYPE=Debug COMPILE_LACKS -O3 -D_FORTIFY_SOURCE=3)
# Variables of those names an outer project or the cache may hold are not
# the project's flags.
row(OuterVariablesDoNotLeak ARGS -Da_compile_flags=-fno-builtin -Da_link_flags=-Wl,--no-undefined -Da_level=-fno-inline
    -Dfortify=LEAKED=1 -Dcompile=-DLEAKED_COMPILE=1 -Dlink=-Wl,-z,defs
    COMPILE_LACKS -fno-builtin -fno-inline -DLEAKED=1 -DLEAKED_COMPILE=1 LINK_LACKS -Wl,--no-undefined -Wl,-z,defs)

# The checks of a build that cannot be made in it are named, with why, in
# the list CI reads: with another build's program, those that read the
# program built here.
row(AnotherBuildsProgramLeavesTheBuildsChecksOut ARGS -DA_TEST_PROGRAM=@FILES@/a
    SAYS "a: Hardening.Executable is left out of the tests: the program under test is another build's"
    LEAVES_OUT Hardening.Executable Link.AsConfigureSaid Writer.LoopsStartALine Writer.LoopsKeepTheirOrder)

# A target without x86's control-flow protection gets Arm's.
row(Aarch64BranchProtection TARGET aarch64 NEEDS aarch64-compiler FACTS bti pac
    COMPILE_HAS -mbranch-protection=standard -fstack-protector-strong -fstack-clash-protection
    COMPILE_LACKS -fcf-protection)

# Rows that do not hold, each of which the runner must fail, saying why:
# a runner that read nothing of a line, of what configure said or of its
# cache would pass every row above.
row(RunnerFindsAWordTheLineLacks COMPILE_HAS -fno-such-flag
    DOES_NOT_HOLD "the compile line lacks -fno-such-flag")
row(RunnerFindsAWordTheLineHolds LINK_LACKS -Wl,-z,now DOES_NOT_HOLD "the link line holds -Wl,-z,now")
row(RunnerFindsWordsOutOfOrder COMPILE_ORDER -fstack-protector-strong -O3
    DOES_NOT_HOLD "the compile line does not have -fstack-protector-strong before -O3")
row(RunnerFindsAFactNotShown FACTS sanitized DOES_NOT_HOLD "the preprocessor shows no sanitized")
row(RunnerFindsACacheEntryOtherwise CACHE CMAKE_BUILD_TYPE=Release DOES_NOT_HOLD "not CMAKE_BUILD_TYPE=Release")
row(RunnerFindsWordsNotSaid SAYS "words configure never says"
    DOES_NOT_HOLD "configure did not say 'words configure never says'")
row(RunnerFindsAWordOfNoRow COMPILE_HAZ -O3 DOES_NOT_HOLD "what is 'COMPILE_HAZ")
# A misspelt keyword after one of many values, which would be taken for one of them.
row(RunnerFindsAMisspeltKeywordInAList COMPILE_LACKS -O0 SAYS_NOTT "anything" DOES_NOT_HOLD "what is 'SAYS_NOTT'?")
