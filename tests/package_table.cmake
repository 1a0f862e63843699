# The packages' decisions, a row each. Run by
# tests/check_package_row.cmake, one test a row.
#
# processor_row(NAME COMPILER native|i686|m32 [LINUX32] [CROSS] ARCHITECTURE deb-arch PROCESSOR name):
# a build made with that compiler (i686: Debian's i686-linux-gnu-g++; m32:
# this build's with -m32), under a 32-bit personality where LINUX32,
# told it is cross-compiled where CROSS; its .deb must declare the
# processor of the program it holds (dpkg-deb -f: Debian's names, amd64 and
# i386), not the machine's or the personality's, and its .tar.gz be
# named for that processor (a-VERSION-Linux-PROCESSOR.tar.gz).
processor_row(Native COMPILER native ARCHITECTURE amd64 PROCESSOR x86_64)
processor_row(I686Compiler COMPILER i686 ARCHITECTURE i386 PROCESSOR i686)
processor_row(I686CrossCompiled COMPILER i686 CROSS ARCHITECTURE i386 PROCESSOR i686)
processor_row(M32 COMPILER m32 ARCHITECTURE i386 PROCESSOR i686)
processor_row(Linux32Personality COMPILER native LINUX32 ARCHITECTURE amd64 PROCESSOR x86_64)
processor_row(Linux32WithI686Compiler COMPILER i686 LINUX32 ARCHITECTURE i386 PROCESSOR i686)

# archive_row(NAME TGZ|ZIP [BSDTAR kind] [GZIP kind] MADE | FAILS bsdtar|gzip): cpack of this
# build's .tar.gz or .zip with stand-ins for the tools that make it again
# (cmake/archive_members.cmake): missing (no such file), unrunnable (a
# file that is not executable), cut-short (writes the start of an archive and
# fails), failing (takes all its input and fails), elsewhere (the one
# found, named by a path that holds a '=', as a folder's name may), or the
# one found. Each stand-in's folder's name holds a '=' too. A
# package that fails must fail cpack, name the tool that failed and leave
# no package of its name, not even one from an earlier run; one made is an
# archive that holds the program.
archive_row(TgzMade TGZ MADE)
archive_row(TgzBsdtarMissing TGZ BSDTAR missing FAILS bsdtar)
archive_row(TgzBsdtarUnrunnable TGZ BSDTAR unrunnable FAILS bsdtar)
archive_row(TgzBsdtarCutShort TGZ BSDTAR cut-short FAILS bsdtar)
archive_row(TgzGzipFails TGZ GZIP failing FAILS gzip)
archive_row(TgzGzipMissing TGZ GZIP missing FAILS gzip)
archive_row(ZipMade ZIP MADE)
archive_row(ZipBsdtarMissing ZIP BSDTAR missing FAILS bsdtar)
archive_row(ZipBsdtarUnrunnable ZIP BSDTAR unrunnable FAILS bsdtar)
archive_row(ZipBsdtarCutShort ZIP BSDTAR cut-short FAILS bsdtar)
archive_row(ZipNeedsNoGzip ZIP GZIP failing MADE)  # a .zip is compressed by bsdtar itself
archive_row(TgzToolsElsewhere TGZ BSDTAR elsewhere GZIP elsewhere MADE)
archive_row(ZipBsdtarElsewhere ZIP BSDTAR elsewhere MADE)
