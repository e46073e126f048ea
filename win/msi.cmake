# cmake -DWIXL=... -DMSIBUILD=... -DWXS=... -DFILES=DIR -DZIP=FILE -DMSI=FILE
#   -DNAMESPACE=UUID -DTITLE=... -DAUTHOR=... -P msi.cmake
# Builds the installer so that the same files make the same .msi: with
# SOURCE_DATE_EPOCH set, the files in its cabinet and its summary's dates
# carry that time (wixl takes the clock's, so it runs on libfaketime's), and
# its package code, which wixl draws at random, is made from the zip that
# holds the very same files.
set(run_env "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
  endif()
  file(GLOB faketime /usr/lib/*/faketime/libfaketime.so.1)
  if(NOT faketime)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is set, and the .msi's dates need libfaketime "
      "(scripts/install-deps release installs it)")
  endif()
  list(GET faketime 0 faketime)
  file(GLOB_RECURSE files LIST_DIRECTORIES true ${FILES}/*)
  execute_process(COMMAND touch -h -d @${epoch} ${FILES} ${files} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND date -u -d @${epoch} "+%Y-%m-%d %H:%M:%S"
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # A clock that stands still at the commit's time.
  set(run_env ${CMAKE_COMMAND} -E env LD_PRELOAD=${faketime} "FAKETIME=${stamp}" TZ=UTC)
endif()

file(REMOVE ${MSI})
execute_process(COMMAND ${run_env} ${WIXL} --arch x64 -o ${MSI} ${WXS} COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${ZIP} zip_hash)
string(UUID package_code NAMESPACE ${NAMESPACE} NAME ${zip_hash} TYPE SHA1 UPPER)
execute_process(COMMAND ${run_env} ${MSIBUILD} ${MSI} -s "${TITLE}" "${AUTHOR}" "x64;1033" {${package_code}}
  COMMAND_ERROR_IS_FATAL ANY)
