# What `make install` and the Debian package hold: the programs in bin/, their data (language
# folders, the default setup files) in share/vek/, the man pages in share/man/man1/, and the
# licence and README in the documentation folder. The programs look for share/vek/ beside
# their own bin/, so the tree works under any prefix and after a DESTDIR staging.
set(vek_programs vekmon vekboard vekrun)
foreach(program xfer xfer-en)
  if(TARGET ${program})
    list(APPEND vek_programs ${program})
  endif()
endforeach()
install(TARGETS ${vek_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${VEK_DATA_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vek")
# A page for each program that is built (xfer's covers both editions).
set(vek_pages "")
foreach(page IN LISTS VEK_MAN_PAGES)
  get_filename_component(program "${page}" NAME_WE)
  if(TARGET ${program})
    list(APPEND vek_pages "${page}")
  endif()
endforeach()
set(VEK_MAINTAINER "VEK-CPU 8088 PC tools <vekmon@users.noreply.github.com>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")
# The Debian package (the package preset) holds what Debian's policy asks: compressed man pages,
# a changelog and a copyright file in the machine-readable format; `make install` keeps the
# pages plain.
option(VEK_DEBIAN_PACKAGE "Lay the installed tree out for the Debian package" OFF)
if(VEK_DEBIAN_PACKAGE)
  find_program(VEK_GZIP gzip REQUIRED)
  set(vek_debian_dir "${CMAKE_BINARY_DIR}/debian")
  configure_file(packaging/changelog.in "${vek_debian_dir}/changelog" @ONLY)
  configure_file(packaging/copyright "${vek_debian_dir}/copyright" @ONLY)
  set(vek_compressed "${vek_debian_dir}/changelog.gz")
  foreach(page IN LISTS vek_pages)
    get_filename_component(name "${page}" NAME)
    list(APPEND vek_compressed "${vek_debian_dir}/${name}.gz")
  endforeach()
  # gzip -n: no name or time stamp inside, so the package builds the same twice.
  foreach(file IN LISTS vek_compressed)
    get_filename_component(name "${file}" NAME_WLE)
    set(source "${vek_debian_dir}/${name}")
    if(NOT name STREQUAL "changelog")
      set(source "${CMAKE_BINARY_DIR}/man/${name}")
    endif()
    add_custom_command(OUTPUT "${file}" COMMAND "${VEK_GZIP}" -9nc "${source}" > "${file}"
                       DEPENDS "${source}" VERBATIM)
  endforeach()
  add_custom_target(vek_debian_files ALL DEPENDS ${vek_compressed})
  list(FILTER vek_compressed EXCLUDE REGEX "changelog")
  install(FILES ${vek_compressed} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${vek_debian_dir}/changelog.gz" "${vek_debian_dir}/copyright" README.md
          DESTINATION "${CMAKE_INSTALL_DOCDIR}")
else()
  install(FILES ${vek_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES LICENSE README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()
# The shell's completion, one file per program where bash-completion looks it up by name.
foreach(program IN LISTS vek_programs)
  install(FILES completion/vek.bash
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME ${program})
endforeach()

# The programs and their data only; `make run` builds this.
add_custom_target(vek_programs DEPENDS ${vek_programs} vek_lang vek_examples)

# `make deb`: a Debian package whose dependencies are the shared libraries the programs link,
# found by dpkg-shlibdeps (the C runtime and libtinfo; the C++ runtime is linked in, see
# VekProgramLinking.cmake), and the emulator library, which the board opens by its soname when
# it first runs a program (libx86emu.so.3: package libx86emu3).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VENDOR "VEK-CPU 8088 training set-up")
set(CPACK_PACKAGE_CONTACT "${VEK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "vekmon, the monitor terminal, and xfer, the transfer tool,
for the VEK-CPU 8088 training board, on a Linux terminal; vekboard, a
simulated board, for practice without hardware.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX REPLACE "^(lib.*)\\.so\\.([0-9]+)$" "\\1\\2" vek_x86emu_package "${VEK_X86EMU_SONAME}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${vek_x86emu_package}")
set(CPACK_STRIP_FILES ON)
include(CPack)
