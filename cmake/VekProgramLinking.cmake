# How the installed programs are linked, chosen for their start-up time and resident memory
# (bench_side_by_side sets both beside picocom's and tio's):
# - -static-libstdc++ -static-libgcc: the C++ runtime's used parts go into each program, so a
#   start maps and relocates no libstdc++.so (about 4,400 relocations, 1.2 MiB resident of
#   which a program uses little) and no libgcc_s.so (whose constructor runs CPUID, slow in a
#   virtual machine). The Debian package then depends on libc and the other libraries alone,
#   as dpkg-shlibdeps finds them.
# - --as-needed: no library that nothing calls (libm) is loaded.
# - --gc-sections: the functions and data nothing reaches are left out (each is in a section
#   of its own, see the top CMakeLists.txt), a quarter of the program's text.
# - -O1: the linker optimises the symbol hash tables the loader searches.
# - -z pack-relative-relocs, where the linker and the C library have it (binutils 2.38, glibc
#   2.36): the 3,900 relocations of the programs' own pointer tables as a bitmap of a few
#   hundred bytes instead of 90 KiB of entries the loader reads at every start.
# The tests, benchmarks and fuzzers keep the shared runtime: GoogleTest's libraries are linked
# against it, and one process must not hold two copies. The sanitizer builds keep it too, as
# their runtimes expect.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VEK_LINKER_PACKS_RELOCATIONS)
if(NOT VEK_SANITIZE AND NOT VEK_FUZZ)
  set(vek_program_link_options -static-libstdc++ -static-libgcc -Wl,--as-needed
                               -Wl,--gc-sections -Wl,-O1)
  if(VEK_LINKER_PACKS_RELOCATIONS)
    list(APPEND vek_program_link_options -Wl,-z,pack-relative-relocs)
  endif()
  foreach(program IN ITEMS vekmon xfer xfer-en vekboard vekrun)
    if(TARGET ${program})
      target_link_options(${program} PRIVATE ${vek_program_link_options})
    endif()
  endforeach()
endif()
