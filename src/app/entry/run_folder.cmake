# Included by the run scripts: z64_fresh_run_folder(<name> <out-var>) makes a fresh folder for one
# run of the program under the system's temporary folder, with empty documents and runtime
# (instance lock) folders, open to the owner only, and sets <out-var> to its path.
function(z64_fresh_run_folder name out)
  if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
    set(temp_root "$ENV{TMPDIR}")
  else()
    set(temp_root "/tmp")
  endif()
  string(RANDOM LENGTH 16 ALPHABET "0123456789abcdefghijklmnopqrstuvwxyz" suffix)
  set(work "${temp_root}/z64-${name}-${suffix}")
  file(MAKE_DIRECTORY "${work}/documents" "${work}/runtime")
  file(CHMOD "${work}" "${work}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} "${work}" PARENT_SCOPE)
endfunction()
