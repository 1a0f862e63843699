# Sets VARIABLE to whether COMPILER links a 32-bit program with -m32, in
# a folder of WORK: where it does not, the package's rows of a 32-bit
# program built so are no test.  Usage: a_links_m32(VARIABLE COMPILER WORK)
function(a_links_m32 variable compiler work)
  set(dir "${work}/links-m32")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/empty.cpp" "int main() { return 0; }\n")
  execute_process(COMMAND "${compiler}" -m32 "${dir}/empty.cpp" -o "${dir}/empty" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${variable} ON PARENT_SCOPE)
  else()
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()
