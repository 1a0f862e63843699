# The packages' decisions, a row each. Run by rows.cmake.
#
# row(NAME KIND build NEEDS dpkg-deb... COMPILER native|i686|m32 [LINUX32] [CROSS] [ARGS arg...] [NEEDS what...]
#     ARCHITECTURE deb-arch PROCESSOR name [DEB_HOLDS path...] [DEB_LACKS path...] [TGZ_HOLDS path...]):
# the project configured, built and packed afresh with that compiler (i686:
# Debian's i686-linux-gnu-g++; m32: this build's with -m32), under a
# 32-bit personality where LINUX32, told it is cross-compiled where CROSS,
# with ARGS; both packages must be made, the .deb must declare the
# processor of the program it holds (Debian's names, amd64 and i386), not
# the machine's or the personality's, a package name and a maintainer
# Debian accepts, hold each of DEB_HOLDS and none of DEB_LACKS (the
# folder the install put the documents in, which the .deb moves to
# Debian's), and the .tar.gz be named for that processor
# (a-VERSION-Linux-PROCESSOR.tar.gz) and hold each of TGZ_HOLDS in its
# folder.
set(native COMPILER native ARCHITECTURE amd64 PROCESSOR x86_64)
row(Native KIND build NEEDS dpkg-deb ${native} DEB_HOLDS ./usr/bin/a ./usr/share/man/man1/a.1.gz
    DEB_LACKS ./usr/share/doc/a/ TGZ_HOLDS bin/a share/man/man1/a.1 share/doc/a/README.md)
row(I686Compiler KIND build NEEDS dpkg-deb i686-compiler COMPILER i686 ARCHITECTURE i386 PROCESSOR i686)
row(I686CrossCompiled KIND build NEEDS dpkg-deb i686-compiler COMPILER i686 CROSS ARCHITECTURE i386 PROCESSOR i686)
row(M32 KIND build NEEDS dpkg-deb m32 COMPILER m32 ARCHITECTURE i386 PROCESSOR i686)
row(Linux32Personality KIND build NEEDS dpkg-deb linux32 ${native} LINUX32)
row(Linux32WithI686Compiler KIND build NEEDS dpkg-deb i686-compiler linux32 COMPILER i686 LINUX32 ARCHITECTURE i386
    PROCESSOR i686)
# Gentoo's absolute install folders, within the prefix.
row(AbsoluteInstallFolders KIND build NEEDS dpkg-deb ${native}
    ARGS -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=/usr/share/doc/a-1.1.0 -DCMAKE_INSTALL_MANDIR=/usr/share/man
    DEB_HOLDS ./usr/bin/a ./usr/share/man/man1/a.1.gz DEB_LACKS ./usr/share/doc/a-1.1.0/
    TGZ_HOLDS bin/a share/man/man1/a.1 share/doc/a-1.1.0/README.md)
row(MaintainerGiven KIND build NEEDS dpkg-deb ${native} ARGS "-DCPACK_DEBIAN_PACKAGE_MAINTAINER=Jane Doe <jane@example.org>"
    MAINTAINER "Jane Doe <jane@example.org>")

# row(NAME KIND archive NEEDS bsdtar gzip TGZ|ZIP [BSDTAR kind] [GZIP kind] MADE | FAILS bsdtar|gzip): cpack of this
# build's .tar.gz or .zip with stand-ins for the tools that make it again
# (cmake/archive_members.cmake): missing (no such file), unrunnable (a
# file that is not executable), cut-short (writes the start of an archive and
# fails), failing (takes all its input and fails), elsewhere (the one
# found, named by a path that holds a '=', as a folder's name may), off
# (A_BSDTAR=OFF, which must say the archive is CPack's own), or the one
# found. Each stand-in's folder's name holds a '=' too. A
# package that fails must fail cpack, name the tool that failed and leave
# no package of its name, not even one from an earlier run; one made is an
# archive that holds the program.
row(TgzMade KIND archive NEEDS bsdtar gzip TGZ MADE)
row(TgzBsdtarMissing KIND archive NEEDS bsdtar gzip TGZ BSDTAR missing FAILS bsdtar)
row(TgzBsdtarUnrunnable KIND archive NEEDS bsdtar gzip TGZ BSDTAR unrunnable FAILS bsdtar)
row(TgzBsdtarCutShort KIND archive NEEDS bsdtar gzip TGZ BSDTAR cut-short FAILS bsdtar)
row(TgzGzipFails KIND archive NEEDS bsdtar gzip TGZ GZIP failing FAILS gzip)
row(TgzGzipMissing KIND archive NEEDS bsdtar gzip TGZ GZIP missing FAILS gzip)
row(ZipMade KIND archive NEEDS bsdtar gzip ZIP MADE)
row(ZipBsdtarMissing KIND archive NEEDS bsdtar gzip ZIP BSDTAR missing FAILS bsdtar)
row(ZipBsdtarUnrunnable KIND archive NEEDS bsdtar gzip ZIP BSDTAR unrunnable FAILS bsdtar)
row(ZipBsdtarCutShort KIND archive NEEDS bsdtar gzip ZIP BSDTAR cut-short FAILS bsdtar)
row(ZipNeedsNoGzip KIND archive NEEDS bsdtar gzip ZIP GZIP failing MADE)  # a .zip is compressed by bsdtar itself
row(TgzToolsElsewhere KIND archive NEEDS bsdtar gzip TGZ BSDTAR elsewhere GZIP elsewhere MADE)
row(ZipBsdtarElsewhere KIND archive NEEDS bsdtar gzip ZIP BSDTAR elsewhere MADE)
# Turned off, CPack's own archive is made, and cpack says so.
row(TgzBsdtarOff KIND archive NEEDS bsdtar gzip TGZ BSDTAR off MADE)
