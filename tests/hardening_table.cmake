# What check_hardening.cmake must accept and reject, a row each: a small
# program built with the row's flags (a buffer on the stack, which
# -fstack-protector-strong guards, filled by a copy of a size known only
# at run time, which _FORTIFY_SOURCE checks), a record of configure's
# decisions for it (the project's defaults, with the row's entries in
# place of theirs), and the check's verdict: ACCEPTS, or REJECTS with the
# words of its message. SHOWS: what readelf -sW must show of the program,
# so that a row about a symbol libc brings has it. The flags' effects are
# GCC's, clang's and GNU ld's documented ones. Run by
# tests/check_hardening_row.cmake, one test a row.
#
# hardening_row(NAME [TARGET aarch64] [COMPILE flags] [LINK flags] [RECORD NAME=VALUE...] [NO_RECORD]
#               [NO_OBJECTS] [STRIP] [ARGS -DNAME=VALUE...] [SHOWS regex]
#               ACCEPTS [SAYS text] | REJECTS text [AMONG_OTHERS])
# An entry NAME=<unset> leaves NAME out of the record. REJECTS: the one
# fault the check finds, unless AMONG_OTHERS; SAYS: what it says it found.
# TARGET aarch64: built by Debian's aarch64 cross compiler, with Arm's
# branch protection (-mbranch-protection=standard) where x86's would be.

set(lazy -static-pie -Wl,-z,relro -Wl,-z,lazy -Wl,-z,noexecstack)
set(dynamic_link -pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

hardening_row(AsTheProjectBuildsIt ACCEPTS
              SAYS "static PIE, RELRO, bound at start, non-executable stack, a call to the stack protector (__stack_chk_fail) in OBJECTS, a call to a checked function of _FORTIFY_SOURCE (__memcpy_chk and the like) in OBJECTS, objects with x86 feature: IBT, SHSTK")
hardening_row(DynamicAsTheProjectBuildsIt LINK ${dynamic_link} RECORD A_LINKED_STATICALLY=OFF ACCEPTS SAYS "program: PIE, RELRO")

# The stack protector is read from a's code, not from the C library's.
hardening_row(StaticWithOnlyLibcsProtector COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2 -fcf-protection
              SHOWS " __stack_chk_fail\n" REJECTS "no call to the stack protector (__stack_chk_fail) in OBJECTS")
hardening_row(ProtectorOffAsTheBuilderChose COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2 -fcf-protection
              RECORD A_PROTECTOR=-fno-stack-protector A_PROTECTOR_BY=builder ACCEPTS
              SAYS "no call to the stack protector")
hardening_row(ProtectorWhereTheBuilderChoseNone RECORD A_PROTECTOR=-fno-stack-protector A_PROTECTOR_BY=builder
              REJECTS "a call to the stack protector (__stack_chk_fail) in OBJECTS, where the build chose none")
hardening_row(PlainProtectorIsNotRequiredToCall
              COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2 -fcf-protection
              RECORD A_PROTECTOR=-fstack-protector A_PROTECTOR_BY=builder ACCEPTS)
hardening_row(ProtectorAllCalls COMPILE -O2 -fPIE -fstack-protector-all -D_FORTIFY_SOURCE=2 -fcf-protection
              RECORD A_PROTECTOR=-fstack-protector-all A_PROTECTOR_BY=builder ACCEPTS)
hardening_row(DynamicReadsImports LINK ${dynamic_link} RECORD A_LINKED_STATICALLY=OFF A_FLOW= NO_OBJECTS ACCEPTS)
hardening_row(DynamicWithoutProtectorImport COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2
              LINK ${dynamic_link} RECORD A_LINKED_STATICALLY=OFF A_FLOW= NO_OBJECTS
              REJECTS "no call to the stack protector (__stack_chk_fail) in the program's imports")
hardening_row(StaticWithoutObjects RECORD A_FLOW= NO_OBJECTS
              REJECTS "is static: its C library's own __stack_chk_fail and checked functions are no sign of a's")
hardening_row(StrippedStillReadsObjects STRIP COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2 -fcf-protection
              ARGS -DSTRIPPED=ON REJECTS "no call to the stack protector")
hardening_row(StrippedWithoutObjects STRIP COMPILE -O2 -fPIE -fno-stack-protector -U_FORTIFY_SOURCE
              RECORD A_FLOW= NO_OBJECTS ARGS -DSTRIPPED=ON ACCEPTS)

# Binding, RELRO and the stack: the project's flag must have taken, and
# the builder's choice must not have been undone.
hardening_row(LazyWhereTheProjectAddedNow LINK ${lazy} REJECTS "symbols not bound at start (no -z now)")
hardening_row(LazyAsTheBuilderChose LINK ${lazy} RECORD A_BINDING=-zlazy A_BINDING_BY=builder ACCEPTS SAYS "bound lazily")
hardening_row(NowWhereTheBuilderChoseLazy RECORD A_BINDING=-zlazy A_BINDING_BY=builder
              REJECTS "symbols bound at start, where the build chose lazy binding")
hardening_row(NoRelroWhereTheProjectAddedIt LINK -static-pie -Wl,-z,norelro -Wl,-z,now -Wl,-z,noexecstack
              REJECTS "no RELRO segment")
hardening_row(NoRelroAsTheBuilderChose LINK -static-pie -Wl,-z,norelro -Wl,-z,now -Wl,-z,noexecstack
              RECORD A_RELRO=-znorelro A_RELRO_BY=builder ACCEPTS SAYS "no RELRO")
hardening_row(RelroWhereTheBuilderChoseNone RECORD A_RELRO=-znorelro A_RELRO_BY=builder
              REJECTS "a RELRO segment, where the build chose none")
hardening_row(ExecutableStackWhereTheProjectAddedNone LINK -static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,execstack
              REJECTS "executable or missing stack segment")
hardening_row(ExecutableStackAsTheBuilderChose LINK -static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,execstack
              RECORD A_EXECSTACK=-zexecstack A_EXECSTACK_BY=builder ACCEPTS SAYS "executable stack")
hardening_row(StackNotExecutableWhereTheBuilderChoseIt RECORD A_EXECSTACK=-zexecstack A_EXECSTACK_BY=builder
              REJECTS "a stack segment that is not executable (RW), where the build chose one")

# Fortify: called where a level of 1 or more and an optimising level
# meet, and not called where the builder chose none.
hardening_row(UnfortifiedWhereTheProjectAddedIt COMPILE -O2 -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -fcf-protection
              REJECTS "no call to a checked function of _FORTIFY_SOURCE")
hardening_row(UnfortifiedAsTheBuilderChose COMPILE -O2 -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -fcf-protection
              RECORD A_FORTIFY=-U_FORTIFY_SOURCE A_FORTIFY_BY=builder ACCEPTS SAYS "no call to a checked function")
hardening_row(FortifiedWhereTheBuilderUndefinedIt RECORD A_FORTIFY=-U_FORTIFY_SOURCE A_FORTIFY_BY=builder
              REJECTS "a call to a checked function of _FORTIFY_SOURCE (__memcpy_chk and the like) in OBJECTS, where the build chose none")
hardening_row(LevelZeroAsTheBuilderChose COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=0 -fcf-protection
              RECORD A_FORTIFY=-D_FORTIFY_SOURCE=0 A_FORTIFY_BY=builder ACCEPTS)
hardening_row(FortifiedWhereTheBuilderChoseZero RECORD A_FORTIFY=-D_FORTIFY_SOURCE=0 A_FORTIFY_BY=builder
              REJECTS "where the build chose none")
hardening_row(BareLevelIsOne RECORD A_FORTIFY=-D_FORTIFY_SOURCE A_FORTIFY_BY=builder ACCEPTS)
hardening_row(UnoptimisedIsNotFortified COMPILE -O0 -fPIE -fstack-protector-strong -fcf-protection
              RECORD A_LEVEL=-O0 ACCEPTS)
hardening_row(FortifiedWhereTheRecordSaysUnoptimised RECORD A_LEVEL=-O0 REJECTS "where the build chose none")
hardening_row(NoLevelIsNotFortified RECORD A_LEVEL= REJECTS "where the build chose none")
hardening_row(CompilersOwnLevel RECORD A_FORTIFY= A_FORTIFY_BY=compiler ACCEPTS)
hardening_row(CompilersOwnLevelMissing COMPILE -O2 -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -fcf-protection
              RECORD A_FORTIFY= A_FORTIFY_BY=compiler REJECTS "no call to a checked function of _FORTIFY_SOURCE")
hardening_row(NoFortifyWithoutGlibc COMPILE -O2 -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -fcf-protection
              RECORD A_C_LIBRARY= ACCEPTS)

# Control-flow protection, from the objects' notes.
hardening_row(NoNoteWhereTheProjectAddedIt COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=none
              REJECTS "has no control-flow protection (x86 feature: IBT, SHSTK")
hardening_row(NoNoteAsTheBuilderChose COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=none
              RECORD A_FLOW=-fcf-protection=none A_FLOW_BY=builder ACCEPTS SAYS "objects without control-flow protection")
hardening_row(NoteWhereTheBuilderChoseNone RECORD A_FLOW=-fcf-protection=none A_FLOW_BY=builder
              REJECTS "has control-flow protection (x86 feature: IBT, SHSTK), where the build chose none")
hardening_row(BranchAsTheBuilderChose COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=branch
              RECORD A_FLOW=-fcf-protection=branch A_FLOW_BY=builder ACCEPTS)
hardening_row(FullWhereTheBuilderChoseBranch RECORD A_FLOW=-fcf-protection=branch A_FLOW_BY=builder
              REJECTS "has no control-flow protection (x86 feature: IBT, where it has 'IBT, SHSTK')")
hardening_row(ReturnAsTheBuilderChose COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=return
              RECORD A_FLOW=-fcf-protection=return A_FLOW_BY=builder ACCEPTS)
hardening_row(CheckIsNotChecked COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=none
              RECORD A_FLOW=-fcf-protection=check A_FLOW_BY=builder ACCEPTS)

# The link, and the program itself.
hardening_row(DynamicWhereTheRecordSaysStatic LINK ${dynamic_link} REJECTS "linked dynamically, not statically")
hardening_row(StaticWhereTheRecordSaysDynamic RECORD A_LINKED_STATICALLY=OFF REJECTS "linked statically, not dynamically")
hardening_row(NotAPie COMPILE -O2 -fno-PIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection
              LINK -no-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack RECORD A_LINKED_STATICALLY=OFF
              REJECTS "not position-independent")
hardening_row(ProgramIsTheObject ARGS -DPROGRAM=@OBJECT@ AMONG_OTHERS REJECTS "not position-independent")
hardening_row(AnotherMachine ARGS -DMACHINE=AArch64 REJECTS "not built for AArch64")

# What the check is given.
hardening_row(NoRecordFile ARGS -DRECORD=@DIR@/missing.cmake REJECTS "RECORD: no file")
hardening_row(RecordWithoutBinding RECORD A_BINDING=<unset> REJECTS "sets no A_BINDING")
hardening_row(RecordWithAnUnknownProtector RECORD A_PROTECTOR=-fstack-protector-strongish
              REJECTS "'-fstack-protector-strongish' is no word of protector this check knows")
hardening_row(RecordWithAnUnknownFortifyLevel RECORD A_FORTIFY=-D_FORTIFY_SOURCE=two
              REJECTS "'-D_FORTIFY_SOURCE=two' is no word of fortify this check knows")
hardening_row(RecordAndStatic ARGS -DSTATIC=ON REJECTS "give RECORD or STATIC, not both")
hardening_row(MissingObject ARGS -DOBJECTS=@DIR@/missing.o REJECTS "OBJECTS: '@DIR@/missing.o' is no file")
hardening_row(MissingProgram ARGS -DPROGRAM=@DIR@/missing REJECTS "PROGRAM '@DIR@/missing' is no file")
hardening_row(EmptyProgram ARGS -DPROGRAM= REJECTS "PROGRAM '' is no file")

# Without a record, as CI's lanes call it: the project's defaults.
hardening_row(DefaultsWithoutRecord NO_RECORD ARGS -DSTATIC=ON -DFORTIFIED=ON -DCONTROL_FLOW=x86 ACCEPTS)
hardening_row(UnfortifiedWithoutRecord NO_RECORD COMPILE -O2 -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -fcf-protection
              ARGS -DFORTIFIED=ON REJECTS "no call to a checked function")
hardening_row(LazyWithoutRecord NO_RECORD LINK ${lazy} REJECTS "symbols not bound at start")
hardening_row(UnprotectedWithoutRecord NO_RECORD COMPILE -O2 -fPIE -fno-stack-protector -D_FORTIFY_SOURCE=2 -fcf-protection
              REJECTS "no call to the stack protector")
hardening_row(NoRelroWithoutRecord NO_RECORD LINK -static-pie -Wl,-z,norelro -Wl,-z,now -Wl,-z,noexecstack
              REJECTS "no RELRO segment")
hardening_row(ExecutableStackWithoutRecord NO_RECORD LINK -static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,execstack
              REJECTS "executable or missing stack segment")
hardening_row(NoNoteWithoutRecord NO_RECORD COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fcf-protection=none
              ARGS -DCONTROL_FLOW=x86 REJECTS "has no control-flow protection")
hardening_row(ControlFlowWithoutObjects NO_RECORD NO_OBJECTS LINK ${dynamic_link} ARGS -DCONTROL_FLOW=x86
              REJECTS "the control-flow check needs the OBJECTS to look in")
hardening_row(ControlFlowOfAnotherKind NO_RECORD ARGS -DCONTROL_FLOW=mips REJECTS "CONTROL_FLOW is x86 or arm, not mips")
hardening_row(DynamicWhereStaticWithoutRecord NO_RECORD LINK ${dynamic_link} ARGS -DSTATIC=ON
              REJECTS "linked dynamically, not statically")

# Arm's branch protection (BTI and PAC), from a cross-built program.
hardening_row(ArmAsTheProjectBuildsIt TARGET aarch64 ARGS -DMACHINE=AArch64 ACCEPTS
              SAYS "objects with AArch64 feature: BTI, PAC")
hardening_row(ArmUnprotectedWhereTheProjectAddedIt TARGET aarch64
              COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -mbranch-protection=none
              REJECTS "has no control-flow protection (AArch64 feature: BTI, PAC, where it has '')")
hardening_row(ArmNoneAsTheBuilderChose TARGET aarch64
              COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -mbranch-protection=none
              RECORD A_FLOW=-mbranch-protection=none A_FLOW_BY=builder ACCEPTS SAYS "objects without control-flow protection")
hardening_row(ArmProtectedWhereTheBuilderChoseNone TARGET aarch64 RECORD A_FLOW=-mbranch-protection=none
              REJECTS "has control-flow protection (AArch64 feature: BTI, PAC), where the build chose none")
hardening_row(ArmBtiAsTheBuilderChose TARGET aarch64
              COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -mbranch-protection=bti
              RECORD A_FLOW=-mbranch-protection=bti A_FLOW_BY=builder ACCEPTS SAYS "AArch64 feature: BTI")
hardening_row(ArmPacRetAsTheBuilderChose TARGET aarch64
              COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -mbranch-protection=pac-ret+leaf
              RECORD A_FLOW=-mbranch-protection=pac-ret+leaf A_FLOW_BY=builder ACCEPTS SAYS "AArch64 feature: PAC")
hardening_row(ArmStandardWhereTheBuilderChoseBti TARGET aarch64 RECORD A_FLOW=-mbranch-protection=bti
              REJECTS "has no control-flow protection (AArch64 feature: BTI, where it has 'BTI, PAC')")
hardening_row(ArmWithoutRecord TARGET aarch64 NO_RECORD ARGS -DSTATIC=ON -DCONTROL_FLOW=arm -DMACHINE=AArch64 ACCEPTS)
hardening_row(ArmUnprotectedWithoutRecord TARGET aarch64 NO_RECORD
              COMPILE -O2 -fPIE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -mbranch-protection=none
              ARGS -DCONTROL_FLOW=arm REJECTS "has no control-flow protection (AArch64 feature: BTI, PAC")
