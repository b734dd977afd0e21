# The programs' version, from the source tree's tags and commit: "git
# describe" ("1.2", "1.2-3-gabc1234", "-dirty" with uncommitted changes);
# "unknown-gabc1234" without a tag; "unknown" without git. Run at every
# build (cmake -P); writes the header and the text file only when the
# version changed, so a build of the same commit recompiles nothing.
#   cmake -DSOURCE_DIR=<tree> -DHEADER=<quenzal_version.h> -DTEXT=<version.txt> -P version.cmake
set(version unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # A tree owned by someone else would make git refuse to look at it.
  set(git ${GIT_EXECUTABLE} -c safe.directory=* -C ${SOURCE_DIR})
  execute_process(COMMAND ${git} describe --tags --dirty
                  OUTPUT_VARIABLE described RESULT_VARIABLE tagged OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(tagged EQUAL 0 AND described)
    string(REGEX REPLACE "^v([0-9])" "\\1" version "${described}")
  else()
    execute_process(COMMAND ${git} describe --always --dirty
                    OUTPUT_VARIABLE commit RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(found EQUAL 0 AND commit)
      set(version "unknown-g${commit}")
    endif()
  endif()
endif()
# It goes into file names: letters, digits and . _ + - only.
string(REGEX REPLACE "[^A-Za-z0-9._+-]" "-" version "${version}")

function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()
write_if_changed("${HEADER}" "// Made by cmake/version.cmake at build time.\n#define QUENZAL_VERSION \"${version}\"\n")
write_if_changed("${TEXT}" "${version}\n")
