# cmake -DFROM=FILE -DTO=FILE -DVERSION=V [-DSITE=URL] -P readme.cmake: the
# players' read-me with Windows line ends, the build's version in its title
# and the installer's name; with a site, its paragraph on the browser names
# the published page.
file(READ ${FROM} text)
string(REGEX REPLACE "^HekiraPlane [0-9.]+ for Windows" "HekiraPlane ${VERSION} for Windows" text "${text}")
string(REGEX REPLACE "hekiraplane-[0-9.]+-x64\\.msi" "hekiraplane-${VERSION}-x64.msi" text "${text}")
if(SITE)
  set(local "The same game plays in a web browser too: \"make web\" in the game's sources\nbuilds the page.\n")
  string(FIND "${text}" "${local}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${FROM}: no paragraph on the browser to name ${SITE} in")
  endif()
  string(REPLACE "${local}" "The same game plays in a web browser too, at\n${SITE}\n" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
