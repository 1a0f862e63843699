file(REMOVE_RECURSE
  "CMakeFiles/a.dir/a.cpp.o"
  "CMakeFiles/a.dir/a.cpp.o.d"
  "a"
  "a.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/a.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
